// ArgumentsData: the arguments of one function call as framework values, in
// call order. Element i belongs to positional parameter i; a definition with
// a variadic parameter adds one last element, a TupleValue of the variadic
// arguments. Built once by the argument decoder, then only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/context.h"
#include "framework/attr/any_value.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"
#include "framework/function/func_error.h"
#include "framework/internal/reflect/into.h"
#include "framework/internal/reflect/options.h"
#include "framework/path/path.h"
#include "protocol/ovtypes/value.h"

namespace function {

class ArgumentsData {
 public:
  // No arguments.
  ArgumentsData() = default;
  explicit ArgumentsData(std::vector<attr::AnyValue> values) : values_(std::move(values)) {}

  // Reads every argument into its target, in argument order:
  //   args.Get(ctx, &begin, &end, &number)
  // A target is an attr::AnyValue (receives the argument unchanged) or any
  // native kind that reflect::Into accepts (bool, std::string, int64_t,
  // ovtypes::Number, std::vector<std::string>, a framework value class, a
  // std::optional of these, ...). The number of targets must equal the number
  // of values. Every position is attempted; the errors are folded. A target
  // is written only when its own conversion succeeds.
  template <typename... T>
  std::optional<FuncError> Get(const zestor::Context& ctx, T*... targets) const {
    if (values_.empty()) return NoArgumentDataError();
    if (sizeof...(T) != values_.size()) return TargetsCountError(sizeof...(T), values_.size());
    std::optional<FuncError> accumulated;
    size_t position = 0;
    ((accumulated = ConcatFuncErrors(accumulated, ReadInto(ctx, position++, targets, true))), ...);
    return accumulated;
  }

  // Reads the argument at `position` into `target` (see Get for targets).
  template <typename T>
  std::optional<FuncError> GetArgument(const zestor::Context& ctx, int64_t position,
                                       T* target) const {
    if (values_.empty()) return NewArgumentFuncError(position, NoArgumentDataError().Text);
    if (position < 0 || static_cast<uint64_t>(position) >= values_.size()) {
      return PositionError(position, values_.size());
    }
    return ReadInto(ctx, static_cast<size_t>(position), target, false);
  }

  // Same number of values, pairwise equal by framework-value equality.
  bool Equal(const ArgumentsData& other) const;

  const std::vector<attr::AnyValue>& Values() const { return values_; }

 private:
  static FuncError NoArgumentDataError();
  static FuncError TargetsCountError(size_t targets, size_t values);
  static FuncError PositionError(int64_t position, size_t values);
  // Stores the argument at `position` as a wire value into `wire`, or returns
  // the conversion error (with a "Position: %d" line when
  // `with_position_line`).
  std::optional<FuncError> WireValue(const zestor::Context& ctx, size_t position,
                                     bool with_position_line, ovtypes::Value* wire) const;

  template <typename T>
  std::optional<FuncError> ReadInto(const zestor::Context& ctx, size_t position, T* target,
                                    bool with_position_line) const {
    if (target != nullptr && reflect::IsGenericAttrValue(ctx, target)) {
      if constexpr (std::is_same_v<std::remove_cv_t<T>, attr::AnyValue>) {
        *target = values_[position];
      }
      return std::nullopt;
    }
    ovtypes::Value wire;
    if (std::optional<FuncError> error = WireValue(ctx, position, with_position_line, &wire)) {
      return error;
    }
    const diag::Diagnostics diagnostics =
        reflect::Into(ctx, values_[position]->Type(ctx), std::move(wire), target,
                      reflect::Options{}, path::Path());
    return FuncErrorFromDiags(ctx, diagnostics);
  }

  std::vector<attr::AnyValue> values_;
};

// An ArgumentsData holding `values`.
inline ArgumentsData NewArgumentsData(std::vector<attr::AnyValue> values) {
  return ArgumentsData(std::move(values));
}

}  // namespace function
