// RunRequest: what Run of a function receives, the call's arguments.
#pragma once

#include "framework/function/arguments_data.h"

namespace function {

struct RunRequest {
  ArgumentsData Arguments{};
};

}  // namespace function
