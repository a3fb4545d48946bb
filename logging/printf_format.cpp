// printf-style formatting over Args: the verbs of Format() in value.h, with
// flags, width and precision; mistakes are shown in the text, never fatal.
#include "logging/printf_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "logging/render.h"

namespace logging {
namespace {

// Names an argument's kind for the mistake reports of BadVerb and AppendFormatted; text that
// formats correctly never passes through here.
void AppendKindName(std::string& out, const Arg& a) {
  switch (a.kind()) {
    case ValueKind::kNull:
      out += "nil";
      return;
    case ValueKind::kText:
      out += "string";
      return;
    case ValueKind::kInt:
      out += "int";
      return;
    case ValueKind::kUint:
      out += "uint";
      return;
    case ValueKind::kFloat:
      out += "float64";
      return;
    case ValueKind::kBool:
      out += "bool";
      return;
    case ValueKind::kError:
      out += "error";
      return;
    case ValueKind::kTime:
      out += "time";
      return;
    case ValueKind::kHex:
      out += "hex";
      return;
    case ValueKind::kOctal:
      out += "octal";
      return;
    case ValueKind::kBinary:
      out += "binary";
      return;
    case ValueKind::kQuote:
      out += "quote";
      return;
    case ValueKind::kStacktrace:
      out += "stacktrace";
      return;
    case ValueKind::kFormat:
      out += "format";
      return;
    case ValueKind::kList:
      out += "list";
      return;
    case ValueKind::kMap:
      out += "map";
      return;
    // An owning Value is named by what it holds. Lists and maps are answered here directly; other
    // contents go through their scalar view and this function again.
    case ValueKind::kValue: {
      const Value& v = a.value();
      if (v.kind() == ValueKind::kList) {
        out += "list";
      } else if (v.kind() == ValueKind::kMap) {
        out += "map";
      } else {
        AppendKindName(out, ViewOf(v));
      }
      return;
    }
  }
}

// A scalar view of `a` (owning Values unwrapped).
Arg Scalar(const Arg& a) { return a.kind() == ValueKind::kValue ? ViewOf(a.value()) : a; }

// What was parsed between a '%' and its verb. A width or precision of -1 means none was given,
// which is different from 0: a precision of 0 cuts text to nothing, while -1 leaves it whole.
struct Directive {
  bool minus = false, plus = false, space = false, zero = false, sharp = false;
  int width = -1;
  int precision = -1;
  char verb = 'v';
};

// Last step for each well-formed value: brings `body` up to the width. Without a width (-1) the
// first test always holds, so the body goes out unchanged. `numeric` tells whether the zero flag
// may apply.
void Pad(std::string& out, std::string_view body, const Directive& dir, bool numeric) {
  const int len = static_cast<int>(body.size());
  if (dir.width <= len) {
    out += body;
    return;
  }
  const size_t fill = static_cast<size_t>(dir.width - len);
  // Left alignment wins over the zero flag, since zeros after a number would change its value.
  if (dir.minus) {
    out += body;
    out.append(fill, ' ');
  } else if (dir.zero && numeric) {
    // A leading sign has to stay ahead of the zeros: "-42" in width 6 becomes "-00042", not
    // "000-42".
    size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    out += body.substr(0, sign);
    out.append(fill, '0');
    out += body.substr(sign);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

// Shows a verb that doesn't fit its argument, with kind and value: %d given the text "hi" yields
// "%!d(string=hi)".
void BadVerb(std::string& out, char verb, const Arg& a) {
  out += "%!";
  out += verb;
  out += '(';
  AppendKindName(out, a);
  out += '=';
  AppendText(out, a);
  out += ')';
}

// Integer digits with sign, base and precision (minimum digit count).
void FormatInteger(std::string& out, bool negative, uint64_t magnitude, const Directive& dir) {
  std::string body;
  // One sign at most: minus for a negative number, else plus, which wins over the space flag.
  if (negative) {
    body += '-';
  } else if (dir.plus) {
    body += '+';
  } else if (dir.space) {
    body += ' ';
  }
  int base = 10;
  bool upper = false;
  switch (dir.verb) {
    case 'x':
      base = 16;
      if (dir.sharp) body += "0x";
      break;
    case 'X':
      base = 16, upper = true;
      if (dir.sharp) body += "0X";
      break;
    case 'o':
      base = 8;
      if (dir.sharp) body += '0';
      break;
    case 'b':
      base = 2;
      break;
    default:
      break;
  }
  std::string digits;
  AppendUnsigned(digits, magnitude, base, upper);
  // The zeros go after the sign and prefix already in `body`: %#.4x of 42 has the digits "2a" and
  // gives "0x002a".
  if (dir.precision >= 0 && static_cast<int>(digits.size()) < dir.precision) {
    body.append(static_cast<size_t>(dir.precision) - digits.size(), '0');
  }
  // Zero with an explicit precision of 0 has no digits, as in C, so %5.0d of 0 is five blanks.
  if (dir.precision == 0 && magnitude == 0) digits.clear();
  body += digits;
  Directive pad = dir;
  // An explicit precision switches off zero filling, as in C: %08.3d of 42 is five blanks and then
  // "042".
  if (dir.precision >= 0) pad.zero = false;
  Pad(out, body, pad, true);
}

void FormatFloat(std::string& out, double v, const Directive& dir) {
  std::string body;
  // Only a plus or a blank is added here, because the formatters below write the minus themselves.
  // Testing the sign bit keeps a plus away from -0.0; a NaN counts as unsigned whatever its sign
  // bit.
  if (!std::signbit(v) || std::isnan(v)) {
    if (dir.plus) {
      body += '+';
    } else if (dir.space) {
      body += ' ';
    }
  }
  const char verb = dir.verb == 'v' ? 'g' : dir.verb;
  // Without a precision, v and g take the shortest form, whereas e and f fall back to 6 digits
  // further down.
  if ((verb == 'g' || verb == 'G') && dir.precision < 0) {
    AppendShortestFloat(body, v);
    // The shortest form can bring its own plus; together with the one from the flag there would be
    // two, so one is dropped.
    if (body.size() > 1 && body[0] == '+' && body[1] == '+') body.erase(0, 1);
  } else if (!std::isfinite(v)) {
    AppendShortestFloat(body, v);
  } else {
    // Only '#', the precision and the verb are handed to snprintf, since sign and width are dealt
    // with here. The precision is capped at 100000 when parsed, so the longest format fits in 16
    // bytes.
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%%s.%d%c", dir.sharp ? "#" : "",
                  dir.precision < 0 ? 6 : dir.precision, verb == 'F' ? 'f' : verb);
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, fmt, v);
    // snprintf returns the length the full text would need, which may exceed the buffer. The cap
    // of 511 keeps append from reading past it; longer output is cut there.
    if (n > 0) body.append(buf, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buf) - 1)));
  }
  Pad(out, body, dir, std::isfinite(v));
}

void FormatOne(std::string& out, const Directive& dir, const Arg& raw) {
  // Kinds are tested on the unwrapped `a`, but v and s render `raw`.
  const Arg a = Scalar(raw);
  const ValueKind k = a.kind();
  const bool is_int = k == ValueKind::kInt || k == ValueKind::kUint || k == ValueKind::kHex ||
                      k == ValueKind::kOctal || k == ValueKind::kBinary;
  const bool negative =
      (k == ValueKind::kInt && a.int_value() < 0) ||
      ((k == ValueKind::kHex || k == ValueKind::kOctal || k == ValueKind::kBinary) && a.negative());
  // Meaningful for integer kinds only; each use below comes after a check of is_int.
  const uint64_t magnitude = k == ValueKind::kInt ? Hex(a.int_value()).magnitude : a.uint_value();
  switch (dir.verb) {
    case 'v':
    case 's': {
      if (k == ValueKind::kFloat && dir.verb == 'v') {
        FormatFloat(out, a.float_value(), dir);
        return;
      }
      // The s verb doesn't convert numbers or booleans: %s of 42 gives "%!s(int=42)".
      if (dir.verb == 's' && (is_int || k == ValueKind::kFloat || k == ValueKind::kBool)) {
        BadVerb(out, dir.verb, a);
        return;
      }
      std::string body;
      AppendText(body, raw);
      // Precision counts code points, so a multi-byte character is never split: %.2s of "héllo"
      // keeps three bytes, "hé".
      if (dir.precision >= 0) {
        size_t pos = 0;
        for (int n = 0; n < dir.precision && pos < body.size(); ++n) {
          size_t size = 1;
          zestor::DecodeUtf8(body, pos, size);
          pos += size;
        }
        body.resize(pos);
      }
      Pad(out, body, dir, false);
      return;
    }
    case 'd':
    case 'x':
    case 'X':
    case 'o':
    case 'b':
      if (is_int) {
        FormatInteger(out, negative, magnitude, dir);
        return;
      }
      if ((dir.verb == 'x' || dir.verb == 'X') &&
          (k == ValueKind::kText || k == ValueKind::kQuote)) {
        std::string body;
        // Each half of a byte is written separately so that small bytes keep their leading zero: a
        // newline is "0a", and "hi" is "6869".
        for (unsigned char c : a.text()) {
          AppendUnsigned(body, c >> 4, 16, dir.verb == 'X');
          AppendUnsigned(body, c & 0xF, 16, dir.verb == 'X');
        }
        Pad(out, body, dir, false);
        return;
      }
      if (dir.verb != 'd' && k == ValueKind::kFloat) {
        BadVerb(out, dir.verb, a);
        return;
      }
      BadVerb(out, dir.verb, a);
      return;
    case 'q':
      if (k == ValueKind::kText || k == ValueKind::kQuote || k == ValueKind::kStacktrace) {
        Pad(out, zestor::Quote(a.text()), dir, false);
      } else if (is_int && !negative && magnitude <= 0x10FFFF) {
        std::string ch;
        zestor::AppendUtf8(ch, static_cast<char32_t>(magnitude));
        std::string quoted = zestor::Quote(ch);
        // Quote puts double quotes around the text; a character takes single ones, so 65 gives
        // 'A'.
        quoted.front() = '\'';
        quoted.back() = '\'';
        Pad(out, quoted, dir, false);
      } else if (k == ValueKind::kError || k == ValueKind::kTime || k == ValueKind::kFormat) {
        Pad(out, zestor::Quote(ToText(a)), dir, false);
      } else {
        BadVerb(out, dir.verb, a);
      }
      return;
    case 't':
      if (k == ValueKind::kBool) {
        Pad(out, a.bool_value() ? "true" : "false", dir, false);
      } else {
        BadVerb(out, dir.verb, a);
      }
      return;
    case 'c':
      if (is_int && !negative && magnitude <= 0x10FFFF) {
        std::string ch;
        zestor::AppendUtf8(ch, static_cast<char32_t>(magnitude));
        Pad(out, ch, dir, false);
      } else {
        BadVerb(out, dir.verb, a);
      }
      return;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      // Integers are not converted to floats: %f of 3 gives "%!f(int=3)".
      if (k == ValueKind::kFloat) {
        FormatFloat(out, a.float_value(), dir);
      } else {
        BadVerb(out, dir.verb, a);
      }
      return;
    default:
      BadVerb(out, dir.verb, a);
      return;
  }
}

}  // namespace

// Copies literal text up to each '%', parses flags, width, precision and verb in that order, and
// gives the next argument to FormatOne. `next` moves only when a directive uses an argument, which
// is how missing and extra ones are found.
void AppendFormatted(std::string& out, std::string_view f, std::span<const Arg> args) {
  size_t next = 0;
  size_t i = 0;
  while (i < f.size()) {
    const size_t pct = f.find('%', i);
    if (pct == std::string_view::npos) {
      out += f.substr(i);
      break;
    }
    out += f.substr(i, pct - i);
    i = pct + 1;
    if (i >= f.size()) {
      out += "%!(NOVERB)";
      break;
    }
    Directive dir;
    // Flags may come in any order and repeat. A leading 0 is taken here, so %08d is the zero flag
    // with width 8.
    for (; i < f.size(); ++i) {
      const char c = f[i];
      if (c == '-') {
        dir.minus = true;
      } else if (c == '+') {
        dir.plus = true;
      } else if (c == ' ') {
        dir.space = true;
      } else if (c == '0') {
        dir.zero = true;
      } else if (c == '#') {
        dir.sharp = true;
      } else {
        break;
      }
    }
    const auto read_number = [&]() {
      int n = 0;
      bool any = false;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        // Capping after each digit keeps `n` from overflowing however many digits follow: 123456
        // becomes 100000.
        n = std::min(n * 10 + (f[i] - '0'), 100000);
        ++i;
        any = true;
      }
      return any ? n : -1;
    };
    dir.width = read_number();
    if (i < f.size() && f[i] == '.') {
      ++i;
      dir.precision = read_number();
      // A dot without digits means precision 0, so %.f of 2.7 prints "3".
      if (dir.precision < 0) dir.precision = 0;
    }
    if (i >= f.size()) {
      out += "%!(NOVERB)";
      break;
    }
    size_t size = 1;
    const char32_t verb = zestor::DecodeUtf8(f, i, size);
    i += size;
    // A literal percent sign uses no argument and drops its flags and width: "%5%" gives "%".
    if (verb == '%') {
      out += '%';
      continue;
    }
    // Must come before the cast to char, which couldn't hold such a verb. The argument stays for
    // the next directive.
    if (verb >= 0x80) {
      out += "%!";
      zestor::AppendUtf8(out, verb);
      out += "(BADVERB)";
      continue;
    }
    dir.verb = static_cast<char>(verb);
    if (next >= args.size()) {
      out += "%!";
      out += dir.verb;
      out += "(MISSING)";
      continue;
    }
    FormatOne(out, dir, args[next++]);
  }
  // Also reached after a NOVERB break: "100%" with the argument 5 gives "100%!(NOVERB)%!(EXTRA
  // int=5)".
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (size_t j = next; j < args.size(); ++j) {
      if (j > next) out += ", ";
      AppendKindName(out, args[j]);
      out += '=';
      AppendText(out, args[j]);
    }
    out += ')';
  }
}

}  // namespace logging
