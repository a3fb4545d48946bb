#include "internal/provider/regex_match.h"

#include <re2/re2.h>

#include <optional>
#include <string>

#include "common/text.h"
#include "internal/provider/regex_cache.h"

namespace provider {
namespace {

zestor::Error ParseError(std::string_view description, std::string_view fragment) {
  std::string message = "error parsing regexp: ";
  message += description;
  message += ": `";
  message += fragment;
  message += '`';
  return zestor::Error::New(std::move(message));
}

// A fault that RE2 does not report itself, found by ScanPattern.
struct OwnFault {
  size_t position;  // where parsing from the left meets it
  std::string_view description;
  std::string_view fragment;
};

// Index just past the character class that starts at pattern[start] == '[',
// or the pattern's size when the class is not closed. A "]" right after the
// opening "[" or "[^" is a literal member; "[:name:]" is one member.
size_t SkipCharacterClass(std::string_view pattern, size_t start) {
  size_t i = start + 1;
  if (i < pattern.size() && pattern[i] == '^') ++i;
  if (i < pattern.size() && pattern[i] == ']') ++i;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      i += 2;
    } else if (c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      const size_t end = pattern.find(":]", i + 2);
      i = end == std::string_view::npos ? i + 1 : end + 2;
    } else if (c == ']') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return pattern.size();
}

// Whether pattern[start] == '(' opens a flag setting such as "(?i)" or
// "(?s-m)", which changes flags without opening a group.
bool IsFlagSetting(std::string_view pattern, size_t start) {
  size_t i = start + 1;
  if (i >= pattern.size() || pattern[i] != '?') return false;
  for (++i; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == ')') return true;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  }
  return false;
}

// Finds the first \C outside a character class and \Q...\E (RE2 takes it as
// "any byte", which would split UTF-8 sequences), and the first group that
// nests deeper than kMaxRegexNesting.
std::optional<OwnFault> ScanPattern(std::string_view pattern) {
  size_t depth = 0;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 >= pattern.size()) break;  // trailing backslash: RE2 reports it
      const char next = pattern[i + 1];
      if (next == 'C') return OwnFault{i, "invalid escape sequence", pattern.substr(i, 2)};
      if (next == 'Q') {
        const size_t end = pattern.find("\\E", i + 2);
        i = end == std::string_view::npos ? pattern.size() : end + 2;
      } else {
        i += 2;
      }
    } else if (c == '[') {
      i = SkipCharacterClass(pattern, i);
    } else if (c == '(') {
      if (!IsFlagSetting(pattern, i) && ++depth > kMaxRegexNesting) {
        return OwnFault{i, "expression nests too deeply", pattern};
      }
      ++i;
    } else {
      if (c == ')' && depth > 0) --depth;
      ++i;
    }
  }
  return std::nullopt;
}

RE2::Options CompileOptions() {
  // Quiet: RE2 would otherwise log parse errors to standard error. The other
  // defaults are the Perl-style syntax with leftmost-first matching.
  RE2::Options options(RE2::Quiet);
  options.set_encoding(RE2::Options::EncodingUTF8);
  return options;
}

// The error for a pattern that RE2 refused.
zestor::Error CompileError(const RE2& re, std::string_view pattern) {
  const std::string& arg = re.error_arg();
  switch (re.error_code()) {
    case RE2::ErrorBadEscape:
      return ParseError("invalid escape sequence", arg);
    case RE2::ErrorTrailingBackslash:
      return ParseError("invalid escape sequence", "\\");
    case RE2::ErrorBadCharClass:
      return ParseError("invalid character class", arg);
    case RE2::ErrorBadCharRange:
      return ParseError("invalid character class range", arg);
    case RE2::ErrorMissingBracket:
      return ParseError("missing closing ]", arg);
    case RE2::ErrorMissingParen:
      return ParseError("missing closing )", pattern);
    case RE2::ErrorUnexpectedParen:
      return ParseError("unexpected )", pattern);
    case RE2::ErrorRepeatArgument:
      return ParseError("missing argument to repetition operator", arg);
    case RE2::ErrorRepeatSize:
      return ParseError("invalid repeat count", arg);
    case RE2::ErrorRepeatOp:
      return ParseError("invalid nested repetition operator", arg);
    case RE2::ErrorBadPerlOp:
      return ParseError("invalid or unsupported Perl syntax", arg);
    case RE2::ErrorBadUTF8:
      return ParseError("invalid UTF-8", pattern);
    case RE2::ErrorBadNamedCapture:
      return ParseError("invalid named capture", arg);
    case RE2::ErrorPatternTooLarge:
      return ParseError("expression too large", pattern);
    case RE2::NoError:
    case RE2::ErrorInternal:
      break;
  }
  return ParseError("internal error", arg);
}

// Each byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (size_t pos = 0; pos < text.size();) {
    size_t size;
    const char32_t cp = zestor::DecodeUtf8(text, pos, size);
    if (cp == 0xFFFD && size == 1) {
      zestor::AppendUtf8(out, cp);
    } else {
      out.append(text.substr(pos, size));
    }
    pos += size;
  }
  return out;
}

// Whether `text` contains a match of the compiled pattern `re`.
bool Search(const RE2& re, std::string_view text) {
  if (zestor::IsValidUtf8(text)) {
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), re);
  }
  const std::string readable = ReplaceInvalidUtf8(text);
  return RE2::PartialMatch(readable, re);
}

}  // namespace

zestor::Result<bool> RegexMatches(std::string_view pattern, std::string_view text) {
  // Only patterns that passed every check below are kept.
  RegexCache& cache = SharedRegexCache();
  if (std::shared_ptr<const RE2> kept = cache.Find(pattern)) return Search(*kept, text);

  if (!zestor::IsValidUtf8(pattern)) return ParseError("invalid UTF-8", pattern);

  const RE2::Options options = CompileOptions();
  if (const std::optional<OwnFault> fault = ScanPattern(pattern)) {
    // Faults further left come first. Cutting the pattern at the fault can
    // only add a missing ")", which is then not a fault of the pattern.
    const RE2 prefix(re2::StringPiece(pattern.data(), fault->position), options);
    if (!prefix.ok() && prefix.error_code() != RE2::ErrorMissingParen) {
      return CompileError(prefix, pattern);
    }
    return ParseError(fault->description, fault->fragment);
  }

  auto re = std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!re->ok()) return CompileError(*re, pattern);
  const bool found = Search(*re, text);
  cache.Add(pattern, std::move(re));
  return found;
}

}  // namespace provider
