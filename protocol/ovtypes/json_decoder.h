// JSONDecoder: a streaming JSON token reader with numbers kept as their
// literal text, raw value extraction and strict validation.
//
// Tokens are the four delimiters, strings (unescaped), numbers (the literal
// text, never converted), booleans and null; commas and colons are checked and
// consumed between tokens. Text after the first complete top-level value is
// read only when asked for, so callers may ignore it. Strings may hold bytes
// that are not valid UTF-8: such bytes, and unpaired surrogate escapes, read
// as U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace ovtypes {

// The deepest nesting of JSON arrays and objects accepted anywhere: in
// validation, in raw value extraction, and (counted per decoded level) in the
// type form and value readers. Input comes from the host and the readers
// recurse once per level, so deeper input is refused with an error.
inline constexpr int kMaxJSONNestingDepth = 256;

struct JSONToken {
  enum class Kind { kDelim, kString, kNumber, kBool, kNull };

  Kind kind = Kind::kNull;
  char delim = 0;    // kDelim: one of [ ] { }
  std::string text;  // kString: the unescaped text; kNumber: the literal text
  bool boolean = false;

  bool IsDelim(char c) const { return kind == Kind::kDelim && delim == c; }
  // The kind's name in messages: "json.Delim", "string", "json.Number",
  // "bool" or "null".
  const char* KindName() const;
  // The token in the quoted message form: a delimiter as a quoted character
  // ('['), a string or number as a quoted literal, true, false or null bare.
  std::string Quoted() const;
};

// Checks that `data` is exactly one JSON value, with optional blanks around it.
zestor::Error ValidateJSON(std::string_view data);

class JSONDecoder {
 public:
  // `data` must remain live while this decoder and the views it returns are
  // in use.
  explicit JSONDecoder(std::string_view data) : data_(data) {}

  // The next token.
  zestor::Result<JSONToken> Token();

  // Whether another element or member follows in the current array or object
  // (at the top level: whether anything but blanks follows).
  bool More();

  // The next complete value as its bytes (without surrounding blanks), after
  // validating it whole.
  zestor::Result<std::string_view> RawValue();

  // Gets ready to read a value with Token, as RawValue does before it scans:
  // consumes the comma or colon in front of it, and fails with RawValue's
  // errors where no value may start.
  zestor::Error BeginValue();

 private:
  enum class State {
    kTopValue,
    kArrayStart,
    kArrayValue,
    kArrayComma,
    kObjectStart,
    kObjectKey,
    kObjectColon,
    kObjectValue,
    kObjectComma,
  };

  // Skips blanks; the next byte, or none at the end of input.
  std::optional<char> Peek();
  bool ValueAllowed() const;
  void ValueEnd();
  zestor::Error PrepareForValue();
  zestor::Error TokenError(char c) const;

  std::string_view data_;
  size_t pos_ = 0;
  State state_ = State::kTopValue;
  std::vector<State> stack_;
};

}  // namespace ovtypes
