// Writing text as a JSON string literal, escaped the way the JSON type form
// needs it: safe to embed in HTML and free of invalid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ovtypes {

// Appends `text` as a double-quoted JSON string: quotation mark and reverse
// solidus escaped; \b \f \n \r \t for those controls and \u00XX for the other
// control characters; <, > and & as \u003c, \u003e, \u0026; U+2028 and U+2029
// as \u2028 and \u2029; each byte that is not part of valid UTF-8 as \ufffd.
void AppendJSONString(std::string& out, std::string_view text);

// The same, as a new string.
std::string JSONString(std::string_view text);

}  // namespace ovtypes
