// KeyFunction: "key", whether a map of texts has an entry under the given key.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewKeyFunction();

}  // namespace provider
