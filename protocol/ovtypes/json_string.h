// Writing text as a JSON string literal, escaped the way the JSON type form
// needs it: safe to embed in HTML and free of invalid UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "common/json_string.h"

namespace ovtypes {

// Appends `text` as a double-quoted JSON string with the HTML-sensitive
// characters escaped (see zestor::AppendJSONString for every rule).
inline void AppendJSONString(std::string& out, std::string_view text) {
  zestor::AppendJSONString(out, text, zestor::HtmlEscaping::kEscape);
}

// The same, as a new string.
inline std::string JSONString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJSONString(out, text);
  return out;
}

}  // namespace ovtypes
