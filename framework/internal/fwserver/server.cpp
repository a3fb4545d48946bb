/*
 * Holds the provider and answers for its type name, its schemas and its stored configure data. The
 * type name and both schemas are filled on first use: the lock is taken, a filled cache is
 * returned, and otherwise the provider is asked while the lock is still held. Callers that arrive
 * meanwhile wait and then find the cache filled.
 */
#include "framework/internal/fwserver/server.h"

#include "common/error.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/provider/meta_schema_request.h"
#include "framework/provider/metadata.h"
#include "framework/provider/provider_with_meta_schema.h"
#include "framework/provider/schema_request.h"

namespace fwserver {

using framework_logging::FrameworkTrace;

Server::Server(std::shared_ptr<const provider::Provider> provider)
    : provider_(std::move(provider)) {
  // The other methods use the provider without a null check, so a null one is stopped here.
  if (provider_ == nullptr) zestor::Panic("fwserver::Server made without a provider");
}

std::any Server::DataSourceConfigureData() const {
  // The copy is made under the lock because ConfigureProvider may be replacing the value on
  // another thread. The same holds for the three getters that follow.
  std::lock_guard lock(configure_data_mutex_);
  return data_source_configure_data_;
}

std::any Server::ResourceConfigureData() const {
  std::lock_guard lock(configure_data_mutex_);
  return resource_configure_data_;
}

std::any Server::EphemeralResourceConfigureData() const {
  std::lock_guard lock(configure_data_mutex_);
  return ephemeral_resource_configure_data_;
}

std::optional<provider::Deferred> Server::Deferred() const {
  std::lock_guard lock(configure_data_mutex_);
  return deferred_;
}

std::string Server::ProviderTypeName(const zestor::Context& ctx) {
  FrameworkTrace(ctx, "Checking ProviderTypeName lock");
  std::lock_guard lock(provider_type_name_mutex_);
  // The empty string doubles as the mark for "not filled yet", which is why an empty name leads to
  // another provider call.
  if (!provider_type_name_.empty()) return provider_type_name_;

  provider::MetadataResponse response;
  FrameworkTrace(ctx, "Calling provider defined Provider Metadata");
  provider_->Metadata(ctx, provider::MetadataRequest{}, &response);
  FrameworkTrace(ctx, "Called provider defined Provider Metadata");
  provider_type_name_ = std::move(response.TypeName);
  return provider_type_name_;
}

std::pair<std::shared_ptr<const schema::Schema>, diag::Diagnostics> Server::ProviderSchema(
    const zestor::Context& ctx) {
  FrameworkTrace(ctx, "Checking ProviderSchema lock");
  std::lock_guard lock(provider_schema_mutex_);
  // The pointer alone says whether the cache is filled. A schema with errors counts as filled and
  // is not asked for again.
  if (provider_schema_ != nullptr) return {provider_schema_, provider_schema_diags_};

  provider::SchemaResponse response;
  FrameworkTrace(ctx, "Calling provider defined Provider Schema");
  provider_->Schema(ctx, provider::SchemaRequest{}, &response);
  FrameworkTrace(ctx, "Called provider defined Provider Schema");
  // From here on the schema is const, so callers can share this one object without a lock.
  auto stored = std::make_shared<const schema::Schema>(std::move(response.Schema));
  diag::Diagnostics diagnostics = std::move(response.Diagnostics);
  // The check's findings go after the provider's own, and both are cached as one list.
  diagnostics.Append(stored->ValidateImplementation(ctx));
  provider_schema_ = std::move(stored);
  provider_schema_diags_ = std::move(diagnostics);
  return {provider_schema_, provider_schema_diags_};
}

std::pair<std::shared_ptr<const schema::Schema>, diag::Diagnostics> Server::ProviderMetaSchema(
    const zestor::Context& ctx) {
  // The extension is looked for before any lock or trace, so a provider without it costs one cast
  // and leaves no log records.
  const auto* with_meta_schema =
      dynamic_cast<const provider::ProviderWithMetaSchema*>(provider_.get());
  if (with_meta_schema == nullptr) return {nullptr, diag::Diagnostics()};

  FrameworkTrace(ctx, "Provider implements ProviderWithMetaSchema");
  FrameworkTrace(ctx, "Checking ProviderMetaSchema lock");
  std::lock_guard lock(provider_meta_schema_mutex_);
  if (provider_meta_schema_ != nullptr) {
    return {provider_meta_schema_, provider_meta_schema_diags_};
  }

  provider::MetaSchemaResponse response;
  FrameworkTrace(ctx, "Calling provider defined Provider MetaSchema");
  with_meta_schema->MetaSchema(ctx, provider::MetaSchemaRequest{}, &response);
  FrameworkTrace(ctx, "Called provider defined Provider MetaSchema");
  auto stored = std::make_shared<const schema::Schema>(std::move(response.Schema));
  diag::Diagnostics diagnostics = std::move(response.Diagnostics);
  diagnostics.Append(stored->ValidateImplementation(ctx));
  provider_meta_schema_ = std::move(stored);
  provider_meta_schema_diags_ = std::move(diagnostics);
  return {provider_meta_schema_, provider_meta_schema_diags_};
}

fwserver::ServerCapabilities Server::ServerCapabilities() const {
  return fwserver::ServerCapabilities{
      .GetProviderSchemaOptional = true,
      .MoveResourceState = true,
      .PlanDestroy = true,
  };
}

}  // namespace fwserver
