// IPFunction: "ip", whether a text is an IPv4 or IPv6 address.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIPFunction();

}  // namespace provider
