// The JSON string codec every layer uses: writing a text as a JSON string
// literal and reading the text back out of one. Callers whose rules differ
// say so through the named options below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zestor {

// Whether "<", ">" and "&" are written as \u003c, \u003e and \u0026, so that
// the text is safe to embed in HTML.
enum class HtmlEscaping { kKeep, kEscape };

// Appends `text` as a double-quoted JSON string: quotation mark and reverse
// solidus escaped; \b \f \n \r \t for those controls and \u00XX for the other
// control characters; U+2028 and U+2029 as \u2028 and \u2029; each byte that
// is not part of valid UTF-8 as \ufffd; "<", ">" and "&" as `html` says.
void AppendJSONString(std::string& out, std::string_view text, HtmlEscaping html);

// Whether AppendJSONString writes `text` as it is between the quotes.
bool IsPlainJSONString(std::string_view text, HtmlEscaping html);

// How DecodeJSONString treats what a strict reader would refuse.
struct JSONStringDecoding {
  // A byte that is not part of valid UTF-8, written as it is in the literal.
  enum class InvalidUtf8 { kKeep, kReplace, kReject };
  // A \u escape of a surrogate that is not the first of a high-low pair.
  enum class LoneSurrogate { kEncode, kReplace, kReject };
  // A byte below 0x20 written as it is in the literal.
  enum class RawControl { kKeep, kReject };

  InvalidUtf8 invalid_utf8 = InvalidUtf8::kReject;
  // kEncode writes the surrogate's three-byte form (not valid UTF-8);
  // kReplace writes U+FFFD.
  LoneSurrogate lone_surrogate = LoneSurrogate::kReject;
  RawControl raw_control = RawControl::kReject;
};

// Decodes the body of a JSON string literal (the bytes between its quotation
// marks): the escapes \" \\ \/ \b \f \n \r \t and \uXXXX, a high-low pair of
// \u surrogates as one code point. Nothing when an escape is malformed or
// the text breaks a rule that `rules` rejects.
std::optional<std::string> DecodeJSONString(std::string_view body, const JSONStringDecoding& rules);

// The offset of the quotation mark that closes the string literal whose body
// starts at `body_start` (just after its opening quotation mark), skipping
// escaped characters; text.size() when the literal is not closed.
size_t JSONStringEnd(std::string_view text, size_t body_start);

}  // namespace zestor
