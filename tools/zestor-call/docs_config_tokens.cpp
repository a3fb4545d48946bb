/*
 * Cuts expression text into tokens in one left-to-right pass and decodes quoted strings on the
 * way, so that a parser sees finished text. Tokenize picks a branch from the character at hand:
 * NumberLength measures numbers, and QuotedString resolves escapes, checks the UTF-8 and hands the
 * text to NormaliseNfc. The first error ends the pass, and syntax errors carry the byte offset
 * they concern. Nothing is kept between calls.
 */
#include "tools/zestor-call/docs_config_tokens.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cctype>

#include "common/text.h"

namespace zestor::docs {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifierStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A '-' may continue an identifier but not start one: a-b is a single identifier, while -1 is left
// to the number branch of Tokenize.
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c) || c == '-'; }

Error At(size_t offset, const std::string& message) {
  return Error::New(Format("at offset %zu: %s", offset, message.c_str()));
}

// A number literal at text[pos] (after any '-'), in JSON's syntax, which
// is also the configuration language's; returns its length or 0.
size_t NumberLength(std::string_view text, size_t pos) {
  // Measures the longest valid prefix and leaves the rest to the caller: 1.5e gives 3, and
  // Tokenize then refuses the number because of the e that follows.
  const size_t begin = pos;
  if (pos >= text.size() || !IsDigit(text[pos])) return 0;
  // A leading zero stands alone, so 007 gives length 1 and the next 0 makes Tokenize refuse it.
  if (text[pos] == '0') {
    ++pos;
  } else {
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
  }
  if (pos + 1 < text.size() && text[pos] == '.' && IsDigit(text[pos + 1])) {
    pos += 2;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    // pos moves on only when a digit follows the e and its optional sign; 1e+ therefore keeps
    // length 1.
    size_t exponent = pos + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      pos = exponent;
      while (pos < text.size() && IsDigit(text[pos])) ++pos;
    }
  }
  return pos - begin;
}

// The code point of `digits` hexadecimal digits at text[pos], or an error.
Result<char32_t> HexCodePoint(std::string_view text, size_t pos, size_t digits) {
  if (pos + digits > text.size()) return At(pos, "a \\u or \\U escape is cut short");
  char32_t cp = 0;
  for (size_t i = pos; i < pos + digits; ++i) {
    const char c = text[i];
    int digit = -1;
    if (IsDigit(c)) digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return At(i, "a \\u or \\U escape needs hexadecimal digits");
    // Eight digits fill the 32 bits of char32_t exactly, so the value cannot wrap before the range
    // check below.
    cp = cp * 16 + static_cast<char32_t>(digit);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return At(pos, "an escape names no Unicode scalar value");
  }
  return cp;
}

// The quoted string starting at text[pos] (its opening quote). Sets `end`
// past the closing quote and returns the decoded, NFC-normalised text.
Result<std::string> QuotedString(std::string_view text, size_t pos, size_t& end) {
  std::string out;
  size_t i = pos + 1;
  while (true) {
    // A raw line end counts as a missing closing quote; inside a string it has to be written \n.
    // The error points at the opening quote.
    if (i >= text.size() || text[i] == '\n') return At(pos, "a string is not closed");
    const char c = text[i];
    if (c == '"') break;
    // In $${ the first $ is followed by another $, not by {, so it passes this check and reaches
    // the next one.
    if ((c == '$' || c == '%') && i + 1 < text.size() && text[i + 1] == '{') {
      return At(i, "templates (${...} and %{...}) are not part of what the pages may use");
    }
    if ((c == '$' || c == '%') && i + 2 < text.size() && text[i + 1] == c && text[i + 2] == '{') {
      out += c;  // $${ and %%{ stand for a literal ${ and %{
      out += '{';
      // All three characters are skipped together; otherwise the second mark and its { would be
      // taken for a template on the next round.
      i += 3;
      continue;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return At(i, "an escape is cut short");
    const char kind = text[i + 1];
    i += 2;
    switch (kind) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case 'u':
      case 'U': {
        const size_t digits = kind == 'u' ? 4 : 8;
        ZESTOR_ASSIGN_OR_RETURN(const char32_t cp, HexCodePoint(text, i, digits));
        AppendUtf8(out, cp);
        i += digits;
        break;
      }
      default:
        return At(i - 2, std::string("unknown escape \\") + kind);
    }
  }
  end = i + 1;
  // Bytes outside escapes were copied unchecked, and NormaliseNfc requires valid UTF-8, so the
  // check has to come first.
  if (!IsValidUtf8(out)) return At(pos, "a string is not valid UTF-8");
  return NormaliseNfc(out);
}

}  // namespace

Result<std::string> NormaliseNfc(std::string_view text) {
  // One status is shared by the ICU calls below, which do nothing when it already holds a failure.
  // It must be reset after each measuring call.
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return Error::New(std::string("NFC: ") + u_errorName(status));
  auto utf16 = [&](std::string_view in) -> Result<std::u16string> {
    int32_t length = 0;
    // With no buffer ICU only measures: it sets length and reports U_BUFFER_OVERFLOW_ERROR, which
    // is the expected outcome here and not a failure.
    u_strFromUTF8(nullptr, 0, &length, in.data(), static_cast<int32_t>(in.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
      return Error::New(std::string("UTF-16: ") + u_errorName(status));
    }
    status = U_ZERO_ERROR;
    std::u16string out(static_cast<size_t>(length), u'\0');
    // The buffer has no room for a terminating zero. ICU then gives a warning, which U_FAILURE
    // does not count.
    u_strFromUTF8(out.data(), length, nullptr, in.data(), static_cast<int32_t>(in.size()), &status);
    if (U_FAILURE(status)) return Error::New(std::string("UTF-16: ") + u_errorName(status));
    return out;
  };
  ZESTOR_ASSIGN_OR_RETURN(const std::u16string source, utf16(text));
  // NFC of a text is at most three times its length in UTF-16 units.
  std::u16string normal(source.size() * 3 + 1, u'\0');
  const int32_t normal_length =
      unorm2_normalize(nfc, source.data(), static_cast<int32_t>(source.size()), normal.data(),
                       static_cast<int32_t>(normal.size()), &status);
  if (U_FAILURE(status)) return Error::New(std::string("NFC: ") + u_errorName(status));
  // Only the first normal_length units hold text, as the buffer was sized for the worst case. The
  // same measure, reset and convert steps lead back to UTF-8.
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, normal.data(), normal_length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    return Error::New(std::string("UTF-8: ") + u_errorName(status));
  }
  status = U_ZERO_ERROR;
  std::string out(static_cast<size_t>(length), '\0');
  u_strToUTF8(out.data(), length, nullptr, normal.data(), normal_length, &status);
  if (U_FAILURE(status)) return Error::New(std::string("UTF-8: ") + u_errorName(status));
  return out;
}

Result<std::vector<Token>> Tokenize(std::string_view text) {
  static constexpr std::string_view kPairs[] = {"::", "==", "!=", "&&", "||"};
  static constexpr std::string_view kSingles = "()[]{},.=!?:";
  std::vector<Token> tokens;
  bool newline = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // Line ends make no token. They are remembered here and marked on the next token, so that a
      // parser can take one as a separator between map entries.
      newline = newline || c == '\n';
      ++i;
      continue;
    }
    Token token;
    token.offset = i;
    token.newline_before = newline;
    newline = false;
    // A minus belongs to a number only when a digit follows directly; otherwise it falls through
    // to the punctuation branch, which refuses it.
    const bool negative = c == '-' && i + 1 < text.size() && IsDigit(text[i + 1]);
    if (IsDigit(c) || negative) {
      // For -1.5e3 this is 1 for the sign plus 5 for the rest, so 6.
      const size_t length = (negative ? 1 : 0) + NumberLength(text, negative ? i + 1 : i);
      const size_t end = i + length;
      // What follows may not continue the number: 007, 1., 1e and 1x are not numbers.
      if (end < text.size() && (IsIdentifierPart(text[end]) || text[end] == '.')) {
        return At(i, "a number is not written as the pages may write one");
      }
      token.kind = Token::Kind::kNumber;
      token.text = std::string(text.substr(i, length));
      i = end;
    } else if (IsIdentifierStart(c)) {
      const size_t begin = i;
      while (i < text.size() && IsIdentifierPart(text[i])) ++i;
      token.kind = Token::Kind::kIdentifier;
      token.text = std::string(text.substr(begin, i - begin));
    } else if (c == '"') {
      size_t end = 0;
      ZESTOR_ASSIGN_OR_RETURN(token.text, QuotedString(text, i, end));
      token.kind = Token::Kind::kString;
      i = end;
    } else {
      token.kind = Token::Kind::kPunctuation;
      // Pairs are tried before single marks, or == would become two = tokens. A lone & or | is in
      // neither list and is refused.
      for (const std::string_view pair : kPairs) {
        if (text.substr(i, 2) == pair) token.text = std::string(pair);
      }
      if (token.text.empty() && kSingles.find(c) != std::string_view::npos) token.text = c;
      if (token.text.empty()) {
        return At(i, "the character " + Quote(std::string(1, c)) +
                         " is not part of what the pages may use");
      }
      i += token.text.size();
    }
    tokens.push_back(std::move(token));
  }
  // The end token stands at the text's length, so an error about missing input points just past
  // the last character: offset 5 for "(true".
  Token end;
  end.offset = text.size();
  end.newline_before = newline;
  tokens.push_back(end);
  return tokens;
}

}  // namespace zestor::docs
