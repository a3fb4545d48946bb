// LessFunction: "less", whether "number" is below "compare_against", compared exactly.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewLessFunction();

}  // namespace provider
