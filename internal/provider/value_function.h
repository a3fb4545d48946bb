// ValueFunction: "value", whether some entry of a map of texts holds the given value.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewValueFunction();

}  // namespace provider
