// LowercasedFunction: "lowercased", whether no letter of a text is anything but a lowercase letter.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewLowercasedFunction();

}  // namespace provider
