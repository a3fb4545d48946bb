// NotEmptyFunction: "not_empty", whether a text has at least one byte.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewNotEmptyFunction();

}  // namespace provider
