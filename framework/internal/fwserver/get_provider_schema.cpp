/*
 * Gathers the provider's schemas and function definitions into one response, in a fixed order:
 * provider, provider meta, resources, data sources, functions, ephemeral resources. The first two
 * come from the server's caches as shared pointers, the others as maps by name.
 */
#include "framework/internal/fwserver/get_provider_schema.h"

#include "framework/internal/fwserver/server.h"

namespace fwserver {

// Each step appends its diagnostics and the first step with an error stops
// the rest; what earlier steps stored stays.
void Server::GetProviderSchema(const zestor::Context& ctx, const GetProviderSchemaRequest&,
                               GetProviderSchemaResponse* response) {
  if (response == nullptr) return;
  // Set before the first step, so the capabilities are present even when a schema fails.
  response->ServerCapabilities = ServerCapabilities();

  auto [provider_schema, provider_diags] = ProviderSchema(ctx);
  response->Diagnostics.Append(provider_diags);
  // Only this step's own diagnostics are tested, here and below. Warnings, or errors that the
  // response already held, do not stop the work.
  if (provider_diags.HasError()) return;
  response->Provider = std::move(provider_schema);

  auto [meta_schema, meta_diags] = ProviderMetaSchema(ctx);
  response->Diagnostics.Append(meta_diags);
  if (meta_diags.HasError()) return;
  // For a provider without a meta schema this stores null, with no diagnostics, and the next steps
  // still run.
  response->ProviderMeta = std::move(meta_schema);

  auto [resource_schemas, resource_diags] = ResourceSchemas(ctx);
  response->Diagnostics.Append(resource_diags);
  if (resource_diags.HasError()) return;
  response->ResourceSchemas = std::move(resource_schemas);

  auto [data_source_schemas, data_source_diags] = DataSourceSchemas(ctx);
  response->Diagnostics.Append(data_source_diags);
  if (data_source_diags.HasError()) return;
  response->DataSourceSchemas = std::move(data_source_schemas);

  auto [definitions, function_diags] = FunctionDefinitions(ctx);
  response->Diagnostics.Append(function_diags);
  if (function_diags.HasError()) return;
  response->FunctionDefinitions = std::move(definitions);

  auto [ephemeral_schemas, ephemeral_diags] = EphemeralResourceSchemas(ctx);
  response->Diagnostics.Append(ephemeral_diags);
  if (ephemeral_diags.HasError()) return;
  response->EphemeralResourceSchemas = std::move(ephemeral_schemas);
}

}  // namespace fwserver
