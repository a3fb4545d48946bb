// ValidYAMLFunction: "valid_yaml", whether the first YAML document of a text is empty, null or a
// mapping with scalar, unrepeated keys; an invalid text gives false, never an error.
#pragma once

#include <memory>

#include "framework/function/function.h"

namespace provider {

std::unique_ptr<function::Function> NewValidYAMLFunction();

}  // namespace provider
