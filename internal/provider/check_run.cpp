/*
 * Refuses null, unknown or missing arguments and stores a check's Bool result. ReadKnownArguments
 * calls the first function before it decodes anything, and a check's Run calls the second once it
 * has an answer.
 */
#include "internal/provider/check_run.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "framework/attr/value.h"
#include "framework/types/basetypes/bool_value.h"

namespace provider {

std::optional<function::FuncError> NullOrUnknownArgumentError(
    const function::ArgumentsData& arguments) {
  const std::vector<attr::AnyValue>& values = arguments.Values();
  std::optional<function::FuncError> error;
  for (size_t i = 0; i < values.size(); ++i) {
    const long long position = static_cast<long long>(i);
    std::string text;
    // The empty case has to come first, because the branches below dereference the value.
    if (!values[i]) {
      text = zestor::Format("Missing Argument: The argument at position %lld holds no value.",
                            position);
    } else if (values[i]->IsNull()) {
      text = zestor::Format(
          "Invalid Null Argument: The argument at position %lld is null, but this function does "
          "not accept null values for it.",
          position);
    } else if (values[i]->IsUnknown()) {
      text = zestor::Format(
          "Invalid Unknown Argument: The argument at position %lld is unknown, but this "
          "function does not accept unknown values for it.",
          position);
    } else {
      continue;
    }
    // The loop does not stop at the first bad argument: nulls at positions 0 and 2 are both
    // reported. Positions count from zero.
    error = function::ConcatFuncErrors(
        error, function::NewArgumentFuncError(static_cast<int64_t>(i), std::move(text)));
  }
  return error;
}

void SetBoolResult(const zestor::Context& ctx, function::RunResponse* response, bool result) {
  // A plain boolean return starts as a BoolValue, and a known BoolValue is
  // what converting the native bool would make: the two are made once and
  // shared (values are immutable). Other returns go through the conversion.
  if (response->Result.Value().As<basetypes::BoolValue>() != nullptr) {
    // Function-local statics are initialised once even if several threads arrive together. They
    // are never deleted, so they stay usable during static destruction.
    static const attr::AnyValue* const kTrue = new attr::AnyValue(basetypes::NewBoolValue(true));
    static const attr::AnyValue* const kFalse =
        new attr::AnyValue(basetypes::NewBoolValue(false));
    response->Result = function::NewResultData(result ? *kTrue : *kFalse);
    // Set is not called on this path, so an earlier error must be cleared here.
    response->Error = std::nullopt;
    return;
  }
  response->Error = function::ConcatFuncErrors(response->Result.Set(ctx, result));
}

}  // namespace provider
