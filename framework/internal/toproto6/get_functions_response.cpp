/*
 * Builds the GetFunctions answer by converting the diagnostics and then passing each definition
 * through Function, keyed by its unchanged name. Function reports no errors, so no diagnostics are
 * added here.
 */
#include "framework/internal/toproto6/get_functions_response.h"

#include "framework/internal/toproto6/diagnostics.h"
#include "framework/internal/toproto6/function.h"

namespace toproto6 {

ovprotov6::GetFunctionsResponse GetFunctionsResponse(
    const zestor::Context& ctx, const fwserver::GetFunctionsResponse& response) {
  ovprotov6::GetFunctionsResponse out;
  out.Diagnostics = Diagnostics(ctx, response.Diagnostics);
  for (const auto& [name, definition] : response.FunctionDefinitions) {
    out.Functions.emplace(name, Function(ctx, definition));
  }
  return out;
}

}  // namespace toproto6
