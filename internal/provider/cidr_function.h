// CIDRFunction: "cidr", whether a text is an address prefix "address/length" of either family.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewCIDRFunction();

}  // namespace provider
