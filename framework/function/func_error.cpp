/*
 * Creates function errors, joins several into one and turns diagnostics into a function error.
 * FuncErrorFromDiags builds on the joining code: each error diagnostic is added to the text so
 * far, while warnings go to the log.
 */
#include "framework/function/func_error.h"

#include <utility>

#include "framework/diag/severity.h"
#include "logging/ovlog/provider_log.h"

namespace function {

bool Equal(const std::optional<FuncError>& a, const std::optional<FuncError>& b) {
  // Two absent errors are equal; an absent and a present one are not.
  if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
  return a->Equal(*b);
}

FuncError NewFuncError(std::string text) { return FuncError{std::move(text), std::nullopt}; }

FuncError NewArgumentFuncError(int64_t position, std::string text) {
  return FuncError{std::move(text), position};
}

// Texts are joined by newlines in order and the first position wins: "a" without position, "b" at
// 1 and "c" at 2 give "a\nb\nc" at 1.
std::optional<FuncError> ConcatFuncErrors(std::span<const std::optional<FuncError>> errors) {
  std::string text;
  std::optional<int64_t> position;
  bool position_taken = false;
  for (const std::optional<FuncError>& error : errors) {
    if (!error.has_value()) continue;
    if (!text.empty() && !error->Text.empty()) text += '\n';
    text += error->Text;
    // An error without position leaves the slot open for a later one.
    if (!position_taken && error->FunctionArgument.has_value()) {
      position = error->FunctionArgument;
      position_taken = true;
    }
  }
  // A position alone still makes an error, even with empty text.
  if (text.empty() && !position_taken) return std::nullopt;
  return FuncError{std::move(text), position};
}

std::optional<FuncError> ConcatFuncErrors(std::initializer_list<std::optional<FuncError>> errors) {
  return ConcatFuncErrors(std::span<const std::optional<FuncError>>(errors.begin(), errors.size()));
}

std::optional<FuncError> FuncErrorFromDiags(const zestor::Context& ctx,
                                            const diag::Diagnostics& diagnostics) {
  std::optional<FuncError> accumulated;
  for (const diag::DiagnosticPtr& diagnostic : diagnostics) {
    if (diagnostic == nullptr) continue;
    switch (diagnostic->Severity()) {
      case diag::Severity::kError:
        // The accumulated error goes first to keep the diagnostics' order. The result has no
        // position, since NewFuncError sets none.
        accumulated = ConcatFuncErrors(
            accumulated, NewFuncError(diagnostic->Summary() + ": " + diagnostic->Detail()));
        break;
      case diag::Severity::kWarning:
        ovlog::Warn(ctx, "warning: call function",
                    {"summary", diagnostic->Summary(), "detail", diagnostic->Detail()});
        break;
      default:
        break;
    }
  }
  return accumulated;
}

}  // namespace function
