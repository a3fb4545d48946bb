// Number: an immutable arbitrary-precision binary floating-point number
// (finite or infinite, never NaN) over MPFR. Copies share one immutable MPFR
// value, so a Number is cheap to copy and safe to read from any thread.
//
// Every number carries its own mantissa precision in bits: 64 for numbers made
// from integers, 53 for numbers made from doubles, 512 for parsed text.
// Arithmetic results are rounded to nearest, ties to even.
//
// Numbers have the exponent range of a binary float with a signed 32-bit
// exponent: a value is 0.m * 2^e with e in [INT32_MIN, INT32_MAX]. Larger
// magnitudes overflow to an infinity, smaller ones underflow to zero. MPFR keeps
// its exponent range per thread; every operation here sets it on the calling
// thread first (see UseExponentRange).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ovtypes {

class Number {
 public:
  // How a conversion's result relates to the exact value.
  enum class Accuracy { kBelow = -1, kExact = 0, kAbove = 1 };

  template <typename T>
  struct Converted {
    T value;
    Accuracy accuracy;
  };

  static constexpr unsigned kIntegerPrecision = 64;
  static constexpr unsigned kDoublePrecision = 53;
  static constexpr unsigned kParsePrecision = 512;
  // The exponent range (MPFR's convention: value = 0.m * 2^exponent).
  static constexpr long kMinExponent = INT32_MIN;
  static constexpr long kMaxExponent = INT32_MAX;
  // Texts with more significant digits than this are rounded from their first
  // kMaxParseDigits digits when those decide the rounding; otherwise Parse
  // fails (only texts crafted to lie next to a rounding boundary).
  static constexpr size_t kMaxParseDigits = size_t{1} << 20;

  // Positive zero at 64-bit precision.
  Number();

  static Number FromInt64(int64_t value);    // exact, 64-bit precision
  static Number FromUint64(uint64_t value);  // exact, 64-bit precision
  // Exact, 53-bit precision. Precondition: !isnan(value) (panics otherwise).
  static Number FromDouble(double value);
  static Number Infinity(bool negative);  // 64-bit precision

  // Parses decimal text at 512-bit precision, nearest-even: an optional sign,
  // digits with an optional fraction ("1", "1.", ".5", "1.5"), an optional
  // exponent introduced by e/E (power of ten) or p/P (power of two) with an
  // optional sign, or "Inf"/"inf" with an optional sign. The whole text must
  // be consumed; nothing else (blanks, hex, "nan", "_") is accepted.
  // Magnitudes beyond the exponent range give an infinity or zero of the
  // text's sign. Cost: one pass over the text plus rounding of at most
  // kMaxParseDigits digits (well under a second even when crafted).
  static zestor::Result<Number> Parse(std::string_view text);

  // An exact copy of an MPFR value (mpfr_srcptr) with its precision; a value
  // outside the exponent range overflows or underflows. Precondition: not NaN.
  static Number FromRaw(const void* mpfr_value);

  // Sets the calling thread's MPFR exponent range to the one numbers use. Cheap
  // when already set. Call it before handing raw() to MPFR directly.
  static void UseExponentRange();

  unsigned Precision() const;
  bool IsInf() const;
  bool IsZero() const;
  // True for values below zero, -Inf included; false for -0.
  bool IsNegative() const;
  bool SignBit() const;
  // True when finite with no fractional part.
  bool IsInteger() const;

  // Exact three-way comparison: -1, 0 or 1. -0 equals +0; infinities order
  // below and above every finite number and equal themselves.
  int Compare(const Number& other) const;
  bool operator==(const Number& other) const { return Compare(other) == 0; }

  // Conversions toward zero for integers (saturating at the type's range, with
  // the accuracy telling the direction), nearest-even for floats (infinities
  // kept, overflow to infinity reported as inexact).
  Converted<int64_t> ToInt64() const;
  Converted<uint64_t> ToUint64() const;
  Converted<double> ToDouble() const;
  Converted<float> ToFloat() const;

  // Plain decimal without exponent: a leading "-" when negative, then the
  // shortest digit sequence that reads back to this number at its own
  // precision, integer places beyond those digits written as zeros ("100",
  // "0.1", "18446744073709551616"). Infinities give "+Inf" / "-Inf"; negative
  // zero gives "-0". The text grows with the decimal exponent (1e400 has 401
  // characters); the search costs a few conversions at the number's precision.
  std::string ShortestDecimal() const;

  // The digits behind ShortestDecimal without the zeros that place them:
  // |value| = 0.digits * 10^exponent, digits without trailing zeros. Its size
  // is bounded by the precision, so comparing two numbers' shortest texts this
  // way stays cheap even for huge exponents. Zero gives digits "0" and
  // exponent 0; infinities give empty digits.
  struct DecimalDigits {
    bool negative = false;  // the sign bit
    std::string digits;
    long exponent = 0;
    bool operator==(const DecimalDigits&) const = default;
  };
  DecimalDigits ShortestDecimalDigits() const;

  // "%.10g" style: at most 10 significant digits, no trailing zeros, exponent
  // form (sign and at least two digits) when the decimal exponent is below -4
  // or at least 10. Infinities give "+Inf" / "-Inf".
  std::string GeneralText() const;

  // Same number with another precision (rounded nearest-even).
  // Precondition: 1 <= precision <= MPFR's maximum (panics otherwise).
  Number WithPrecision(unsigned precision) const;

  // The underlying MPFR value, read-only (mpfr_srcptr). For code that needs an
  // operation this class does not offer.
  const void* raw() const;

 private:
  friend class NumberBuilder;
  struct Impl;
  explicit Number(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

}  // namespace ovtypes
