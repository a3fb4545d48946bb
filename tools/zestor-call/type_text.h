// TypeText: a wire type as configuration authors write it: "number",
// "list(string)", "map(string)", "tuple([string, number])",
// "object({a=number, b=optional(bool)})".
#pragma once

#include <string>

#include "protocol/ovtypes/type.h"

namespace zestor::call {

std::string TypeText(const ovtypes::Type& type);

}  // namespace zestor::call
