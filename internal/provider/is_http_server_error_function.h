// IsHTTPServerErrorFunction: "http_server_error", whether an integer is one of the server error
// status codes 500 to 508, 510 and 511; other codes of the class and values beyond them give false.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIsHTTPServerErrorFunction();

}  // namespace provider
