// StartsWithFunction: "starts_with", whether a text begins with the bytes of a prefix.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewStartsWithFunction();

}  // namespace provider
