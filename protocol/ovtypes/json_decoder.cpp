/*
 * Reads JSON at two levels over one set of scanners. The Scan functions keep no state: each takes
 * the text and an offset and returns the offset after what it matched, or a syntax error.
 * ValidateJSON and RawValue run ScanValue over a whole value. Token scans one literal at a time
 * and keeps the grammar in state_, which says what may come next, and stack_, which holds the
 * states to return to when containers close. Token, BeginValue and RawValue share pos_ and state_,
 * so a caller can read a key with Token and its value with RawValue.
 */
#include "protocol/ovtypes/json_decoder.h"

#include "common/json_string.h"
#include "common/text.h"

namespace ovtypes {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A byte as a quoted character for syntax messages: 'x', or '\xNN' when it is
// not printable ASCII.
std::string QuoteChar(char c) {
  if (c == '\'') return "'\\''";
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
  return zestor::Format("'\\x%02x'", u);
}

zestor::Error UnexpectedEnd() { return zestor::Error::New("unexpected end of JSON input"); }

zestor::Error InvalidCharacter(char c, const char* context) {
  return zestor::Error::New("invalid character " + QuoteChar(c) + " " + context);
}

size_t SkipSpace(std::string_view d, size_t pos) {
  while (pos < d.size() && IsSpace(d[pos])) ++pos;
  return pos;
}

// Scans a string literal starting at its opening quotation mark; returns the
// offset after the closing one. Bytes of 0x80 and above pass unchecked.
zestor::Result<size_t> ScanString(std::string_view d, size_t pos) {
  ++pos;
  while (true) {
    if (pos >= d.size()) return UnexpectedEnd();
    const char c = d[pos];
    if (c == '"') return pos + 1;
    // Without the cast, a byte such as 0xC3 would be negative where char is signed and would be
    // refused as a control character.
    if (static_cast<unsigned char>(c) < 0x20) return InvalidCharacter(c, "in string literal");
    if (c != '\\') {
      ++pos;
      continue;
    }
    if (++pos >= d.size()) return UnexpectedEnd();
    const char e = d[pos];
    if (e == 'u') {
      // Only the hex digits are checked; surrogate pairing is left to Unescape. pos stands on the
      // u, so the step of 5 lands just after the fourth digit.
      for (int i = 1; i <= 4; ++i) {
        if (pos + i >= d.size()) return UnexpectedEnd();
        if (zestor::HexDigitValue(d[pos + i]) < 0) {
          return InvalidCharacter(d[pos + i], "in \\u hexadecimal character escape");
        }
      }
      pos += 5;
    } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
               e == 't') {
      ++pos;
    } else {
      return InvalidCharacter(e, "in string escape code");
    }
  }
}

// Scans a number literal (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?);
// returns the offset after it.
zestor::Result<size_t> ScanNumber(std::string_view d, size_t pos) {
  // The caller must have seen a minus or a digit at pos. For -12.5e+3 the sign and integer part
  // take pos to 3, the fraction to 5 and the exponent to 8, which is returned.
  if (d[pos] == '-') {
    if (++pos >= d.size()) return UnexpectedEnd();
    if (!IsDigit(d[pos])) return InvalidCharacter(d[pos], "in numeric literal");
  }
  // A leading zero ends the integer part. In [01] the scan stops after the 0, and the 1 is then
  // refused as a character after an array element.
  if (d[pos] == '0') {
    ++pos;
  } else {
    while (pos < d.size() && IsDigit(d[pos])) ++pos;
  }
  if (pos < d.size() && d[pos] == '.') {
    if (++pos >= d.size()) return UnexpectedEnd();
    if (!IsDigit(d[pos])) return InvalidCharacter(d[pos], "after decimal point in numeric literal");
    while (pos < d.size() && IsDigit(d[pos])) ++pos;
  }
  if (pos < d.size() && (d[pos] == 'e' || d[pos] == 'E')) {
    if (++pos >= d.size()) return UnexpectedEnd();
    if (d[pos] == '+' || d[pos] == '-') {
      if (++pos >= d.size()) return UnexpectedEnd();
    }
    if (!IsDigit(d[pos])) return InvalidCharacter(d[pos], "in exponent of numeric literal");
    while (pos < d.size() && IsDigit(d[pos])) ++pos;
  }
  return pos;
}

zestor::Result<size_t> ScanLiteral(std::string_view d, size_t pos, std::string_view word) {
  for (size_t i = 1; i < word.size(); ++i) {
    if (pos + i >= d.size()) return UnexpectedEnd();
    if (d[pos + i] != word[i]) {
      return zestor::Error::New(zestor::Format(
          "invalid character %s in literal %.*s (expecting '%c')", QuoteChar(d[pos + i]).c_str(),
          static_cast<int>(word.size()), word.data(), word[i]));
    }
  }
  return pos + word.size();
}

// Scans one complete value starting at `pos` (blanks before it allowed);
// returns the offset after it. Iterative, with the nesting bounded.
zestor::Result<size_t> ScanValue(std::string_view d, size_t pos) {
  // For {"a":[1]} the stack grows to { and then [, the 1 ends at offset 7, and the two closers
  // empty the stack, giving 9. Keys are checked for form only, so a repeated key passes.
  std::vector<char> open;  // '[' or '{' per enclosing container
  while (true) {
    // A value is expected at `pos`.
    pos = SkipSpace(d, pos);
    if (pos >= d.size()) return UnexpectedEnd();
    const char c = d[pos];
    bool value_done = true;
    if (c == '[' || c == '{') {
      // Tested before the push, so 256 open containers are accepted and a 257th is refused, even
      // an empty one.
      if (open.size() >= static_cast<size_t>(kMaxJSONNestingDepth)) {
        return zestor::Error::New(zestor::Format(
            "exceeded max depth of %d nested arrays and objects", kMaxJSONNestingDepth));
      }
      open.push_back(c);
      pos = SkipSpace(d, pos + 1);
      if (pos >= d.size()) return UnexpectedEnd();
      if (d[pos] == (c == '[' ? ']' : '}')) {
        open.pop_back();
        ++pos;
      } else if (c == '{') {
        if (d[pos] != '"') {
          return InvalidCharacter(d[pos], "looking for beginning of object key string");
        }
        ZESTOR_ASSIGN_OR_RETURN(pos, ScanString(d, pos));
        pos = SkipSpace(d, pos);
        if (pos >= d.size()) return UnexpectedEnd();
        if (d[pos] != ':') return InvalidCharacter(d[pos], "after object key");
        ++pos;
        value_done = false;
      } else {
        value_done = false;
      }
    } else if (c == '"') {
      ZESTOR_ASSIGN_OR_RETURN(pos, ScanString(d, pos));
    } else if (c == '-' || IsDigit(c)) {
      ZESTOR_ASSIGN_OR_RETURN(pos, ScanNumber(d, pos));
    } else if (c == 't') {
      ZESTOR_ASSIGN_OR_RETURN(pos, ScanLiteral(d, pos, "true"));
    } else if (c == 'f') {
      ZESTOR_ASSIGN_OR_RETURN(pos, ScanLiteral(d, pos, "false"));
    } else if (c == 'n') {
      ZESTOR_ASSIGN_OR_RETURN(pos, ScanLiteral(d, pos, "null"));
    } else {
      return InvalidCharacter(c, "looking for beginning of value");
    }
    if (!value_done) continue;
    // A value ended: close containers or move to the next element.
    while (true) {
      // Returns before skipping blanks, so the offset is right after the value's last byte;
      // RawValue relies on this to cut its view without trailing blanks.
      if (open.empty()) return pos;
      pos = SkipSpace(d, pos);
      if (pos >= d.size()) return UnexpectedEnd();
      const char n = d[pos];
      const bool in_array = open.back() == '[';
      // A closed container is itself a finished value of the one around it, so the loop runs
      // again: in [[1]] both closing brackets are consumed here.
      if (n == (in_array ? ']' : '}')) {
        open.pop_back();
        ++pos;
        continue;
      }
      if (n != ',') {
        return InvalidCharacter(n,
                                in_array ? "after array element" : "after object key:value pair");
      }
      ++pos;
      // The key and colon are consumed here, so the outer loop meets a value in either kind of
      // container. A trailing comma fails: {"a":1,} stops here for want of a key, and [1,] fails
      // in the outer loop, where ] starts no value.
      if (!in_array) {
        pos = SkipSpace(d, pos);
        if (pos >= d.size()) return UnexpectedEnd();
        if (d[pos] != '"') {
          return InvalidCharacter(d[pos], "looking for beginning of object key string");
        }
        ZESTOR_ASSIGN_OR_RETURN(pos, ScanString(d, pos));
        pos = SkipSpace(d, pos);
        if (pos >= d.size()) return UnexpectedEnd();
        if (d[pos] != ':') return InvalidCharacter(d[pos], "after object key");
        ++pos;
      }
      break;
    }
  }
}

// Unescapes a scanned string literal (quotation marks included): the
// scan has checked its escapes and refused raw controls; invalid UTF-8 and
// lone surrogates read as U+FFFD.
std::string Unescape(std::string_view literal) {
  using Rules = zestor::JSONStringDecoding;
  Rules rules;
  rules.invalid_utf8 = Rules::InvalidUtf8::kReplace;
  rules.lone_surrogate = Rules::LoneSurrogate::kReplace;
  std::optional<std::string> text =
      zestor::DecodeJSONString(literal.substr(1, literal.size() - 2), rules);
  return text ? std::move(*text) : std::string();  // the scan leaves nothing it refuses
}

}  // namespace

const char* JSONToken::KindName() const {
  switch (kind) {
    case Kind::kDelim:
      return "json.Delim";
    case Kind::kString:
      return "string";
    case Kind::kNumber:
      return "json.Number";
    case Kind::kBool:
      return "bool";
    case Kind::kNull:
      break;
  }
  return "null";
}

std::string JSONToken::Quoted() const {
  switch (kind) {
    case Kind::kDelim:
      return std::string("'") + delim + "'";
    case Kind::kString:
    case Kind::kNumber:
      return zestor::Quote(text);
    case Kind::kBool:
      return boolean ? "true" : "false";
    case Kind::kNull:
      break;
  }
  return "null";
}

zestor::Error ValidateJSON(std::string_view data) {
  ZESTOR_ASSIGN_OR_RETURN(size_t end, ScanValue(data, 0));
  end = SkipSpace(data, end);
  if (end < data.size()) return InvalidCharacter(data[end], "after top-level value");
  return {};
}

std::optional<char> JSONDecoder::Peek() {
  pos_ = SkipSpace(data_, pos_);
  if (pos_ >= data_.size()) return std::nullopt;
  return data_[pos_];
}

bool JSONDecoder::ValueAllowed() const {
  return state_ == State::kTopValue || state_ == State::kArrayStart ||
         state_ == State::kArrayValue || state_ == State::kObjectValue;
}

// Records that a value has been read. At the top level the state stays kTopValue, so another value
// may follow.
void JSONDecoder::ValueEnd() {
  if (state_ == State::kArrayStart || state_ == State::kArrayValue) {
    state_ = State::kArrayComma;
  } else if (state_ == State::kObjectValue) {
    state_ = State::kObjectComma;
  }
}

zestor::Error JSONDecoder::TokenError(char c) const {
  const char* context = "looking for beginning of value";
  switch (state_) {
    case State::kArrayComma:
      context = "after array element";
      break;
    case State::kObjectStart:
    case State::kObjectKey:
      context = "looking for beginning of object key string";
      break;
    case State::kObjectColon:
      context = "after object key";
      break;
    case State::kObjectComma:
      context = "after object key:value pair";
      break;
    default:
      break;
  }
  return InvalidCharacter(c, context);
}

// Steps over the one separator that may stand before a value, as Token's own comma and colon cases
// do. After an object member nothing is consumed, because a key has to come first and keys are
// read by Token.
zestor::Error JSONDecoder::PrepareForValue() {
  if (state_ == State::kArrayComma) {
    const std::optional<char> c = Peek();
    if (!c) return UnexpectedEnd();
    if (*c != ',') return zestor::Error::New("expected comma after array element");
    ++pos_;
    state_ = State::kArrayValue;
  } else if (state_ == State::kObjectColon) {
    const std::optional<char> c = Peek();
    if (!c) return UnexpectedEnd();
    if (*c != ':') return zestor::Error::New("expected colon after object key");
    ++pos_;
    state_ = State::kObjectValue;
  }
  return {};
}

// Loops because commas and colons change the state without yielding a token. For {"a":1} the
// states run kObjectStart, kObjectColon after the key, kObjectValue after the colon, kObjectComma
// after the 1, then back to kTopValue at the closing brace.
zestor::Result<JSONToken> JSONDecoder::Token() {
  while (true) {
    const std::optional<char> peeked = Peek();
    if (!peeked) return UnexpectedEnd();
    const char c = *peeked;
    JSONToken token;
    switch (c) {
      case '[':
      case '{':
        if (!ValueAllowed()) return TokenError(c);
        if (stack_.size() >= static_cast<size_t>(kMaxJSONNestingDepth)) {
          return zestor::Error::New(zestor::Format(
              "exceeded max depth of %d nested arrays and objects", kMaxJSONNestingDepth));
        }
        ++pos_;
        // Saves the state the container was found in, so that closing it can go on from there. An
        // array that is a member's value saves kObjectValue, which ValueEnd turns into
        // kObjectComma once the array closes.
        stack_.push_back(state_);
        state_ = c == '[' ? State::kArrayStart : State::kObjectStart;
        token.kind = JSONToken::Kind::kDelim;
        token.delim = c;
        return token;
      case ']':
      case '}': {
        // A closer fits only right after its opener or after a complete element or member. After a
        // comma the state is kArrayValue or kObjectKey, so [1,] and {"a":1,} are refused.
        const bool ok = c == ']' ? (state_ == State::kArrayStart || state_ == State::kArrayComma)
                                 : (state_ == State::kObjectStart || state_ == State::kObjectComma);
        if (!ok || stack_.empty()) return TokenError(c);
        ++pos_;
        state_ = stack_.back();
        stack_.pop_back();
        // Must follow the restore: it is the outer state that has now received a value.
        ValueEnd();
        token.kind = JSONToken::Kind::kDelim;
        token.delim = c;
        return token;
      }
      case ':':
        if (state_ != State::kObjectColon) return TokenError(c);
        ++pos_;
        state_ = State::kObjectValue;
        continue;
      case ',':
        if (state_ == State::kArrayComma) {
          ++pos_;
          state_ = State::kArrayValue;
          continue;
        }
        if (state_ == State::kObjectComma) {
          ++pos_;
          state_ = State::kObjectKey;
          continue;
        }
        return TokenError(c);
      default:
        break;
    }
    // A string where an object expects a key is let through although ValueAllowed is false there;
    // other literals in that place fail on the next line.
    const bool key = c == '"' && (state_ == State::kObjectStart || state_ == State::kObjectKey);
    if (!key && !ValueAllowed()) return TokenError(c);
    const size_t start = pos_;
    if (c == '"') {
      ZESTOR_ASSIGN_OR_RETURN(pos_, ScanString(data_, pos_));
      token.kind = JSONToken::Kind::kString;
      token.text = Unescape(data_.substr(start, pos_ - start));
    } else if (c == '-' || IsDigit(c)) {
      ZESTOR_ASSIGN_OR_RETURN(pos_, ScanNumber(data_, pos_));
      token.kind = JSONToken::Kind::kNumber;
      token.text = std::string(data_.substr(start, pos_ - start));
    } else if (c == 't' || c == 'f') {
      ZESTOR_ASSIGN_OR_RETURN(pos_, ScanLiteral(data_, pos_, c == 't' ? "true" : "false"));
      token.kind = JSONToken::Kind::kBool;
      token.boolean = c == 't';
    } else if (c == 'n') {
      ZESTOR_ASSIGN_OR_RETURN(pos_, ScanLiteral(data_, pos_, "null"));
      token.kind = JSONToken::Kind::kNull;
    } else {
      return InvalidCharacter(c, "looking for beginning of value");
    }
    if (key) {
      state_ = State::kObjectColon;
    } else {
      ValueEnd();
    }
    return token;
  }
}

// Also false at the end of input, where the next Token call reports the error. A pending comma
// counts as more, so for [1,] the failure comes from the read after it.
bool JSONDecoder::More() {
  const std::optional<char> c = Peek();
  return c && *c != ']' && *c != '}';
}

// A second call changes nothing, since the first leaves a state that needs no separator; RawValue
// can therefore call it after a caller has. Only the state is tested, so a missing value shows up
// in the read that follows.
zestor::Error JSONDecoder::BeginValue() {
  ZESTOR_RETURN_IF_ERROR(PrepareForValue());
  if (!ValueAllowed()) return zestor::Error::New("not at beginning of value");
  return {};
}

zestor::Result<std::string_view> JSONDecoder::RawValue() {
  ZESTOR_RETURN_IF_ERROR(BeginValue());
  pos_ = SkipSpace(data_, pos_);
  const size_t start = pos_;
  ZESTOR_ASSIGN_OR_RETURN(pos_, ScanValue(data_, pos_));
  // The scan passed over the whole value without touching state_, so the state is advanced here;
  // otherwise the next call would expect this value again.
  ValueEnd();
  return data_.substr(start, pos_ - start);
}

}  // namespace ovtypes
