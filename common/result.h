// Result<T>: a value or an Error, never both.
#pragma once

#include <optional>
#include <utility>

#include "common/error.h"

namespace zestor {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}     // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {  // NOLINT: implicit by design
    if (!error_) Panic("Result constructed from an empty Error");
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }

  // Precondition: ok().
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  T& operator*() & { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace zestor

#define ZESTOR_CONCAT_INNER(a, b) a##b
#define ZESTOR_CONCAT(a, b) ZESTOR_CONCAT_INNER(a, b)

// Returns the error from the enclosing function when `expr` (an Error) holds one.
#define ZESTOR_RETURN_IF_ERROR(expr)      \
  do {                                    \
    ::zestor::Error zestor_err_ = (expr); \
    if (zestor_err_) return zestor_err_;  \
  } while (0)

// `lhs = value of expr` (a Result<T>), or returns its error.
#define ZESTOR_ASSIGN_OR_RETURN(lhs, expr) \
  ZESTOR_ASSIGN_OR_RETURN_IMPL(ZESTOR_CONCAT(zestor_result_, __LINE__), lhs, expr)
#define ZESTOR_ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr) \
  auto tmp = (expr);                                 \
  if (!tmp.ok()) return tmp.error();                 \
  lhs = std::move(tmp).value()
