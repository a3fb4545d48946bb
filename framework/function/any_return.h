// AnyReturn: a copyable handle to "some Return". The default handle is absent
// (a Definition without return). Made from a class derived from Return, or
// from a return record with GetType and NewResultData (BoolReturn, ...) that
// the handle wraps in an adapter; the adapter offers
// fwfunction::ReturnWithValidateImplementation when the record has
// ValidateImplementation.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/function/func_error.h"
#include "framework/function/result_data.h"
#include "framework/function/return.h"
#include "framework/internal/fwfunction/return_with_validate_implementation.h"

namespace function {

// A record that reads as a return: GetType and NewResultData.
template <typename T>
concept ReturnRecord = requires(const T& r, const zestor::Context& ctx) {
  { r.GetType() } -> std::convertible_to<attr::AnyType>;
  { r.NewResultData(ctx) } -> std::convertible_to<std::pair<ResultData, std::optional<FuncError>>>;
};

namespace return_internal {

template <typename T>
concept HasValidateImplementation =
    requires(const T& r, const zestor::Context& ctx,
             const fwfunction::ValidateReturnImplementationRequest& request,
             fwfunction::ValidateReturnImplementationResponse* response) {
  r.ValidateImplementation(ctx, request, response);
};

struct NoValidateImplementation {};

template <typename Derived>
class ValidateImplementationHook : public fwfunction::ReturnWithValidateImplementation {
 public:
  void ValidateImplementation(
      const zestor::Context& ctx, const fwfunction::ValidateReturnImplementationRequest& request,
      fwfunction::ValidateReturnImplementationResponse* response) const override {
    static_cast<const Derived&>(*this).record().ValidateImplementation(ctx, request, response);
  }
};

// Adapts a return record to Return and its extension.
template <typename T>
class ReturnAdapter final : public Return,
                            public std::conditional_t<HasValidateImplementation<T>,
                                                      ValidateImplementationHook<ReturnAdapter<T>>,
                                                      NoValidateImplementation> {
 public:
  explicit ReturnAdapter(T record) : record_(std::move(record)) {}

  attr::AnyType GetType() const override { return record_.GetType(); }
  std::pair<ResultData, std::optional<FuncError>> NewResultData(
      const zestor::Context& ctx) const override {
    return record_.NewResultData(ctx);
  }

  const T& record() const { return record_; }

 private:
  T record_;
};

}  // namespace return_internal

class AnyReturn {
 public:
  // The absent handle.
  AnyReturn() = default;
  // Holds a copy of `ret`, a class derived from Return.
  template <typename T>
  requires(std::derived_from<std::remove_cvref_t<T>, Return>)
      AnyReturn(T&& ret)  // NOLINT: implicit by design
      : ptr_(std::make_shared<const std::remove_cvref_t<T>>(std::forward<T>(ret))) {}
  // Holds a copy of the return record `ret`.
  template <typename T>
  requires(!std::derived_from<std::remove_cvref_t<T>, Return> &&
           !std::is_same_v<std::remove_cvref_t<T>, AnyReturn> &&
           ReturnRecord<std::remove_cvref_t<T>>) AnyReturn(T&& ret)  // NOLINT: implicit by design
      : ptr_(std::make_shared<const return_internal::ReturnAdapter<std::remove_cvref_t<T>>>(
            std::forward<T>(ret))) {}
  explicit AnyReturn(std::shared_ptr<const Return> ptr) : ptr_(std::move(ptr)) {}

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // Precondition for these three: has_value().
  const Return& operator*() const { return *ptr_; }
  const Return* operator->() const { return ptr_.get(); }
  const Return* get() const { return ptr_.get(); }

  // The held return as the extension interface I, or null.
  template <typename I>
  const I* As() const {
    return dynamic_cast<const I*>(ptr_.get());
  }

  // The return record of kind R (BoolReturn, ...) the handle was made from,
  // or null when it holds another kind.
  template <typename R>
  const R* Record() const {
    if constexpr (std::derived_from<R, Return>) {
      return dynamic_cast<const R*>(ptr_.get());
    } else {
      const auto* adapter = dynamic_cast<const return_internal::ReturnAdapter<R>*>(ptr_.get());
      return adapter == nullptr ? nullptr : &adapter->record();
    }
  }

  const std::shared_ptr<const Return>& shared() const { return ptr_; }

 private:
  std::shared_ptr<const Return> ptr_;
};

}  // namespace function
