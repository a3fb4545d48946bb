#include "logging/render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "logging/json_writer.h"
#include "logging/time_layout.h"

namespace logging {
namespace {

const TimeLayout& Rfc3339Nano() {
  static const TimeLayout layout(TimeLayout::kRFC3339Nano);
  return layout;
}

void AppendUnsigned(std::string& out, uint64_t v, int base, bool upper = false) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[65];
  int n = 0;
  do {
    buf[n++] = digits[v % static_cast<uint64_t>(base)];
    v /= static_cast<uint64_t>(base);
  } while (v != 0);
  while (n > 0) out += buf[--n];
}

void AppendBased(std::string& out, const Arg& a, std::string_view prefix, int base) {
  if (a.negative()) out += '-';
  out += prefix;
  AppendUnsigned(out, a.uint_value(), base);
}

// Shortest round-trip digits of |v| and its decimal exponent: v = 0.d1d2... *
// 10^(exp+1), i.e. d1 is the digit for 10^exp.
struct Digits {
  char buf[32];
  int count = 0;
  int exp = 0;
};
Digits ShortestDigits(double v) {
  Digits d;
  char tmp[64];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, std::fabs(v), std::chars_format::scientific);
  std::string_view s(tmp, static_cast<size_t>(r.ptr - tmp));
  const size_t e = s.find('e');
  for (char c : s.substr(0, e)) {
    if (c != '.') d.buf[d.count++] = c;
  }
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  d.exp = exp;
  return d;
}

void AppendKindName(std::string& out, const Arg& a);

}  // namespace

void AppendShortestFloat(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "+Inf" : "-Inf";
    return;
  }
  if (std::signbit(v)) out += '-';
  if (v == 0) {
    out += '0';
    return;
  }
  const Digits d = ShortestDigits(v);
  if (d.exp < -4 || d.exp >= 6) {
    out += d.buf[0];
    if (d.count > 1) {
      out += '.';
      out.append(d.buf + 1, static_cast<size_t>(d.count - 1));
    }
    out += 'e';
    out += d.exp < 0 ? '-' : '+';
    const int e = d.exp < 0 ? -d.exp : d.exp;
    if (e < 10) out += '0';
    AppendUnsigned(out, static_cast<uint64_t>(e), 10);
    return;
  }
  if (d.exp < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exp - 1), '0');
    out.append(d.buf, static_cast<size_t>(d.count));
    return;
  }
  const int int_digits = d.exp + 1;
  for (int i = 0; i < int_digits; ++i) out += i < d.count ? d.buf[i] : '0';
  if (d.count > int_digits) {
    out += '.';
    out.append(d.buf + int_digits, static_cast<size_t>(d.count - int_digits));
  }
}

Arg ViewOf(const Value& v) {
  switch (v.kind()) {
    case ValueKind::kNull:
      return Arg();
    case ValueKind::kText:
      return Arg(std::string_view(v.text()));
    case ValueKind::kInt:
      return Arg(v.int_value());
    case ValueKind::kUint:
      return Arg(v.uint_value());
    case ValueKind::kFloat:
      return Arg(v.float_value());
    case ValueKind::kBool:
      return Arg(v.bool_value());
    case ValueKind::kError:
      return Arg(v.error());
    case ValueKind::kTime:
      return Arg(v.time());
    case ValueKind::kHex:
    case ValueKind::kOctal:
    case ValueKind::kBinary: {
      Hex h(0);
      h.negative = v.negative();
      h.magnitude = v.uint_value();
      if (v.kind() == ValueKind::kHex) return Arg(h);
      if (v.kind() == ValueKind::kOctal)
        return Arg(static_cast<const Octal&>(static_cast<const Hex&>(h)));
      return Arg(static_cast<const Binary&>(static_cast<const Hex&>(h)));
    }
    case ValueKind::kQuote:
      return Arg(Quote(v.text()));
    case ValueKind::kStacktrace:
      return Arg(CapturedStacktrace(v.text()));
    default:
      return Arg(v);
  }
}

void AppendText(std::string& out, const Arg& a) {
  switch (a.kind()) {
    case ValueKind::kNull:
      out += "<nil>";
      return;
    case ValueKind::kText:
    case ValueKind::kStacktrace:
      out += a.text();
      return;
    case ValueKind::kInt:
      AppendJSONInt(out, a.int_value());
      return;
    case ValueKind::kUint:
      AppendJSONUint(out, a.uint_value());
      return;
    case ValueKind::kFloat:
      AppendShortestFloat(out, a.float_value());
      return;
    case ValueKind::kBool:
      out += a.bool_value() ? "true" : "false";
      return;
    case ValueKind::kError:
      if (a.error()) {
        out += a.error().Message();
      } else {
        out += "<nil>";
      }
      return;
    case ValueKind::kTime:
      Rfc3339Nano().Append(out, a.time());
      return;
    case ValueKind::kHex:
      AppendBased(out, a, "0x", 16);
      return;
    case ValueKind::kOctal:
      AppendBased(out, a, "0", 8);
      return;
    case ValueKind::kBinary:
      AppendBased(out, a, "0b", 2);
      return;
    case ValueKind::kQuote:
      out += zestor::Quote(a.text());
      return;
    case ValueKind::kFormat:
      AppendFormatted(out, a.format().format, {a.format().args, a.format().count});
      return;
    case ValueKind::kList:
    case ValueKind::kMap:
      return;  // only an owning Value holds these
    case ValueKind::kValue: {
      const Value& v = a.value();
      if (v.kind() == ValueKind::kList) {
        out += '[';
        for (size_t i = 0; i < v.list().size(); ++i) {
          if (i > 0) out += ' ';
          AppendText(out, ViewOf(v.list()[i]));
        }
        out += ']';
      } else if (v.kind() == ValueKind::kMap) {
        out += "map[";
        for (size_t i = 0; i < v.map().size(); ++i) {
          if (i > 0) out += ' ';
          out += v.map()[i].key;
          out += ':';
          AppendText(out, ViewOf(v.map()[i].value));
        }
        out += ']';
      } else {
        AppendText(out, ViewOf(v));
      }
      return;
    }
  }
}

std::string ToText(const Arg& arg) {
  std::string out;
  AppendText(out, arg);
  return out;
}

bool AppendJSONValue(std::string& out, const Arg& a, zestor::HtmlEscaping html) {
  switch (a.kind()) {
    case ValueKind::kNull:
      out += "null";
      return true;
    case ValueKind::kText:
    case ValueKind::kQuote:
    case ValueKind::kStacktrace:
      zestor::AppendJSONString(out, a.text(), html);
      return true;
    case ValueKind::kInt:
      AppendJSONInt(out, a.int_value());
      return true;
    case ValueKind::kUint:
      AppendJSONUint(out, a.uint_value());
      return true;
    case ValueKind::kHex:
    case ValueKind::kOctal:
    case ValueKind::kBinary:
      if (a.negative() && a.uint_value() != 0) out += '-';
      AppendJSONUint(out, a.uint_value());
      return true;
    case ValueKind::kFloat:
      return AppendJSONFloat(out, a.float_value());
    case ValueKind::kBool:
      out += a.bool_value() ? "true" : "false";
      return true;
    case ValueKind::kError:
      if (a.error()) {
        zestor::AppendJSONString(out, a.error().Message(), html);
      } else {
        out += "null";
      }
      return true;
    case ValueKind::kTime: {
      std::string text;
      Rfc3339Nano().Append(text, a.time());
      zestor::AppendJSONString(out, text, html);
      return true;
    }
    case ValueKind::kFormat: {
      std::string text;
      AppendText(text, a);
      zestor::AppendJSONString(out, text, html);
      return true;
    }
    case ValueKind::kList:
    case ValueKind::kMap:
      out += "null";
      return true;
    case ValueKind::kValue: {
      const Value& v = a.value();
      if (v.kind() == ValueKind::kList) {
        out += '[';
        for (size_t i = 0; i < v.list().size(); ++i) {
          if (i > 0) out += ',';
          if (!AppendJSONValue(out, ViewOf(v.list()[i]), html)) return false;
        }
        out += ']';
        return true;
      }
      if (v.kind() == ValueKind::kMap) {
        out += '{';
        for (size_t i = 0; i < v.map().size(); ++i) {
          if (i > 0) out += ',';
          zestor::AppendJSONString(out, v.map()[i].key, html);
          out += ':';
          if (!AppendJSONValue(out, ViewOf(v.map()[i].value), html)) return false;
        }
        out += '}';
        return true;
      }
      return AppendJSONValue(out, ViewOf(v), html);
    }
  }
  return true;
}

// ---- printf-style formatting ----------------------------------------------

namespace {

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

struct Directive {
  bool minus = false, plus = false, space = false, zero = false, sharp = false;
  int width = -1;
  int precision = -1;
  char verb = 'v';
};

void Pad(std::string& out, std::string_view body, const Directive& dir, bool numeric) {
  const int len = static_cast<int>(body.size());
  if (dir.width <= len) {
    out += body;
    return;
  }
  const size_t fill = static_cast<size_t>(dir.width - len);
  if (dir.minus) {
    out += body;
    out.append(fill, ' ');
  } else if (dir.zero && numeric) {
    size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    out += body.substr(0, sign);
    out.append(fill, '0');
    out += body.substr(sign);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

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
  if (dir.precision >= 0 && static_cast<int>(digits.size()) < dir.precision) {
    body.append(static_cast<size_t>(dir.precision) - digits.size(), '0');
  }
  if (dir.precision == 0 && magnitude == 0) digits.clear();
  body += digits;
  Directive pad = dir;
  if (dir.precision >= 0) pad.zero = false;
  Pad(out, body, pad, true);
}

void FormatFloat(std::string& out, double v, const Directive& dir) {
  std::string body;
  if (!std::signbit(v) || std::isnan(v)) {
    if (dir.plus) {
      body += '+';
    } else if (dir.space) {
      body += ' ';
    }
  }
  const char verb = dir.verb == 'v' ? 'g' : dir.verb;
  if ((verb == 'g' || verb == 'G') && dir.precision < 0) {
    AppendShortestFloat(body, v);
    if (body.size() > 1 && body[0] == '+' && body[1] == '+') body.erase(0, 1);
  } else if (!std::isfinite(v)) {
    AppendShortestFloat(body, v);
  } else {
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%%s.%d%c", dir.sharp ? "#" : "",
                  dir.precision < 0 ? 6 : dir.precision, verb == 'F' ? 'f' : verb);
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, fmt, v);
    if (n > 0) body.append(buf, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buf) - 1)));
  }
  Pad(out, body, dir, std::isfinite(v));
}

void FormatOne(std::string& out, const Directive& dir, const Arg& raw) {
  const Arg a = Scalar(raw);
  const ValueKind k = a.kind();
  const bool is_int = k == ValueKind::kInt || k == ValueKind::kUint || k == ValueKind::kHex ||
                      k == ValueKind::kOctal || k == ValueKind::kBinary;
  const bool negative =
      (k == ValueKind::kInt && a.int_value() < 0) ||
      ((k == ValueKind::kHex || k == ValueKind::kOctal || k == ValueKind::kBinary) && a.negative());
  const uint64_t magnitude = k == ValueKind::kInt ? Hex(a.int_value()).magnitude : a.uint_value();
  switch (dir.verb) {
    case 'v':
    case 's': {
      if (k == ValueKind::kFloat && dir.verb == 'v') {
        FormatFloat(out, a.float_value(), dir);
        return;
      }
      if (dir.verb == 's' && (is_int || k == ValueKind::kFloat || k == ValueKind::kBool)) {
        BadVerb(out, dir.verb, a);
        return;
      }
      std::string body;
      AppendText(body, raw);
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
      if (dir.precision < 0) dir.precision = 0;
    }
    if (i >= f.size()) {
      out += "%!(NOVERB)";
      break;
    }
    size_t size = 1;
    const char32_t verb = zestor::DecodeUtf8(f, i, size);
    i += size;
    if (verb == '%') {
      out += '%';
      continue;
    }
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
