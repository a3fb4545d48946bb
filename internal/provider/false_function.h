// FalseFunction: "false", whether a boolean is false.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewFalseFunction();

}  // namespace provider
