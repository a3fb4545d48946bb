// AnyParameter: a copyable handle to "some Parameter". A Definition holds its
// parameters through it. The default handle is absent; copies share one
// immutable parameter.
//
// A handle is made from
//   - a class derived from Parameter (copied as is), or
//   - a parameter record with the six getters (BoolParameter,
//     StringParameter, ... or a record of other code), which the handle wraps
//     in an adapter. The adapter offers ParameterWith<Kind>Validators when the
//     record's GetValidators returns validators of one of the twelve kinds, and
//     fwfunction::ParameterWithValidateImplementation when the record has
//     ValidateImplementation.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/function/parameter.h"
#include "framework/function/parameter_validator_kinds.h"
#include "framework/internal/fwfunction/parameter_with_validate_implementation.h"

namespace function {

// A record that reads as a parameter: the six getters of Parameter.
template <typename T>
concept ParameterRecord = requires(const T& p) {
  { p.GetAllowNullValue() } -> std::convertible_to<bool>;
  { p.GetAllowUnknownValues() } -> std::convertible_to<bool>;
  { p.GetDescription() } -> std::convertible_to<std::string>;
  { p.GetMarkdownDescription() } -> std::convertible_to<std::string>;
  { p.GetName() } -> std::convertible_to<std::string>;
  { p.GetType() } -> std::convertible_to<attr::AnyType>;
};

namespace parameter_internal {

// The validator interface V of a record whose GetValidators returns
// std::vector<std::shared_ptr<const V>>; void when there is none.
template <typename T>
struct ValidatorOf {
  using type = void;
};
template <typename T>
requires requires(const T& p) { p.GetValidators(); }
struct ValidatorOf<T> {
  using type = std::remove_const_t<typename std::remove_cvref_t<
      decltype(std::declval<const T&>().GetValidators())>::value_type::element_type>;
};

struct NoValidators {};
struct NoValidateImplementation {};

template <typename Derived, typename V>
class ValidatorsHook : public ParameterWithValidatorsOf<V>::type {
 public:
  std::vector<std::shared_ptr<const V>> GetValidators() const override {
    return static_cast<const Derived&>(*this).record().GetValidators();
  }
};

template <typename Derived>
class ValidateImplementationHook : public fwfunction::ParameterWithValidateImplementation {
 public:
  void ValidateImplementation(
      const zestor::Context& ctx, const fwfunction::ValidateParameterImplementationRequest& request,
      fwfunction::ValidateParameterImplementationResponse* response) const override {
    static_cast<const Derived&>(*this).record().ValidateImplementation(ctx, request, response);
  }
};

template <typename T>
concept HasValidateImplementation =
    requires(const T& p, const zestor::Context& ctx,
             const fwfunction::ValidateParameterImplementationRequest& request,
             fwfunction::ValidateParameterImplementationResponse* response) {
  p.ValidateImplementation(ctx, request, response);
};

template <typename Derived, typename T>
using ValidatorsBase =
    std::conditional_t<std::is_void_v<typename ValidatorOf<T>::type>, NoValidators,
                       ValidatorsHook<Derived, typename ValidatorOf<T>::type>>;

template <typename Derived, typename T>
using ValidateImplementationBase =
    std::conditional_t<HasValidateImplementation<T>, ValidateImplementationHook<Derived>,
                       NoValidateImplementation>;

// Adapts a parameter record to Parameter and its extensions.
template <typename T>
class ParameterAdapter final : public Parameter,
                               public ValidatorsBase<ParameterAdapter<T>, T>,
                               public ValidateImplementationBase<ParameterAdapter<T>, T> {
 public:
  explicit ParameterAdapter(T record) : record_(std::move(record)) {}

  bool GetAllowNullValue() const override { return record_.GetAllowNullValue(); }
  bool GetAllowUnknownValues() const override { return record_.GetAllowUnknownValues(); }
  std::string GetDescription() const override { return record_.GetDescription(); }
  std::string GetMarkdownDescription() const override { return record_.GetMarkdownDescription(); }
  std::string GetName() const override { return record_.GetName(); }
  attr::AnyType GetType() const override { return record_.GetType(); }

  const T& record() const { return record_; }

 private:
  T record_;
};

}  // namespace parameter_internal

class AnyParameter {
 public:
  // The absent handle.
  AnyParameter() = default;
  // Holds a copy of `parameter`, a class derived from Parameter.
  template <typename T>
  requires(std::derived_from<std::remove_cvref_t<T>, Parameter>)
      AnyParameter(T&& parameter)  // NOLINT: implicit by design
      : ptr_(std::make_shared<const std::remove_cvref_t<T>>(std::forward<T>(parameter))) {}
  // Holds a copy of the parameter record `parameter`.
  template <typename T>
  requires(!std::derived_from<std::remove_cvref_t<T>, Parameter> &&
           !std::is_same_v<std::remove_cvref_t<T>, AnyParameter> &&
           ParameterRecord<std::remove_cvref_t<T>>)
      AnyParameter(T&& parameter)  // NOLINT: implicit by design
      : ptr_(std::make_shared<const parameter_internal::ParameterAdapter<std::remove_cvref_t<T>>>(
            std::forward<T>(parameter))) {}
  explicit AnyParameter(std::shared_ptr<const Parameter> ptr) : ptr_(std::move(ptr)) {}

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // Precondition for these three: has_value().
  const Parameter& operator*() const { return *ptr_; }
  const Parameter* operator->() const { return ptr_.get(); }
  const Parameter* get() const { return ptr_.get(); }

  // The held parameter as the extension interface I (ParameterWithStringValidators,
  // fwfunction::ParameterWithValidateImplementation, ...) or null when it is
  // absent or does not offer it.
  template <typename I>
  const I* As() const {
    return dynamic_cast<const I*>(ptr_.get());
  }

  // The parameter record of kind R (StringParameter, ...) the handle was made
  // from, or null when it holds another kind.
  template <typename R>
  const R* Record() const {
    if constexpr (std::derived_from<R, Parameter>) {
      return dynamic_cast<const R*>(ptr_.get());
    } else {
      const auto* adapter =
          dynamic_cast<const parameter_internal::ParameterAdapter<R>*>(ptr_.get());
      return adapter == nullptr ? nullptr : &adapter->record();
    }
  }

  const std::shared_ptr<const Parameter>& shared() const { return ptr_; }

 private:
  std::shared_ptr<const Parameter> ptr_;
};

}  // namespace function
