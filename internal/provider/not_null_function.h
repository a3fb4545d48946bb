// NotNullFunction: "not_null", whether an argument of any type is neither null nor a known value
// holding a null (a null of a concrete type).
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewNotNullFunction();

}  // namespace provider
