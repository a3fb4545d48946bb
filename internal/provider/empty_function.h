// EmptyFunction: "empty", whether a text has no bytes.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewEmptyFunction();

}  // namespace provider
