// PositiveFunction: "positive", whether a number is above zero.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewPositiveFunction();

}  // namespace provider
