// CIDRv6Function: "cidrv6", whether a text is an address prefix whose address does not count as
// IPv4.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewCIDRv6Function();

}  // namespace provider
