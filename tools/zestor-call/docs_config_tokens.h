// The tokens of the configuration expressions that the function pages use
// (see docs_config_expression.h for the grammar). Quoted strings are decoded
// here: escapes resolved, then normalised to NFC as the host does.
// Test code only; never linked into zestor-call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zestor::docs {

struct Token {
  enum class Kind { kEnd, kIdentifier, kNumber, kString, kPunctuation };

  Kind kind = Kind::kEnd;
  // An identifier, a number literal as written (a leading '-' included), a
  // punctuation mark (:: == != && || ( ) [ ] { } , . = ! ? :), or a string's
  // decoded text.
  std::string text;
  bool newline_before = false;  // a line ends between this token and the one before
  size_t offset = 0;            // in the expression text, for messages
};

// The tokens of `text`, ending with one kEnd token.
Result<std::vector<Token>> Tokenize(std::string_view text);

// `text` in Unicode normalisation form C; `text` must be valid UTF-8.
Result<std::string> NormaliseNfc(std::string_view text);

}  // namespace zestor::docs
