// Small JSON writing helpers for log records: strings with standard escaping
// (and optionally the HTML-sensitive characters), and numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace logging {

// Appends `text` as a JSON string. Invalid UTF-8 bytes become \ufffd; U+2028
// and U+2029 are always escaped; with `escape_html`, "<", ">" and "&" become
// \u003c, \u003e and \u0026.
void AppendJSONString(std::string& out, std::string_view text, bool escape_html);

// Whether `text` can be written between quotes as it is (nothing to escape).
bool IsPlainJSONString(std::string_view text, bool escape_html);

// Appends `"key":` given that IsPlainJSONString(key), in one step.
void AppendPlainJSONKey(std::string& out, std::string_view key);

// Appends `"key":"value"` given that both are plain, in one step.
void AppendPlainJSONMember(std::string& out, std::string_view key, std::string_view value);

void AppendJSONInt(std::string& out, int64_t value);
void AppendJSONUint(std::string& out, uint64_t value);

// Appends the shortest text that reads back as `value`: plain decimals for
// magnitudes in [1e-6, 1e21), exponent form otherwise. Returns false (and
// appends nothing) for NaN and infinities, which JSON cannot hold.
bool AppendJSONFloat(std::string& out, double value);

}  // namespace logging
