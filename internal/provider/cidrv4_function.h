// CIDRv4Function: "cidrv4", whether a text is an address prefix whose address counts as IPv4.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewCIDRv4Function();

}  // namespace provider
