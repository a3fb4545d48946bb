// IsNullFunction: "null", whether an argument of any type is null, or a known value holding
// a null (a null of a concrete type, such as a null String).
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIsNullFunction();

}  // namespace provider
