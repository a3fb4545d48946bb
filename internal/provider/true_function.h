// TrueFunction: "true", whether a boolean is true.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewTrueFunction();

}  // namespace provider
