// Validity of a JSON document as a configuration object: RFC 8259 syntax with
// the limits of a decoder that reads the document into a map of keys to values.
#pragma once

#include <cstddef>
#include <string_view>

namespace provider {

// The deepest nesting of arrays and objects that a valid document may have.
inline constexpr std::size_t kMaxJSONNesting = 10000;

// Whether `text` is exactly one JSON value, optionally surrounded by JSON
// whitespace (space, tab, line feed, carriage return), whose top level is an
// object or null. It requires RFC 8259 syntax (lower-case literals, double-
// quoted strings without raw control characters, no trailing commas, comments
// or byte order mark), nesting of at most kMaxJSONNesting levels, and every
// number within the range of a 64-bit float (1e400 is refused, 1e-400 is
// fine: it reads as zero). Duplicate keys and invalid UTF-8 inside strings
// are accepted.
//
// Iterative (no recursion, so deep nesting needs no stack), linear in the
// length of `text`, and memory bounded by kMaxJSONNesting.
bool IsValidJSON(std::string_view text);

}  // namespace provider
