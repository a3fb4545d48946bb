// Text and JSON renderings of field values, shared by both record formats.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/json_string.h"
#include "logging/value.h"

namespace logging {

// An Arg that shows the scalar parts of `value` (lists and maps are not
// scalars: the result has kind kValue and refers to `value`).
Arg ViewOf(const Value& value);

// The general text rendering: texts as they are, numbers in decimal (floats
// in the shortest form, with an exponent below 1e-4 and from 1e6), errors as
// their message, null and the empty error as "<nil>", times in RFC 3339 with
// nanoseconds, lists as "[a b]", maps as "map[k:v]", the wrappers in their
// own forms (0x.., 0.., 0b.., a quoted literal, the filled-in format).
void AppendText(std::string& out, const Arg& arg);
std::string ToText(const Arg& arg);

// Appends the JSON form of `arg`. Returns false when the value has no JSON
// form (a NaN or infinite float, directly or inside a list or map); what was
// appended is then unspecified.
bool AppendJSONValue(std::string& out, const Arg& arg, zestor::HtmlEscaping html);

// The shortest round-trip float in the general text form.
void AppendShortestFloat(std::string& out, double value);

// Appends `value` in `base` (2 to 16), with upper-case digits when `upper`.
void AppendUnsigned(std::string& out, uint64_t value, int base, bool upper = false);

}  // namespace logging
