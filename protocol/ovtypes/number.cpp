#include "protocol/ovtypes/number.h"

#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "common/text.h"

namespace ovtypes {

static_assert(sizeof(long) == 8, "int64 conversions go through MPFR's long");

struct Number::Impl {
  explicit Impl(mpfr_prec_t precision) { mpfr_init2(value, precision); }
  ~Impl() { mpfr_clear(value); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  mpfr_t value;
};

// Fills a fresh MPFR value, then freezes it into a Number.
class NumberBuilder {
 public:
  explicit NumberBuilder(mpfr_prec_t precision)
      : impl_(std::make_shared<Number::Impl>(precision)) {}
  mpfr_ptr value() { return impl_->value; }
  Number Build() && { return Number(std::move(impl_)); }

 private:
  std::shared_ptr<Number::Impl> impl_;
};

namespace {

// Exponent range used while a text is read, before the result is brought into
// the numbers' range: wide enough that no intermediate value can overflow.
class WideExponentRange {
 public:
  WideExponentRange() {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
  ~WideExponentRange() { Number::UseExponentRange(); }
  WideExponentRange(const WideExponentRange&) = delete;
  WideExponentRange& operator=(const WideExponentRange&) = delete;
};

// A held MPFR string, freed with mpfr_free_str.
struct MpfrString {
  explicit MpfrString(char* s) : text(s) {}
  ~MpfrString() { mpfr_free_str(text); }
  MpfrString(const MpfrString&) = delete;
  MpfrString& operator=(const MpfrString&) = delete;
  char* text;
};

using DecimalDigits = Number::DecimalDigits;

DecimalDigits GetDigits(mpfr_srcptr x, size_t count, mpfr_rnd_t rounding) {
  mpfr_exp_t exponent = 0;
  MpfrString s(mpfr_get_str(nullptr, &exponent, 10, count, x, rounding));
  DecimalDigits d;
  d.negative = s.text[0] == '-';
  d.digits = d.negative ? s.text + 1 : s.text;
  d.exponent = exponent;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Whether "0.<digits>e<exponent>" with d's sign reads back to x at x's
// precision.
bool ReadsBackTo(const DecimalDigits& d, mpfr_srcptr x) {
  std::string text = d.negative ? "-0." : "0.";
  text += d.digits;
  text += 'e';
  text += std::to_string(d.exponent);
  mpfr_t back;
  mpfr_init2(back, mpfr_get_prec(x));
  mpfr_strtofr(back, text.c_str(), nullptr, 10, MPFR_RNDN);
  bool same = mpfr_equal_p(back, x) != 0;
  mpfr_clear(back);
  return same;
}

// The nearest `count`-digit decimal that reads back to x, if one exists. When
// the nearest one does not, the nearest on the other side of x still may
// (the set of reals that round to x is not symmetric around a power of two).
std::optional<DecimalDigits> RoundTripDigits(mpfr_srcptr x, size_t count) {
  DecimalDigits nearest = GetDigits(x, count, MPFR_RNDN);
  if (ReadsBackTo(nearest, x)) return nearest;
  DecimalDigits toward_zero = GetDigits(x, count, MPFR_RNDZ);
  bool nearest_is_toward_zero = toward_zero == nearest;
  DecimalDigits other = nearest_is_toward_zero ? GetDigits(x, count, MPFR_RNDA) : toward_zero;
  if (ReadsBackTo(other, x)) return other;
  return std::nullopt;
}

// Plain notation of 0.digits * 10^exponent.
std::string PlainDecimal(const DecimalDigits& d) {
  std::string out = d.negative ? "-" : "";
  long n = static_cast<long>(d.digits.size());
  if (d.exponent <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exponent), '0');
    out += d.digits;
  } else if (d.exponent < n) {
    out.append(d.digits, 0, static_cast<size_t>(d.exponent));
    out += '.';
    out.append(d.digits, static_cast<size_t>(d.exponent), std::string::npos);
  } else {
    out += d.digits;
    out.append(static_cast<size_t>(d.exponent - n), '0');
  }
  return out;
}

Number::Accuracy AccuracyOf(int exact_minus_result) {
  if (exact_minus_result > 0) return Number::Accuracy::kBelow;
  if (exact_minus_result < 0) return Number::Accuracy::kAbove;
  return Number::Accuracy::kExact;
}

// --- Parsing ---------------------------------------------------------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The pieces of a text that follows the grammar.
struct NumberSyntax {
  bool negative = false;
  bool infinity = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  char exponent_kind = 0;  // 0, 'e' (power of ten) or 'p' (power of two)
  int64_t exponent = 0;    // saturated at +-kExponentCap
};

// Exponents beyond this are over- or underflow whatever the digits are, since
// no text holds this many digits.
constexpr int64_t kExponentCap = int64_t{1} << 53;

std::string UnexpectedAt(std::string_view text, size_t pos) {
  return zestor::Format("unexpected %s at offset %zu", zestor::Quote(text.substr(pos, 1)).c_str(),
                        pos);
}

zestor::Result<NumberSyntax> ScanNumber(std::string_view text) {
  NumberSyntax syntax;
  if (text.empty()) return zestor::Error::New("empty text");
  size_t pos = 0;
  if (text[pos] == '+' || text[pos] == '-') {
    syntax.negative = text[pos] == '-';
    ++pos;
  }
  std::string_view rest = text.substr(pos);
  if (rest == "Inf" || rest == "inf") {
    syntax.infinity = true;
    return syntax;
  }
  size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  syntax.integer_digits = text.substr(start, pos - start);
  if (pos < text.size() && text[pos] == '.') {
    start = ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    syntax.fraction_digits = text.substr(start, pos - start);
  }
  if (syntax.integer_digits.empty() && syntax.fraction_digits.empty()) {
    if (pos < text.size()) return zestor::Error::New(UnexpectedAt(text, pos));
    return zestor::Error::New("no digits");
  }
  if (pos < text.size() &&
      (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'p' || text[pos] == 'P')) {
    syntax.exponent_kind = (text[pos] == 'e' || text[pos] == 'E') ? 'e' : 'p';
    ++pos;
    bool exponent_negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      exponent_negative = text[pos] == '-';
      ++pos;
    }
    start = pos;
    int64_t magnitude = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
      if (magnitude < kExponentCap) magnitude = magnitude * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos == start) {
      if (pos < text.size()) return zestor::Error::New(UnexpectedAt(text, pos));
      return zestor::Error::New("no digits in exponent");
    }
    if (magnitude > kExponentCap) magnitude = kExponentCap;
    syntax.exponent = exponent_negative ? -magnitude : magnitude;
  }
  if (pos < text.size()) return zestor::Error::New(UnexpectedAt(text, pos));
  return syntax;
}

// The integer and fraction digits read as one sequence, without the point.
class DigitSequence {
 public:
  DigitSequence(std::string_view integer, std::string_view fraction)
      : integer_(integer), fraction_(fraction) {}
  size_t size() const { return integer_.size() + fraction_.size(); }
  char operator[](size_t i) const {
    return i < integer_.size() ? integer_[i] : fraction_[i - integer_.size()];
  }
  size_t integer_size() const { return integer_.size(); }

 private:
  std::string_view integer_;
  std::string_view fraction_;
};

// Rounds the decimal integer `digits` * 10^power10 to `result`'s precision,
// nearest-even, in the current exponent range. Returns the ternary value.
int RoundDecimal(mpfr_ptr result, const std::string& digits, int64_t power10) {
  std::string text = digits;
  text += 'e';
  text += std::to_string(power10);
  return mpfr_strtofr(result, text.c_str(), nullptr, 10, MPFR_RNDN);
}

// Adds one unit in the last place to a decimal digit string.
std::string IncrementDigits(std::string digits) {
  size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
  return digits;
}

// Rounds the magnitude 0.<significant digits> * 10^decimal_point to `result`.
// With more than kMaxParseDigits digits, the text lies strictly between its
// truncation T and T + one unit of the last kept digit; when both round to the
// same number so does the text, by monotonicity of rounding. Returns the
// ternary value, or an error when the kept digits cannot decide the rounding.
zestor::Result<int> RoundSignificand(mpfr_ptr result, const DigitSequence& sequence, size_t first,
                                     size_t count, int64_t decimal_point) {
  size_t kept = std::min(count, Number::kMaxParseDigits);
  std::string digits;
  digits.reserve(kept + 1);
  for (size_t i = 0; i < kept; ++i) digits += sequence[first + i];
  int64_t power10 = decimal_point - static_cast<int64_t>(kept);
  int ternary = RoundDecimal(result, digits, power10);
  if (kept == count) return ternary;

  mpfr_t upper;
  mpfr_init2(upper, mpfr_get_prec(result));
  int upper_ternary = RoundDecimal(upper, IncrementDigits(std::move(digits)), power10);
  bool same = mpfr_equal_p(result, upper) != 0;
  mpfr_clear(upper);
  if (!same) {
    return zestor::Error::New(
        zestor::Format("more than %zu significant digits and too close to a rounding boundary "
                       "to round",
                       Number::kMaxParseDigits));
  }
  // result <= T < text: rounded down; result >= T + unit > text: rounded up.
  if (ternary <= 0) return -1;
  if (upper_ternary >= 0) return 1;
  return 0;  // the result agrees with the text to every kept digit
}

Number SignedZero(bool negative, mpfr_prec_t precision) {
  NumberBuilder b(precision);
  mpfr_set_zero(b.value(), negative ? -1 : 1);
  return std::move(b).Build();
}

Number SignedInfinity(bool negative, mpfr_prec_t precision) {
  NumberBuilder b(precision);
  mpfr_set_inf(b.value(), negative ? -1 : 1);
  return std::move(b).Build();
}

// log10(2^kMaxExponent) is about 646456992.9: beyond these decimal exponents
// the outcome is known without computing.
constexpr int64_t kDecimalOverflow = 646457000;
constexpr double kLog2Of10 = 3.321928094887362;

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

}  // namespace

// --- Construction ----------------------------------------------------------

void Number::UseExponentRange() {
  if (mpfr_get_emin() != kMinExponent) mpfr_set_emin(kMinExponent);
  if (mpfr_get_emax() != kMaxExponent) mpfr_set_emax(kMaxExponent);
}

Number::Number() {
  static const Number zero = SignedZero(false, kIntegerPrecision);
  impl_ = zero.impl_;
}

Number Number::FromInt64(int64_t value) {
  UseExponentRange();
  NumberBuilder b(kIntegerPrecision);
  mpfr_set_si(b.value(), static_cast<long>(value), MPFR_RNDN);
  return std::move(b).Build();
}

Number Number::FromUint64(uint64_t value) {
  UseExponentRange();
  NumberBuilder b(kIntegerPrecision);
  mpfr_set_ui(b.value(), static_cast<unsigned long>(value), MPFR_RNDN);
  return std::move(b).Build();
}

Number Number::FromDouble(double value) {
  if (std::isnan(value)) zestor::Panic("Number::FromDouble: NaN has no number representation");
  UseExponentRange();
  NumberBuilder b(kDoublePrecision);
  mpfr_set_d(b.value(), value, MPFR_RNDN);
  return std::move(b).Build();
}

Number Number::Infinity(bool negative) { return SignedInfinity(negative, kIntegerPrecision); }

Number Number::FromRaw(const void* mpfr_value) {
  auto source = static_cast<mpfr_srcptr>(mpfr_value);
  if (mpfr_nan_p(source)) zestor::Panic("Number::FromRaw: NaN has no number representation");
  NumberBuilder b(mpfr_get_prec(source));
  {
    WideExponentRange wide;
    mpfr_set(b.value(), source, MPFR_RNDN);
  }
  mpfr_check_range(b.value(), 0, MPFR_RNDN);
  return std::move(b).Build();
}

zestor::Result<Number> Number::Parse(std::string_view text) {
  ZESTOR_ASSIGN_OR_RETURN(NumberSyntax syntax, ScanNumber(text));
  UseExponentRange();
  if (syntax.infinity) return SignedInfinity(syntax.negative, kParsePrecision);

  DigitSequence sequence(syntax.integer_digits, syntax.fraction_digits);
  size_t first = 0;
  while (first < sequence.size() && sequence[first] == '0') ++first;
  if (first == sequence.size()) return SignedZero(syntax.negative, kParsePrecision);
  size_t last = sequence.size() - 1;
  while (sequence[last] == '0') --last;
  size_t count = last - first + 1;

  // The magnitude is 0.<digits first..last> * 10^decimal_point [* 2^exponent].
  int64_t decimal_point =
      static_cast<int64_t>(sequence.integer_size()) - static_cast<int64_t>(first);
  int64_t power2 = 0;
  if (syntax.exponent_kind == 'e') {
    decimal_point = SaturatingAdd(decimal_point, syntax.exponent);
    if (decimal_point > kDecimalOverflow) {
      return SignedInfinity(syntax.negative, kParsePrecision);
    }
    if (decimal_point < -kDecimalOverflow) {
      return SignedZero(syntax.negative, kParsePrecision);
    }
  } else if (syntax.exponent_kind == 'p') {
    power2 = syntax.exponent;
    // The digits' binary exponent lies within a few units of
    // decimal_point * log2(10).
    double binary = static_cast<double>(decimal_point) * kLog2Of10 + static_cast<double>(power2);
    if (binary > static_cast<double>(kMaxExponent) + 16) {
      return SignedInfinity(syntax.negative, kParsePrecision);
    }
    if (binary < static_cast<double>(kMinExponent) - 16) {
      return SignedZero(syntax.negative, kParsePrecision);
    }
  }

  NumberBuilder b(kParsePrecision);
  int ternary = 0;
  {
    WideExponentRange wide;
    ZESTOR_ASSIGN_OR_RETURN(ternary,
                            RoundSignificand(b.value(), sequence, first, count, decimal_point));
    if (power2 != 0) mpfr_mul_2si(b.value(), b.value(), static_cast<long>(power2), MPFR_RNDN);
    if (syntax.negative) {
      mpfr_neg(b.value(), b.value(), MPFR_RNDN);
      ternary = -ternary;
    }
  }
  mpfr_check_range(b.value(), ternary, MPFR_RNDN);
  return std::move(b).Build();
}

// --- Queries ---------------------------------------------------------------

unsigned Number::Precision() const { return static_cast<unsigned>(mpfr_get_prec(impl_->value)); }
bool Number::IsInf() const { return mpfr_inf_p(impl_->value) != 0; }
bool Number::IsZero() const { return mpfr_zero_p(impl_->value) != 0; }
bool Number::IsNegative() const { return mpfr_sgn(impl_->value) < 0; }
bool Number::SignBit() const { return mpfr_signbit(impl_->value) != 0; }

bool Number::IsInteger() const {
  UseExponentRange();
  return mpfr_integer_p(impl_->value) != 0;
}

int Number::Compare(const Number& other) const {
  UseExponentRange();
  int c = mpfr_cmp(impl_->value, other.impl_->value);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const void* Number::raw() const { return impl_->value; }

// --- Conversions -----------------------------------------------------------

Number::Converted<int64_t> Number::ToInt64() const {
  UseExponentRange();
  mpfr_srcptr x = impl_->value;
  if (!mpfr_fits_slong_p(x, MPFR_RNDZ)) {
    if (mpfr_sgn(x) > 0) return {std::numeric_limits<int64_t>::max(), Accuracy::kBelow};
    return {std::numeric_limits<int64_t>::min(), Accuracy::kAbove};
  }
  long v = mpfr_get_si(x, MPFR_RNDZ);
  return {static_cast<int64_t>(v), AccuracyOf(mpfr_cmp_si(x, v))};
}

Number::Converted<uint64_t> Number::ToUint64() const {
  UseExponentRange();
  mpfr_srcptr x = impl_->value;
  if (!mpfr_fits_ulong_p(x, MPFR_RNDZ)) {
    if (mpfr_sgn(x) > 0) return {std::numeric_limits<uint64_t>::max(), Accuracy::kBelow};
    return {0, Accuracy::kAbove};
  }
  unsigned long v = mpfr_get_ui(x, MPFR_RNDZ);
  return {static_cast<uint64_t>(v), AccuracyOf(mpfr_cmp_ui(x, v))};
}

Number::Converted<double> Number::ToDouble() const {
  UseExponentRange();
  double d = mpfr_get_d(impl_->value, MPFR_RNDN);
  return {d, AccuracyOf(mpfr_cmp_d(impl_->value, d))};
}

Number::Converted<float> Number::ToFloat() const {
  UseExponentRange();
  float f = mpfr_get_flt(impl_->value, MPFR_RNDN);
  return {f, AccuracyOf(mpfr_cmp_d(impl_->value, static_cast<double>(f)))};
}

Number Number::WithPrecision(unsigned precision) const {
  if (precision < MPFR_PREC_MIN || precision > MPFR_PREC_MAX) {
    zestor::Panic(zestor::Format("Number::WithPrecision: invalid precision %u", precision));
  }
  UseExponentRange();
  NumberBuilder b(precision);
  int ternary = mpfr_set(b.value(), impl_->value, MPFR_RNDN);
  mpfr_check_range(b.value(), ternary, MPFR_RNDN);
  return std::move(b).Build();
}

// --- Text forms ------------------------------------------------------------

Number::DecimalDigits Number::ShortestDecimalDigits() const {
  UseExponentRange();
  mpfr_srcptr x = impl_->value;
  DecimalDigits special;
  special.negative = mpfr_signbit(x) != 0;
  if (mpfr_inf_p(x)) return special;
  if (mpfr_zero_p(x)) {
    special.digits = "0";
    return special;
  }

  // Whether some n-digit decimal reads back to x only gets truer as n grows;
  // at mpfr_get_str_ndigits digits it always holds. Search the least n.
  size_t low = 1;
  size_t high = mpfr_get_str_ndigits(10, mpfr_get_prec(x));
  std::optional<DecimalDigits> best;
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (auto found = RoundTripDigits(x, mid)) {
      best = std::move(found);
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  if (!best) best = RoundTripDigits(x, high);
  if (!best) zestor::Panic("Number::ShortestDecimalDigits: no digits read back");
  return *std::move(best);
}

std::string Number::ShortestDecimal() const {
  DecimalDigits d = ShortestDecimalDigits();
  if (d.digits.empty()) return d.negative ? "-Inf" : "+Inf";
  if (d.digits == "0") return d.negative ? "-0" : "0";
  return PlainDecimal(d);
}

std::string Number::GeneralText() const {
  constexpr size_t kSignificantDigits = 10;
  UseExponentRange();
  mpfr_srcptr x = impl_->value;
  bool negative = mpfr_signbit(x) != 0;
  if (mpfr_inf_p(x)) return negative ? "-Inf" : "+Inf";
  if (mpfr_zero_p(x)) return negative ? "-0" : "0";

  DecimalDigits d = GetDigits(x, kSignificantDigits, MPFR_RNDN);
  long decimal_exponent = d.exponent - 1;  // of the first digit
  if (decimal_exponent < -4 || decimal_exponent >= static_cast<long>(kSignificantDigits)) {
    std::string out = negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += '.';
      out.append(d.digits, 1, std::string::npos);
    }
    out +=
        zestor::Format("e%c%02ld", decimal_exponent < 0 ? '-' : '+', std::labs(decimal_exponent));
    return out;
  }
  return PlainDecimal(d);
}

}  // namespace ovtypes
