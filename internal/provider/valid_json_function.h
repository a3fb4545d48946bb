// ValidJSONFunction: "valid_json", whether a text is one JSON document whose top level is an object
// or null; an invalid document gives false, never an error.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewValidJSONFunction();

}  // namespace provider
