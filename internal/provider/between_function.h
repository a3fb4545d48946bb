// BetweenFunction: "between", whether a number lies within [begin, end], both bounds included;
// the bounds are taken as given, so begin above end contains nothing.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewBetweenFunction();

}  // namespace provider
