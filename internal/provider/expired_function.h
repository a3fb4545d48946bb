// ExpiredFunction: "expired", whether an RFC 3339 timestamp lies before the current system time;
// a text that is not such a timestamp gives false, never an error.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewExpiredFunction();

}  // namespace provider
