// ContainsFunction: "contains", whether a list of texts holds an element equal, byte for byte, to
// the given text.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewContainsFunction();

}  // namespace provider
