// IPv6Function: "ipv6", whether a text is an IP address that does not count as IPv4.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIPv6Function();

}  // namespace provider
