// The human-readable line form of a record.
#include "common/text.h"
#include "logging/record.h"
#include "logging/render.h"

namespace logging {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kKeyColor = "\x1b[2;1m";  // faint, bold
constexpr std::string_view kFaint = "\x1b[2m";

// Writes `text` with the line escaping rules; double quotes become \" only
// when `escape_quotes`. Unlike zestor::Quote, the line format leaves the
// backslash as it is, writes DEL as \u007f and an invalid byte as U+FFFD.
void AppendEscaped(std::string& out, std::string_view text, bool escape_quotes) {
  // A first pass only looks for something to rewrite, so ordinary text is appended in one piece.
  // U+FFFD with size 1 marks an invalid byte; the same character properly encoded takes three
  // bytes and counts as plain.
  bool plain = true;
  for (size_t i = 0; i < text.size() && plain;) {
    size_t size = 1;
    const char32_t cp = zestor::DecodeUtf8(text, i, size);
    if (cp == '"' || !zestor::IsPrintable(cp) || (cp == 0xFFFD && size == 1)) plain = false;
    i += size;
  }
  if (plain) {
    out += text;
    return;
  }
  for (size_t i = 0; i < text.size();) {
    size_t size = 1;
    const char32_t cp = zestor::DecodeUtf8(text, i, size);
    i += size;
    if (cp == '"') {
      // A quote needs the backslash only when the caller puts the text between quotes; the rows of
      // a multi-line value have none around them.
      out += escape_quotes ? "\\\"" : "\"";
    } else if (zestor::IsPrintable(cp)) {
      zestor::AppendUtf8(out, cp);  // an invalid byte is written as U+FFFD
    } else {
      switch (cp) {
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\v':
          out += "\\v";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\r':
          out += "\\r";
          break;
        default:
          // Control characters without a short form take two hex digits, so ESC becomes \x1b and
          // shows as text instead of starting a terminal sequence.
          if (cp < 0x20) {
            out += "\\x";
            zestor::AppendHexDigits(out, static_cast<uint32_t>(cp), 2);
          } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            // Surrogates and numbers above 0x10FFFF are not characters, so the escape of U+FFFD
            // stands in for them.
            out += "\\ufffd";
          } else if (cp > 0xFFFF) {
            out += "\\U";
            zestor::AppendHexDigits(out, static_cast<uint32_t>(cp), 8);
          } else {
            out += "\\u";
            zestor::AppendHexDigits(out, static_cast<uint32_t>(cp), 4);
          }
      }
    }
  }
}

bool NeedsNoQuoting(std::string_view text) {
  // Accepts the bytes from '-' (45) to '~' (126). Blanks, double quotes, commas and non-ASCII
  // bytes fall outside and force quotes, while '=', ':' and '/' pass, so a=b stays bare. Empty
  // text passes too; RenderValue has already turned an empty text into a pair of quotes.
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 45 || b > 126) return false;
  }
  return true;
}

bool HasBlank(std::string_view text) {
  return text.find_first_of(" \t\n\r") != std::string_view::npos;
}

// A list element: integers in decimal, texts quoted, others in the general
// rendering, quoted when they hold a blank.
void AppendListElement(std::string& out, const Arg& a) {
  switch (a.kind()) {
    case ValueKind::kText:
    case ValueKind::kQuote:
      out += zestor::Quote(a.text());
      return;
    default: {
      std::string text = ToText(a);
      // Quoting keeps an element that contains blanks recognisable as one element between the ", "
      // separators.
      out += HasBlank(text) ? zestor::Quote(text) : text;
    }
  }
}

// The value's text and whether it already counts as quoted.
bool RenderValue(std::string& out, const Arg& raw) {
  // A stored value other than a list or map is replaced by its view, so it goes through the same
  // cases below as an argument passed directly.
  const Arg a = raw.kind() == ValueKind::kValue && raw.value().kind() != ValueKind::kList &&
                        raw.value().kind() != ValueKind::kMap
                    ? ViewOf(raw.value())
                    : raw;
  switch (a.kind()) {
    case ValueKind::kText:
      // Reported as quoted so that FormatLine does not escape these two quotes again.
      if (a.text().empty()) {
        out += "\"\"";
        return true;
      }
      out += a.text();
      return false;
    case ValueKind::kQuote:
      out += zestor::Quote(a.text());
      return true;
    case ValueKind::kValue:
      if (a.value().kind() == ValueKind::kList) {
        out += '[';
        const auto& items = a.value().list();
        for (size_t i = 0; i < items.size(); ++i) {
          if (i > 0) out += ", ";
          AppendListElement(out, ViewOf(items[i]));
        }
        out += ']';
        // Not reported as quoted, so FormatLine still decides: [1] stays bare, while [1, 2]
        // contains a comma and a blank and is put between quotes.
        return false;
      }
      AppendText(out, a);
      return false;
    default:
      AppendText(out, a);
      return false;
  }
}

void AppendKey(std::string& out, const Arg& key, bool color) {
  if (color) out += kKeyColor;
  if (key.IsText()) {
    out += key.AsText();
  } else {
    AppendText(out, key);
  }
  if (color) {
    // The reset comes first because the key is bold as well as faint; the '=' must be faint only.
    out += kReset;
    out += kFaint;
    out += '=';
    out += kReset;
  } else {
    out += '=';
  }
}

std::string_view LastTwoComponents(std::string_view path) {
  const size_t last = path.rfind('/');
  // With the only slash at 0, last - 1 below would wrap around and search the whole path again.
  // For "/src/logging/a.cpp" last is 12 and before is 4, which gives "logging/a.cpp".
  if (last == std::string_view::npos || last == 0) return path;
  const size_t before = path.rfind('/', last - 1);
  if (before == std::string_view::npos) return path;
  return path.substr(before + 1);
}

}  // namespace

const char* LevelColorCode(Level level) {
  // The codes are the terminal's bright foreground colours. Null means no colour, and FormatLine
  // then writes neither the start sequence nor the reset.
  switch (level) {
    case Level::Trace:
      return "92";
    case Level::Debug:
      return "97";
    case Level::Info:
      return "94";
    case Level::Warn:
      return "93";
    case Level::Error:
      return "91";
    default:
      return nullptr;
  }
}

void FormatLine(std::string& out, const Record& r, const LineStyle& style) {
  // Appends to `out` without clearing it. r.fields is dereferenced for every record and must not
  // be null; style.layout is needed only when the record has a time.
  if (r.has_time) {
    style.layout->Append(out, r.time);
    out += ' ';
  }
  const char* color = style.header_color ? LevelColorCode(r.level) : nullptr;
  if (color != nullptr) {
    out += "\x1b[";
    out += color;
    out += 'm';
  }
  out += LevelLineTag(r.level);
  if (color != nullptr) out += kReset;
  if (r.location != nullptr) {
    out += ' ';
    out += LastTwoComponents(r.location->file_name());
    out += ':';
    AppendText(out, Arg(r.location->line()));
    out += ':';
  }
  out += ' ';
  if (!r.name.empty()) {
    out += r.name;
    // A named record without a message shows the name alone, with no dangling ": ".
    if (!r.message.empty()) {
      out += ": ";
      out += r.message;
    }
  } else {
    out += r.message;
  }

  std::string_view stacktrace = r.stacktrace;
  bool has_stacktrace = r.has_stacktrace;
  FieldRefs& fields = *r.fields;
  if (fields.size() > 0) {
    bool wrote_colon = false;
    std::string value;
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldRef& f = fields[i];
      // A stack trace among the fields is held back and printed after the line. It replaces the
      // record's own, and the last of several wins.
      if (f.value.IsStacktrace()) {
        stacktrace = f.value.kind() == ValueKind::kValue ? std::string_view(f.value.value().text())
                                                         : f.value.text();
        has_stacktrace = true;
        continue;
      }
      // The colon waits for the first field that is really printed, so a record whose only field
      // is a stack trace gets none.
      if (!wrote_colon) {
        out += ':';
        wrote_colon = true;
      }
      value.clear();
      const bool quoted = RenderValue(value, f.value);
      // The test looks at the rendered text, so it also catches line feeds that come from
      // rendering a value that was not a text.
      if (value.find('\n') == std::string::npos) {
        out += ' ';
        AppendKey(out, f.key, style.field_color);
        if (quoted || NeedsNoQuoting(value)) {
          out += value;
        } else {
          out += '"';
          AppendEscaped(out, value, true);
          out += '"';
        }
        continue;
      }
      // The value gets a block of its own: k with "a\nb" gives a row "  k=", then "  | a" and "  |
      // b". A line feed at the very end of the value adds no empty row.
      out += "\n  ";
      AppendKey(out, f.key, style.field_color);
      out += '\n';
      std::string_view rest = value;
      while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        if (style.field_color) {
          out += kFaint;
          out += "  | ";
          out += kReset;
        } else {
          out += "  | ";
        }
        AppendEscaped(out, line, false);
        out += '\n';
        // Must leave here: npos + 1 wraps to 0, so remove_prefix would remove nothing and the loop
        // would not end.
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
      }
      // Indents whatever follows the block, since the next field continues on this new row.
      out += "  ";
    }
  }
  out += '\n';
  if (has_stacktrace) {
    out += stacktrace;
    out += '\n';
  }
}

}  // namespace logging
