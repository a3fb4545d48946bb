// FuncError: the error of one function call, a text for the configuration
// author plus, when it concerns one argument, that argument's 0-based
// position. An absent error (an empty std::optional<FuncError>) means success.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "common/context.h"
#include "framework/diag/diagnostics.h"

namespace function {

struct FuncError {
  // The message shown to the configuration author.
  std::string Text{};
  // 0-based position of the argument the error concerns; absent when it
  // concerns no single argument.
  std::optional<int64_t> FunctionArgument{};

  // The text.
  const std::string& Error() const { return Text; }
  // Same text byte for byte and the same position (both absent or both equal).
  bool Equal(const FuncError& other) const { return *this == other; }
  bool operator==(const FuncError& other) const = default;
};

// Equality of optional errors: two absent errors are equal, an absent and a
// present one are not, two present ones compare with FuncError::Equal.
bool Equal(const std::optional<FuncError>& a, const std::optional<FuncError>& b);

// A FuncError with `text` and no argument position.
FuncError NewFuncError(std::string text);
// A FuncError with `text` concerning the argument at `position`.
FuncError NewArgumentFuncError(int64_t position, std::string text);

// Folds errors into one: the present texts joined by single newlines (an empty
// text adds no separator), and the first present position of any present
// error. Absent when no text and no position remain.
std::optional<FuncError> ConcatFuncErrors(std::span<const std::optional<FuncError>> errors);
std::optional<FuncError> ConcatFuncErrors(std::initializer_list<std::optional<FuncError>> errors);
// An argument of the variadic ConcatFuncErrors.
template <typename E>
concept FuncErrorArgument = std::is_same_v<E, FuncError> ||
    std::is_same_v<E, std::optional<FuncError>> || std::is_same_v<E, std::nullopt_t>;

// ConcatFuncErrors(err1, err2, ...) for any mix of FuncError,
// std::optional<FuncError> and std::nullopt arguments.
template <FuncErrorArgument... E>
std::optional<FuncError> ConcatFuncErrors(const E&... errors) {
  if constexpr (sizeof...(E) == 0) {
    return std::nullopt;
  } else {
    const std::optional<FuncError> list[] = {std::optional<FuncError>(errors)...};
    return ConcatFuncErrors(std::span<const std::optional<FuncError>>(list));
  }
}

// Turns the error diagnostics into one function error without position, each
// contributing "summary: detail"; every warning diagnostic is written to the
// provider logger of `ctx` as "warning: call function" with the fields
// "summary" and "detail". Other severities are ignored.
std::optional<FuncError> FuncErrorFromDiags(const zestor::Context& ctx,
                                            const diag::Diagnostics& diagnostics);

}  // namespace function
