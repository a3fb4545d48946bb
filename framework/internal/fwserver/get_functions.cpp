/*
 * Answers with the function definitions, or with diagnostics and an empty map if there is an
 * error.
 */
#include "framework/internal/fwserver/get_functions.h"

#include "framework/internal/fwserver/server.h"

namespace fwserver {

void Server::GetFunctions(const zestor::Context& ctx, const GetFunctionsRequest&,
                          GetFunctionsResponse* response) {
  if (response == nullptr) return;
  response->FunctionDefinitions.clear();
  auto [definitions, diagnostics] = FunctionDefinitions(ctx);
  response->Diagnostics.Append(diagnostics);
  // Definitions that passed their check are dropped too when another one failed.
  if (response->Diagnostics.HasError()) return;
  response->FunctionDefinitions = std::move(definitions);
}

}  // namespace fwserver
