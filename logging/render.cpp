/*
 * Renders an Arg as plain text or as JSON by switching on its kind, appending to the caller's
 * string. Both paths reach the contents of an owning Value through ViewOf and recurse into the
 * elements of lists and maps. Text rendering has no failure result, whereas JSON rendering passes
 * a false from a nested value straight up. The number helpers at the top build their digits by
 * hand so that the text form keeps its own rules for signs, prefixes and exponents.
 */
#include "logging/render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "logging/json_writer.h"
#include "logging/printf_format.h"
#include "logging/time_layout.h"

namespace logging {
namespace {

// The layout string is parsed once, on the first call. Keeping one object also keeps one layout
// id, which the per-thread cache in TimeLayout::Append needs in order to hit.
const TimeLayout& Rfc3339Nano() {
  static const TimeLayout layout(TimeLayout::kRFC3339Nano);
  return layout;
}

}  // namespace

void AppendUnsigned(std::string& out, uint64_t v, int base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Base 2 is the longest case, with 64 digits for a 64-bit value.
  char buf[65];
  int n = 0;
  // Digits come out lowest first and are then copied backwards: 6 in base 2 is stored as 0, 1, 1
  // and written as 110. Testing at the end of the loop makes zero give one digit.
  do {
    buf[n++] = digits[v % static_cast<uint64_t>(base)];
    v /= static_cast<uint64_t>(base);
  } while (v != 0);
  while (n > 0) out += buf[--n];
}

namespace {

void AppendBased(std::string& out, const Arg& a, std::string_view prefix, int base) {
  // The sign goes before the prefix, so -255 in base 16 becomes -0xff.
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
  // The scientific form puts one digit before the point, so its exponent is already that of d1:
  // 1234.5 gives 1.2345e+03, which is stored as digits 12345, count 5 and exp 3.
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, std::fabs(v), std::chars_format::scientific);
  std::string_view s(tmp, static_cast<size_t>(r.ptr - tmp));
  const size_t e = s.find('e');
  for (char c : s.substr(0, e)) {
    if (c != '.') d.buf[d.count++] = c;
  }
  int exp = 0;
  // std::from_chars does not accept a leading plus sign, so it is stepped over; a minus sign is
  // left for it to read.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  d.exp = exp;
  return d;
}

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
  // The sign bit is tested rather than v < 0 so that negative zero is written as -0.
  if (std::signbit(v)) out += '-';
  if (v == 0) {
    out += '0';
    return;
  }
  const Digits d = ShortestDigits(v);
  // The exponent decides the form: 100000 has exp 5 and stays plain, 1e6 has exp 6 and becomes
  // 1e+06, and 0.0001 with exp -4 is still plain.
  if (d.exp < -4 || d.exp >= 6) {
    out += d.buf[0];
    if (d.count > 1) {
      out += '.';
      out.append(d.buf + 1, static_cast<size_t>(d.count - 1));
    }
    out += 'e';
    out += d.exp < 0 ? '-' : '+';
    const int e = d.exp < 0 ? -d.exp : d.exp;
    // The exponent is written with at least two digits.
    if (e < 10) out += '0';
    AppendUnsigned(out, static_cast<uint64_t>(e), 10);
    return;
  }
  if (d.exp < 0) {
    out += "0.";
    // For 0.0001, exp is -4, so three zeros come before the digit 1.
    out.append(static_cast<size_t>(-d.exp - 1), '0');
    out.append(d.buf, static_cast<size_t>(d.count));
    return;
  }
  const int int_digits = d.exp + 1;
  // Trailing zeros are not among the stored digits and are supplied here: 100000 has the single
  // digit 1 but needs six integer digits.
  for (int i = 0; i < int_digits; ++i) out += i < d.count ? d.buf[i] : '0';
  if (d.count > int_digits) {
    out += '.';
    out.append(d.buf + int_digits, static_cast<size_t>(d.count - int_digits));
  }
}

// The result can refer into `v`, which must therefore outlive it.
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
      // Sign and magnitude are carried over separately, so a magnitude beyond the signed 64-bit
      // range is kept.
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
      // Lists and maps have to be taken before the ViewOf branch: ViewOf hands them back as
      // kValue, and the recursion would not end.
      if (v.kind() == ValueKind::kList) {
        out += '[';
        for (size_t i = 0; i < v.list().size(); ++i) {
          if (i > 0) out += ' ';
          AppendText(out, ViewOf(v.list()[i]));
        }
        out += ']';
      } else if (v.kind() == ValueKind::kMap) {
        out += "map[";
        // Members appear in the order that v.map() holds them; no sorting is done here.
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
      // A negative zero loses its sign here, so it is written as 0 and not -0. JSON has no based
      // literals, so the number itself is in decimal.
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
      // The text is built apart from `out` because it has to be quoted and escaped as a whole.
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
    // The bare kinds carry no elements in an Arg; a real list or map arrives as kValue below.
    case ValueKind::kMap:
      out += "null";
      return true;
    case ValueKind::kValue: {
      const Value& v = a.value();
      if (v.kind() == ValueKind::kList) {
        out += '[';
        for (size_t i = 0; i < v.list().size(); ++i) {
          if (i > 0) out += ',';
          // A failing element ends the whole rendering with the brackets still open, so the caller
          // has to discard what was appended.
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

}  // namespace logging
