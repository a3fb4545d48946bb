// The steps every check function's Run shares: read the arguments into native
// targets with one Get, then store the Bool result with Set. Each step stores
// its function error in the response; a failed read leaves the result as it
// was (the unknown Bool the framework starts with).
#pragma once

#include <optional>

#include "common/context.h"
#include "framework/function/arguments_data.h"
#include "framework/function/func_error.h"
#include "framework/function/run_request.h"
#include "framework/function/run_response.h"

namespace provider {

// A function error at the position of every argument that is null or unknown
// (or missing from the data), folded; absent when all arguments are known.
// The host sends neither to a parameter that does not allow it, so such an
// argument is refused here rather than read as an empty or zero value.
std::optional<function::FuncError> NullOrUnknownArgumentError(
    const function::ArgumentsData& arguments);

// Reads every argument into its target, in parameter order, with one Get and
// stores the outcome in response->Error. True when the function may go on.
template <typename... T>
bool ReadArguments(const zestor::Context& ctx, const function::RunRequest& request,
                   function::RunResponse* response, T*... targets) {
  response->Error = function::ConcatFuncErrors(request.Arguments.Get(ctx, targets...));
  return !response->Error.has_value();
}

// ReadArguments for functions whose parameters allow neither null nor unknown
// values: such an argument ends the call with a function error naming its
// position before anything is read.
template <typename... T>
bool ReadKnownArguments(const zestor::Context& ctx, const function::RunRequest& request,
                        function::RunResponse* response, T*... targets) {
  response->Error = NullOrUnknownArgumentError(request.Arguments);
  if (response->Error.has_value()) return false;
  return ReadArguments(ctx, request, response, targets...);
}

// Stores `result` as the call's Bool result and its error in response->Error.
void SetBoolResult(const zestor::Context& ctx, function::RunResponse* response, bool result);

}  // namespace provider
