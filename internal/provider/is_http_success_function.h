// IsHTTPSuccessFunction: "http_success", whether an integer is one of the success status codes
// 200 to 208 and 226; other codes of the class and values beyond them give false.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIsHTTPSuccessFunction();

}  // namespace provider
