/*
 * Builds the GetMetadata answer by converting capabilities and diagnostics and reducing each of
 * the lists to bare names. No schema or function definition is converted, and no step adds a
 * diagnostic of its own.
 */
#include "framework/internal/toproto6/get_metadata_response.h"

#include "framework/internal/toproto6/diagnostics.h"
#include "framework/internal/toproto6/server_capabilities.h"

namespace toproto6 {

ovprotov6::GetMetadataResponse GetMetadataResponse(const zestor::Context& ctx,
                                                   const fwserver::GetMetadataResponse& response) {
  ovprotov6::GetMetadataResponse out;
  // The address of a member is never null, so the capabilities record is present in every answer.
  out.ServerCapabilities = ServerCapabilities(&response.ServerCapabilities);
  out.Diagnostics = Diagnostics(ctx, response.Diagnostics);
  for (const fwserver::DataSourceMetadata& data_source : response.DataSources) {
    out.DataSources.push_back({.TypeName = data_source.TypeName});
  }
  for (const fwserver::EphemeralResourceMetadata& ephemeral : response.EphemeralResources) {
    out.EphemeralResources.push_back({.TypeName = ephemeral.TypeName});
  }
  // Functions are identified by Name, where the other lists carry a TypeName.
  for (const fwserver::FunctionMetadata& function : response.Functions) {
    out.Functions.push_back({.Name = function.Name});
  }
  for (const fwserver::ResourceMetadata& resource : response.Resources) {
    out.Resources.push_back({.TypeName = resource.TypeName});
  }
  return out;
}

}  // namespace toproto6
