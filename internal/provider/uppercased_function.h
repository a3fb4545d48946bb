// UppercasedFunction: "uppercased", whether no letter of a text is anything but an uppercase
// letter.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewUppercasedFunction();

}  // namespace provider
