// AnyValue: a copyable handle to "some attr::Value" of any class. Collections,
// paths and conversions hold framework values through it. The default handle
// is absent (holds no value); copies share one immutable value.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace attr {

class Value;

class AnyValue {
 public:
  // The absent handle.
  AnyValue() = default;
  // Holds a copy of `value`, a concrete value class (BoolValue, ListValue, ...).
  template <typename T>
  requires(std::derived_from<std::remove_cvref_t<T>, Value> &&
           !std::is_same_v<std::remove_cvref_t<T>, AnyValue>)
      AnyValue(T&& value)  // NOLINT: implicit by design
      : ptr_(std::make_shared<const std::remove_cvref_t<T>>(std::forward<T>(value))) {}
  explicit AnyValue(std::shared_ptr<const Value> ptr) : ptr_(std::move(ptr)) {}

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // Precondition for these three: has_value().
  const Value& operator*() const { return *ptr_; }
  const Value* operator->() const { return ptr_.get(); }
  const Value* get() const { return ptr_.get(); }

  // The held value as the class or extension interface T, or null when it is
  // absent or of another class.
  template <typename T>
  const T* As() const {
    return dynamic_cast<const T*>(ptr_.get());
  }

  const std::shared_ptr<const Value>& shared() const { return ptr_; }

 private:
  std::shared_ptr<const Value> ptr_;
};

}  // namespace attr
