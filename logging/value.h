// Field keys and values of log records.
//
// Arg is the cheap, non-owning form that logging calls take: building one
// never allocates, and texts are held as views that must stay valid for the
// duration of the call (temporaries in the call expression are fine). Value
// is the owning form, used where fields outlive a call (the implied fields of
// a sub-logger, fields kept in a logging context).
#pragma once

#include <array>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/error.h"
#include "logging/time.h"

namespace logging {

enum class ValueKind : uint8_t {
  kNull,        // an absent value: JSON null, "<nil>" in lines
  kText,        // text
  kInt,         // signed integer of any width
  kUint,        // unsigned integer of any width
  kFloat,       // floating-point number
  kBool,        // boolean
  kError,       // zestor::Error: its message (an empty error is null)
  kTime,        // a point in time
  kHex,         // integer written "0x..." in lines
  kOctal,       // integer written "0..." in lines
  kBinary,      // integer written "0b..." in lines
  kQuote,       // text written as a quoted literal in lines
  kStacktrace,  // a captured stack trace (text)
  kFormat,      // a printf-style format text and its arguments
  kList,        // a list of values (owning Value only)
  kMap,         // text keys to values, sorted by key (owning Value only)
  kValue,       // an Arg that refers to an owning Value
};

class Arg;
class Value;
struct Field;

// ---- Wrappers that change how a value renders -----------------------------

// An integer rendered in lower-case hexadecimal with "0x" in lines.
struct Hex {
  template <std::integral T>
  explicit Hex(T v) : negative(v < 0), magnitude(Magnitude(v)) {}
  bool negative;
  uint64_t magnitude;

  template <std::integral T>
  static uint64_t Magnitude(T v) {
    if constexpr (std::is_signed_v<T>) {
      return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    } else {
      return static_cast<uint64_t>(v);
    }
  }
};
// An integer rendered in octal with a leading "0" in lines.
struct Octal : Hex {
  using Hex::Hex;
};
// An integer rendered in binary with "0b" in lines.
struct Binary : Hex {
  using Hex::Hex;
};

// A text rendered as a double-quoted, escaped literal in lines.
struct Quote {
  explicit Quote(std::string_view t) : text(t) {}
  std::string_view text;
};

// A stack trace. As the odd last argument of a logging call it becomes the
// record's "stacktrace"; in lines it is never rendered as a field.
struct CapturedStacktrace {
  explicit CapturedStacktrace(std::string_view t) : text(t) {}
  std::string_view text;
};

// The type-erased part of Format(...): a format text and its arguments.
struct FormatBase {
  std::string_view format;
  const Arg* args = nullptr;
  size_t count = 0;
};

// ---- Arg --------------------------------------------------------------------

// One key or value of a logging call. Trivially copyable, 24 bytes, never
// allocates. Anything it refers to must outlive the call.
class Arg {
 public:
  Arg() : kind_(ValueKind::kNull) {}
  Arg(std::nullptr_t) : kind_(ValueKind::kNull) {}   // NOLINT
  Arg(const char* text) : kind_(ValueKind::kText) {  // NOLINT
    if (text == nullptr) {
      kind_ = ValueKind::kNull;
    } else {
      SetText(std::string_view(text));
    }
  }
  Arg(char* text) : Arg(static_cast<const char*>(text)) {}                   // NOLINT
  Arg(std::string_view text) : kind_(ValueKind::kText) { SetText(text); }    // NOLINT
  Arg(const std::string& text) : kind_(ValueKind::kText) { SetText(text); }  // NOLINT
  Arg(bool b) : kind_(ValueKind::kBool) { u_.b = b; }                        // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, bool>) Arg(T v) {  // NOLINT
    if constexpr (std::is_signed_v<T>) {
      kind_ = ValueKind::kInt;
      u_.i = static_cast<int64_t>(v);
    } else {
      kind_ = ValueKind::kUint;
      u_.u = static_cast<uint64_t>(v);
    }
  }
  template <typename E>
  requires std::is_enum_v<E> Arg(E v) : Arg(static_cast<std::underlying_type_t<E>>(v)) {}  // NOLINT
  Arg(double v) : kind_(ValueKind::kFloat) { u_.f = v; }                                   // NOLINT
  Arg(float v) : Arg(static_cast<double>(v)) {}                                            // NOLINT
  Arg(const zestor::Error& e) : kind_(ValueKind::kError) { u_.error = &e; }                // NOLINT
  Arg(const Time& t) : kind_(ValueKind::kTime) { u_.time = &t; }                           // NOLINT
  Arg(std::chrono::system_clock::time_point t)
      : kind_(ValueKind::kTime), utc_time_(true) {  // NOLINT
    u_.i = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  }
  Arg(const Hex& h) : Arg(ValueKind::kHex, h) {}                                         // NOLINT
  Arg(const Octal& h) : Arg(ValueKind::kOctal, h) {}                                     // NOLINT
  Arg(const Binary& h) : Arg(ValueKind::kBinary, h) {}                                   // NOLINT
  Arg(const Quote& q) : kind_(ValueKind::kQuote) { SetText(q.text); }                    // NOLINT
  Arg(const CapturedStacktrace& s) : kind_(ValueKind::kStacktrace) { SetText(s.text); }  // NOLINT
  Arg(const FormatBase& f) : kind_(ValueKind::kFormat) { u_.format = &f; }               // NOLINT
  Arg(const Value& v) : kind_(ValueKind::kValue) { u_.value = &v; }                      // NOLINT
  // Pointers other than C strings have no rendering; refuse them instead of
  // letting them turn into booleans.
  template <typename T>
  Arg(T*) = delete;

  ValueKind kind() const { return kind_; }

  // Accessors; each is valid only for the kinds named.
  std::string_view text() const { return {u_.text.data, size_}; }  // kText, kQuote, kStacktrace
  int64_t int_value() const { return u_.i; }                       // kInt
  uint64_t uint_value() const { return u_.u; }              // kUint, kHex/kOctal/kBinary magnitude
  bool negative() const { return negative_; }               // kHex, kOctal, kBinary
  double float_value() const { return u_.f; }               // kFloat
  bool bool_value() const { return u_.b; }                  // kBool
  const zestor::Error& error() const { return *u_.error; }  // kError
  Time time() const;                                        // kTime
  const FormatBase& format() const { return *u_.format; }   // kFormat
  const Value& value() const { return *u_.value; }          // kValue

  // Whether this is a text (directly or through a Value), and that text.
  bool IsText() const;
  std::string_view AsText() const;

  // Whether this is a captured stack trace (directly or through a Value).
  bool IsStacktrace() const;

 private:
  Arg(ValueKind kind, const Hex& h) : kind_(kind), negative_(h.negative) { u_.u = h.magnitude; }
  void SetText(std::string_view t) {
    u_.text.data = t.data();
    size_ = t.size();
  }

  union {
    struct {
      const char* data;
    } text;
    int64_t i;
    uint64_t u;
    double f;
    bool b;
    const zestor::Error* error;
    const Time* time;
    const FormatBase* format;
    const Value* value;
  } u_{};
  size_t size_ = 0;
  ValueKind kind_;
  bool negative_ = false;
  bool utc_time_ = false;
};

// A printf-style format and its arguments, rendered as the filled-in text.
// Built by Format(); lives as long as the call expression that uses it.
template <size_t N>
struct Formatted : FormatBase {
  Formatted(std::string_view fmt, std::array<Arg, N> a) : storage(a) { Point(fmt); }
  Formatted(const Formatted& other) : FormatBase(other), storage(other.storage) {
    Point(other.format);
  }
  Formatted& operator=(const Formatted&) = delete;
  std::array<Arg, N> storage;

 private:
  void Point(std::string_view fmt) {
    format = fmt;
    args = storage.data();
    count = N;
  }
};

// Format("%s has %d items", name, n): the format text filled with its
// arguments. Verbs: %v %s %d %q %x %X %o %b %t %f %e %g %c %%, with the flags
// "-+ 0#", a width and a precision.
template <typename... T>
Formatted<sizeof...(T)> Format(std::string_view format, const T&... args) {
  return Formatted<sizeof...(T)>(format, std::array<Arg, sizeof...(T)>{Arg(args)...});
}

// ---- Value --------------------------------------------------------------------

// An owning field value of any ValueKind except kValue. Copyable; immutable
// once built.
class Value {
 public:
  Value() = default;                                       // null
  Value(std::nullptr_t) {}                                 // NOLINT
  Value(const char* t) : Value(std::string(t ? t : "")) {  // NOLINT
    if (t == nullptr) kind_ = ValueKind::kNull;
  }
  Value(std::string_view t) : Value(std::string(t)) {}                    // NOLINT
  Value(std::string t) : kind_(ValueKind::kText), text_(std::move(t)) {}  // NOLINT
  Value(bool b) : kind_(ValueKind::kBool) { b_ = b; }                     // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, bool>) Value(T v) {  // NOLINT
    if constexpr (std::is_signed_v<T>) {
      kind_ = ValueKind::kInt;
      i_ = static_cast<int64_t>(v);
    } else {
      kind_ = ValueKind::kUint;
      u_ = static_cast<uint64_t>(v);
    }
  }
  Value(double v) : kind_(ValueKind::kFloat) { f_ = v; }                                // NOLINT
  Value(zestor::Error e) : kind_(ValueKind::kError), error_(std::move(e)) {}            // NOLINT
  Value(Time t) : kind_(ValueKind::kTime), time_(t) {}                                  // NOLINT
  Value(std::chrono::system_clock::time_point t) : Value(Time::Utc(t)) {}               // NOLINT
  Value(const Hex& h) : Value(ValueKind::kHex, h) {}                                    // NOLINT
  Value(const Octal& h) : Value(ValueKind::kOctal, h) {}                                // NOLINT
  Value(const Binary& h) : Value(ValueKind::kBinary, h) {}                              // NOLINT
  Value(const Quote& q) : kind_(ValueKind::kQuote), text_(q.text) {}                    // NOLINT
  Value(const CapturedStacktrace& s) : kind_(ValueKind::kStacktrace), text_(s.text) {}  // NOLINT
  template <typename T>
  Value(T*) = delete;

  // A deep copy of what `arg` shows (a Format is rendered to its text).
  static Value FromArg(const Arg& arg);
  static Value List(std::vector<Value> items);
  // Keys are kept once (the last entry for a key wins) and sorted.
  static Value Map(std::vector<Field> entries);

  ValueKind kind() const { return kind_; }
  const std::string& text() const { return text_; }  // kText, kQuote, kStacktrace
  int64_t int_value() const { return i_; }
  uint64_t uint_value() const { return u_; }
  bool negative() const { return negative_; }
  double float_value() const { return f_; }
  bool bool_value() const { return b_; }
  const zestor::Error& error() const { return error_; }
  const Time& time() const { return time_; }
  const std::vector<Value>& list() const { return list_; }
  const std::vector<Field>& map() const;  // empty unless kMap

 private:
  Value(ValueKind kind, const Hex& h) : kind_(kind), negative_(h.negative) { u_ = h.magnitude; }

  ValueKind kind_ = ValueKind::kNull;
  bool negative_ = false;
  union {
    int64_t i_;
    uint64_t u_ = 0;
    double f_;
    bool b_;
  };
  std::string text_;
  zestor::Error error_;
  Time time_;
  std::vector<Value> list_;
  // Held behind a pointer: Field is still incomplete here, and some compilers
  // (clang 14 with libstdc++ 12) refuse a vector of it in the inline
  // constructors above. Shared, as the value never changes once built.
  std::shared_ptr<const std::vector<Field>> map_;
};

struct Field {
  std::string key;
  Value value;
};

}  // namespace logging
