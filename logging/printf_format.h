// printf-style formatting over Args, for the Format() wrapper of value.h.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "logging/value.h"

namespace logging {

// Appends `format` with its verbs filled in from `args`; see Format() in
// value.h for the verbs.
void AppendFormatted(std::string& out, std::string_view format, std::span<const Arg> args);

}  // namespace logging
