// IsHTTPClientErrorFunction: "http_client_error", whether an integer is one of the client error
// status codes 400 to 418, 421 to 426, 428, 429, 431 and 451; other codes of the class and values
// beyond them give false.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIsHTTPClientErrorFunction();

}  // namespace provider
