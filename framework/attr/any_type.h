// AnyType: a copyable handle to "some attr::Type" of any class. Collection
// types, parameters and conversions hold framework types through it. The
// default handle is absent; copies share one immutable type.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace attr {

class Type;

class AnyType {
 public:
  // The absent handle.
  AnyType() = default;
  // Holds a copy of `type`, a concrete type class (StringType, ListType, ...).
  template <typename T>
  requires(std::derived_from<std::remove_cvref_t<T>, Type> &&
           !std::is_same_v<std::remove_cvref_t<T>, AnyType>)
      AnyType(T&& type)  // NOLINT: implicit by design
      : ptr_(std::make_shared<const std::remove_cvref_t<T>>(std::forward<T>(type))) {}
  explicit AnyType(std::shared_ptr<const Type> ptr) : ptr_(std::move(ptr)) {}

  // A handle to a new instance of a type class T that holds no state.
  template <typename T>
  requires std::derived_from<T, Type>
  static AnyType Stateless() { return AnyType(std::make_shared<const T>()); }

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // Precondition for these three: has_value().
  const Type& operator*() const { return *ptr_; }
  const Type* operator->() const { return ptr_.get(); }
  const Type* get() const { return ptr_.get(); }

  // The held type as the class or extension interface T, or null when it is
  // absent or of another class.
  template <typename T>
  const T* As() const {
    return dynamic_cast<const T*>(ptr_.get());
  }

  const std::shared_ptr<const Type>& shared() const { return ptr_; }

 private:
  std::shared_ptr<const Type> ptr_;
};

}  // namespace attr
