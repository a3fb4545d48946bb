/*
 * Runs one function whose object and definition the caller has already looked up. The definition's
 * return makes an initial result, the function's Run works on it, and the result and error are
 * then put into the response. Errors are joined to what the response already holds instead of
 * replacing it.
 */
#include "framework/internal/fwserver/call_function.h"

#include "framework/internal/fwserver/server.h"
#include "framework/internal/fwserver/type_registration.h"
#include "framework/internal/logging/framework_context.h"

namespace fwserver {

void Server::CallFunction(const zestor::Context& ctx, const CallFunctionRequest* request,
                          CallFunctionResponse* response) {
  if (request == nullptr || response == nullptr) return;

  // Neither can come from the host; both would otherwise stop the process.
  if (request->Function == nullptr) {
    response->Error = function::ConcatFuncErrors(
        response->Error,
        function::NewFuncError("Invalid Function Call Request: The request to run the function "
                               "holds no function object. " +
                               std::string(kReportToProviderDevelopers)));
    return;
  }
  if (!request->FunctionDefinition.Return) {
    response->Error = function::ConcatFuncErrors(
        response->Error,
        function::NewFuncError("Invalid Function Definition: The function definition has no "
                               "return, so no result can be made for the call. " +
                               std::string(kReportToProviderDevelopers)));
    return;
  }

  // The return is used only after the null check above. It supplies the result object that Run
  // receives, so a failure here means that there is nothing to run with.
  auto [initial_result, result_error] = request->FunctionDefinition.Return->NewResultData(ctx);
  response->Error = function::ConcatFuncErrors(response->Error, result_error);
  // This tests the joined error, so an error that was in the response before the call also keeps
  // Run from being called.
  if (response->Error) return;

  const function::RunRequest run_request{.Arguments = request->Arguments};
  function::RunResponse run_response{.Error = std::nullopt, .Result = std::move(initial_result)};
  framework_logging::FrameworkTrace(ctx, "Calling provider defined Function Run");
  request->Function->Run(ctx, run_request, &run_response);
  framework_logging::FrameworkTrace(ctx, "Called provider defined Function Run");

  response->Error = function::ConcatFuncErrors(response->Error, run_response.Error);
  // The result is moved out whether or not Run reported an error.
  response->Result = std::move(run_response.Result);
}

}  // namespace fwserver
