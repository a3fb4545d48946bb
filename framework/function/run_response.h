// RunResponse: what Run of a function fills. Result starts as the return's
// initial value and Error absent; whatever Result holds when Run returns is
// passed on to the host, together with Error when that is set.
#pragma once

#include <optional>

#include "framework/function/func_error.h"
#include "framework/function/result_data.h"

namespace function {

struct RunResponse {
  std::optional<FuncError> Error{};
  ResultData Result{};
};

}  // namespace function
