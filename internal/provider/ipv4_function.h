// IPv4Function: "ipv4", whether a text is an IP address that counts as IPv4 (written in dotted
// form or as an IPv4-mapped IPv6 address).
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewIPv4Function();

}  // namespace provider
