// EndsWithFunction: "ends_with", whether a text ends with the bytes of a suffix.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewEndsWithFunction();

}  // namespace provider
