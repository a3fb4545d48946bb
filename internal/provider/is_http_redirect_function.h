// IsHTTPRedirectFunction: "http_redirect", whether an integer is one of the redirect status codes
// 300 to 305, 307 and 308; other codes of the class and values beyond them give false.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIsHTTPRedirectFunction();

}  // namespace provider
