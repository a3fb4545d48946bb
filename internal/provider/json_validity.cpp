#include "internal/provider/json_validity.h"

#include <cstdint>
#include <vector>

namespace provider {
namespace {

// 2^1024 - 2^970: halfway between the largest finite float64 and 2^1024. A
// number with this magnitude or more rounds to infinity.
constexpr std::string_view kFloat64OverflowThreshold =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775"
    "8"
    "7207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817"
    "7"
    "1153176447573027006985557136695962284291481986083493647529271907416844436551070434271155969950"
    "8"
    "093042880177904174497792";
static_assert(kFloat64OverflowThreshold.size() == 309);

// Exponents beyond this magnitude are clamped: any number reaching the clamp
// is either zero or far outside the float64 range either way.
constexpr std::int64_t kExponentClamp = std::int64_t{1} << 50;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class Validator {
 public:
  explicit Validator(std::string_view text) : text_(text) {}

  bool Run() {
    SkipWhitespace();
    if (AtEnd()) return false;
    if (Peek() == 'n') {
      if (!ReadLiteral("null")) return false;
      SkipWhitespace();
      return AtEnd();
    }
    if (Peek() != '{') return false;
    return ReadDocument();
  }

 private:
  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return text_[pos_]; }

  void SkipWhitespace() {
    while (!AtEnd()) {
      const char c = Peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  bool Consume(char c) {
    if (AtEnd() || Peek() != c) return false;
    ++pos_;
    return true;
  }

  bool ReadLiteral(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Reads the value at pos_ and everything nested in it, keeping the open
  // containers on an explicit stack.
  bool ReadDocument() {
    for (;;) {
      // A value is expected here.
      SkipWhitespace();
      if (AtEnd()) return false;
      const char c = Peek();
      bool value_done = true;
      if (c == '{' || c == '[') {
        if (open_.size() == kMaxJSONNesting) return false;
        open_.push_back(c);
        ++pos_;
        SkipWhitespace();
        const char close = c == '{' ? '}' : ']';
        if (Consume(close)) {
          open_.pop_back();
        } else {
          if (c == '{' && !ReadKey()) return false;
          value_done = false;
        }
      } else if (!ReadScalar()) {
        return false;
      }
      if (value_done) {
        // Close containers until one expects another member.
        for (;;) {
          SkipWhitespace();
          if (open_.empty()) return AtEnd();
          if (AtEnd()) return false;
          const bool in_object = open_.back() == '{';
          if (Consume(',')) {
            if (in_object && !ReadKey()) return false;
            break;
          }
          if (!Consume(in_object ? '}' : ']')) return false;
          open_.pop_back();
        }
      }
    }
  }

  // A member's key and its colon, with the whitespace around them.
  bool ReadKey() {
    SkipWhitespace();
    if (!ReadString()) return false;
    SkipWhitespace();
    return Consume(':');
  }

  bool ReadScalar() {
    switch (Peek()) {
      case '"':
        return ReadString();
      case 't':
        return ReadLiteral("true");
      case 'f':
        return ReadLiteral("false");
      case 'n':
        return ReadLiteral("null");
      default:
        return ReadNumber();
    }
  }

  // Bytes of 0x80 and above pass unchecked: invalid UTF-8 is accepted.
  bool ReadString() {
    if (!Consume('"')) return false;
    while (!AtEnd()) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (AtEnd()) return false;
      switch (text_[pos_++]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u':
          for (int i = 0; i < 4; ++i) {
            if (AtEnd() || !IsHexDigit(Peek())) return false;
            ++pos_;
          }
          break;
        default:
          return false;
      }
    }
    return false;
  }

  size_t ReadDigits() {
    const size_t start = pos_;
    while (!AtEnd() && IsDigit(Peek())) ++pos_;
    return pos_ - start;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?, within float64 range.
  bool ReadNumber() {
    Consume('-');  // the float64 range is symmetric
    const size_t int_start = pos_;
    if (AtEnd() || !IsDigit(Peek())) return false;
    if (Peek() == '0') {
      ++pos_;
    } else {
      ReadDigits();
    }
    const std::string_view int_digits = text_.substr(int_start, pos_ - int_start);
    std::string_view frac_digits;
    if (Consume('.')) {
      const size_t frac_start = pos_;
      if (ReadDigits() == 0) return false;
      frac_digits = text_.substr(frac_start, pos_ - frac_start);
    }
    std::int64_t exponent = 0;
    if (Consume('e') || Consume('E')) {
      bool exponent_negative = false;
      if (Consume('-')) {
        exponent_negative = true;
      } else {
        Consume('+');
      }
      if (AtEnd() || !IsDigit(Peek())) return false;
      while (!AtEnd() && IsDigit(Peek())) {
        if (exponent < kExponentClamp) exponent = exponent * 10 + (Peek() - '0');
        ++pos_;
      }
      if (exponent_negative) exponent = -exponent;
    }
    return FitsFloat64(int_digits, frac_digits, exponent);
  }

  // Whether int.frac * 10^exponent rounds to a finite float64. Underflow to
  // zero is fine.
  static bool FitsFloat64(std::string_view int_digits, std::string_view frac_digits,
                          std::int64_t exponent) {
    // The significant digits start at the first non-zero digit.
    const size_t int_lead = int_digits.find_first_not_of('0');
    std::int64_t magnitude;       // value lies in [10^(magnitude-1), 10^magnitude)
    std::string_view head, tail;  // the significant digits, split by the point
    if (int_lead != std::string_view::npos) {
      head = int_digits.substr(int_lead);
      tail = frac_digits;
      magnitude = static_cast<std::int64_t>(head.size()) + exponent;
    } else {
      const size_t frac_lead = frac_digits.find_first_not_of('0');
      if (frac_lead == std::string_view::npos) return true;  // zero
      head = frac_digits.substr(frac_lead);
      magnitude = exponent - static_cast<std::int64_t>(frac_lead);
    }
    const auto threshold_digits = static_cast<std::int64_t>(kFloat64OverflowThreshold.size());
    if (magnitude < threshold_digits) return true;
    if (magnitude > threshold_digits) return false;
    // Same magnitude as the threshold: compare digit by digit; missing digits
    // of the number are zeros.
    size_t i = 0;
    for (std::string_view part : {head, tail}) {
      for (char d : part) {
        // All threshold digits matched and more follow: at or above it.
        if (i == kFloat64OverflowThreshold.size()) return false;
        const char t = kFloat64OverflowThreshold[i++];
        if (d != t) return d < t;
      }
    }
    // A proper prefix of the threshold is below it (the threshold ends in a
    // non-zero digit); the threshold itself rounds to infinity.
    return i < kFloat64OverflowThreshold.size();
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::vector<char> open_;  // '{' or '[' for each open container
};

}  // namespace

bool IsValidJSON(std::string_view text) { return Validator(text).Run(); }

}  // namespace provider
