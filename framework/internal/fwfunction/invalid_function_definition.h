// The summary and the detail preamble shared by every problem that the
// function definition check reports.
#pragma once

#include <string_view>

namespace fwfunction {

inline constexpr std::string_view kInvalidFunctionDefinitionSummary = "Invalid Function Definition";
inline constexpr std::string_view kInvalidFunctionDefinitionPreamble =
    "When validating the function definition, an implementation issue was found. "
    "This is always an issue with the provider and should be reported to the provider "
    "developers.\n\n";

}  // namespace fwfunction
