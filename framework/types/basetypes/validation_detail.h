// The text that opens the detail of every type validation error.
#pragma once

namespace basetypes {

inline constexpr char kValidationDetailPrefix[] =
    "An unexpected error was encountered trying to validate an attribute value. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";

}  // namespace basetypes
