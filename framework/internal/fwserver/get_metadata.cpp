/*
 * Collects the metadata of data sources, ephemeral resources, functions and resources into one
 * response. The lists are filled either together or not at all.
 */
#include "framework/internal/fwserver/get_metadata.h"

#include "framework/internal/fwserver/server.h"

namespace fwserver {

void Server::GetMetadata(const zestor::Context& ctx, const GetMetadataRequest&,
                         GetMetadataResponse* response) {
  if (response == nullptr) return;
  // A reused response must not keep old lists, because the error return below leaves them as they
  // are here.
  response->DataSources.clear();
  response->EphemeralResources.clear();
  response->Functions.clear();
  response->Resources.clear();
  response->ServerCapabilities = ServerCapabilities();

  auto [data_sources, data_source_diags] = DataSourceMetadatas(ctx);
  response->Diagnostics.Append(data_source_diags);
  auto [ephemeral_resources, ephemeral_diags] = EphemeralResourceMetadatas(ctx);
  response->Diagnostics.Append(ephemeral_diags);
  auto [functions, function_diags] = FunctionMetadatas(ctx);
  response->Diagnostics.Append(function_diags);
  auto [resources, resource_diags] = ResourceMetadatas(ctx);
  response->Diagnostics.Append(resource_diags);
  // Errors are checked only after the four lookups, so one response reports the problems of every
  // kind at once.
  if (response->Diagnostics.HasError()) return;

  response->DataSources = std::move(data_sources);
  response->EphemeralResources = std::move(ephemeral_resources);
  response->Functions = std::move(functions);
  response->Resources = std::move(resources);
}

}  // namespace fwserver
