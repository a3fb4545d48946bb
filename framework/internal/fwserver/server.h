// Server: the framework server between the protocol bridge and the provider.
// It answers the provider-level questions (type name, schemas, the lists of
// functions and types), looks functions up, runs the call step of a function
// call, and runs provider configuration and its validation.
//
// Each list or schema is asked of the provider once per server, under that
// cache's own lock held across the provider call, and kept together with its
// diagnostics, errors included: later requests get the same answer. The only
// nested locking is a factory-cache lock held while the type-name lock is
// taken, never the reverse. Single-function definitions are cached under a
// reader-writer lock, read-locked for lookups. Every operation is safe to
// call from any number of request threads at once.
//
// Operations take the request context first; it carries the framework's
// logging (trace records for every provider call) and cancellation.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/function/definition.h"
#include "framework/function/func_error.h"
#include "framework/function/function.h"
#include "framework/internal/fwserver/call_function.h"
#include "framework/internal/fwserver/get_functions.h"
#include "framework/internal/fwserver/get_metadata.h"
#include "framework/internal/fwserver/get_provider_schema.h"
#include "framework/internal/fwserver/server_capabilities.h"
#include "framework/internal/fwserver/type_metadata.h"
#include "framework/internal/fwserver/validate_provider_config.h"
#include "framework/provider/configure.h"
#include "framework/provider/data_source.h"
#include "framework/provider/deferred.h"
#include "framework/provider/ephemeral_resource.h"
#include "framework/provider/provider.h"
#include "framework/provider/resource.h"
#include "framework/provider/schema/schema.h"

namespace fwserver {

// Registered factories by name. Maps handed out by the server are never
// changed after they are filled.
using FunctionFactories = std::map<std::string, function::FunctionFactory, std::less<>>;
using ResourceFactories = std::map<std::string, provider::ResourceFactory, std::less<>>;
using DataSourceFactories = std::map<std::string, provider::DataSourceFactory, std::less<>>;
using EphemeralResourceFactories =
    std::map<std::string, provider::EphemeralResourceFactory, std::less<>>;

class Server {
 public:
  // `provider` must not be null.
  explicit Server(std::shared_ptr<const provider::Provider> provider);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::shared_ptr<const provider::Provider>& Provider() const { return provider_; }

  // What the last successful ConfigureProvider stored (empty before).
  std::any DataSourceConfigureData() const;
  std::any ResourceConfigureData() const;
  std::any EphemeralResourceConfigureData() const;
  std::optional<provider::Deferred> Deferred() const;

  // --- Provider-level caches --------------------------------------------

  // The provider's type name. An empty answer is asked for again next time.
  std::string ProviderTypeName(const zestor::Context& ctx);
  // The provider configuration schema (never null) and its diagnostics,
  // the provider's own followed by the schema's implementation check.
  std::pair<std::shared_ptr<const schema::Schema>, diag::Diagnostics> ProviderSchema(
      const zestor::Context& ctx);
  // The provider meta schema, null when the provider does not offer
  // ProviderWithMetaSchema, and its diagnostics.
  std::pair<std::shared_ptr<const schema::Schema>, diag::Diagnostics> ProviderMetaSchema(
      const zestor::Context& ctx);

  // --- Functions ----------------------------------------------------------

  // The function factories by name (never null), with the diagnostics of
  // registration (missing and duplicate names; the first factory keeps a
  // name).
  std::pair<std::shared_ptr<const FunctionFactories>, diag::Diagnostics> FunctionFuncs(
      const zestor::Context& ctx);
  // A fresh object of the function named `name`, or a function error:
  // "Function Not Found: ..." after the registration errors.
  std::pair<std::unique_ptr<function::Function>, std::optional<function::FuncError>> Function(
      const zestor::Context& ctx, std::string_view name);
  // The definition of the function named `name` for a call, cached after the
  // first successful lookup; without the implementation check.
  std::pair<function::Definition, std::optional<function::FuncError>> FunctionDefinition(
      const zestor::Context& ctx, std::string_view name);
  // The definitions that pass their implementation check, by name, with
  // every diagnostic found on the way. Not cached.
  std::pair<std::map<std::string, function::Definition>, diag::Diagnostics> FunctionDefinitions(
      const zestor::Context& ctx);
  // One record per registered function name, in name order.
  std::pair<std::vector<FunctionMetadata>, diag::Diagnostics> FunctionMetadatas(
      const zestor::Context& ctx);

  // --- Requests -----------------------------------------------------------

  // A null response is left alone.
  void GetFunctions(const zestor::Context& ctx, const GetFunctionsRequest& request,
                    GetFunctionsResponse* response);
  void GetMetadata(const zestor::Context& ctx, const GetMetadataRequest& request,
                   GetMetadataResponse* response);
  void GetProviderSchema(const zestor::Context& ctx, const GetProviderSchemaRequest& request,
                         GetProviderSchemaResponse* response);
  // All three flags true, a fresh record each time.
  fwserver::ServerCapabilities ServerCapabilities() const;
  // A null request leaves the response untouched.
  void CallFunction(const zestor::Context& ctx, const CallFunctionRequest* request,
                    CallFunctionResponse* response);
  // A null request counts as an empty one that does not allow deferral.
  void ConfigureProvider(const zestor::Context& ctx, const provider::ConfigureRequest* request,
                         provider::ConfigureResponse* response);
  // A null request, or one without configuration, does nothing.
  void ValidateProviderConfig(const zestor::Context& ctx,
                              const ValidateProviderConfigRequest* request,
                              ValidateProviderConfigResponse* response);

  // --- Resources, data sources, ephemeral resources -----------------------

  std::pair<std::shared_ptr<const ResourceFactories>, diag::Diagnostics> ResourceFuncs(
      const zestor::Context& ctx);
  std::pair<std::shared_ptr<const DataSourceFactories>, diag::Diagnostics> DataSourceFuncs(
      const zestor::Context& ctx);
  std::pair<std::shared_ptr<const EphemeralResourceFactories>, diag::Diagnostics>
  EphemeralResourceFuncs(const zestor::Context& ctx);

  // A fresh object of the named type with the registration diagnostics, or
  // null with a "... Type Not Found" error appended.
  std::pair<std::unique_ptr<provider::Resource>, diag::Diagnostics> Resource(
      const zestor::Context& ctx, std::string_view type_name);
  std::pair<std::unique_ptr<provider::DataSource>, diag::Diagnostics> DataSource(
      const zestor::Context& ctx, std::string_view type_name);
  std::pair<std::unique_ptr<provider::EphemeralResource>, diag::Diagnostics> EphemeralResource(
      const zestor::Context& ctx, std::string_view type_name);

  // One record per registered type name, in name order.
  std::pair<std::vector<ResourceMetadata>, diag::Diagnostics> ResourceMetadatas(
      const zestor::Context& ctx);
  std::pair<std::vector<DataSourceMetadata>, diag::Diagnostics> DataSourceMetadatas(
      const zestor::Context& ctx);
  std::pair<std::vector<EphemeralResourceMetadata>, diag::Diagnostics> EphemeralResourceMetadatas(
      const zestor::Context& ctx);

  // The schemas that pass their implementation check, by type name. Not
  // cached.
  std::pair<std::map<std::string, schema::Schema>, diag::Diagnostics> ResourceSchemas(
      const zestor::Context& ctx);
  std::pair<std::map<std::string, schema::Schema>, diag::Diagnostics> DataSourceSchemas(
      const zestor::Context& ctx);
  std::pair<std::map<std::string, schema::Schema>, diag::Diagnostics> EphemeralResourceSchemas(
      const zestor::Context& ctx);

 private:
  const std::shared_ptr<const provider::Provider> provider_;

  // Guards the data ConfigureProvider stores; a host may configure twice.
  mutable std::mutex configure_data_mutex_;
  std::any data_source_configure_data_;
  std::any resource_configure_data_;
  std::any ephemeral_resource_configure_data_;
  std::optional<provider::Deferred> deferred_;

  std::shared_mutex function_definitions_mutex_;
  std::map<std::string, function::Definition, std::less<>> function_definitions_;

  std::shared_mutex function_funcs_mutex_;                   // shared once the factories are filled
  std::shared_ptr<const FunctionFactories> function_funcs_;  // null until filled
  diag::Diagnostics function_funcs_diags_;

  std::mutex provider_schema_mutex_;
  std::shared_ptr<const schema::Schema> provider_schema_;  // null until filled
  diag::Diagnostics provider_schema_diags_;

  std::mutex provider_meta_schema_mutex_;
  std::shared_ptr<const schema::Schema> provider_meta_schema_;  // null until filled
  diag::Diagnostics provider_meta_schema_diags_;

  std::mutex provider_type_name_mutex_;
  std::string provider_type_name_;

  std::mutex resource_types_mutex_;
  std::shared_ptr<const ResourceFactories> resource_funcs_;  // null until filled
  diag::Diagnostics resource_types_diags_;

  std::mutex data_source_types_mutex_;
  std::shared_ptr<const DataSourceFactories> data_source_funcs_;  // null until filled
  diag::Diagnostics data_source_types_diags_;

  std::mutex ephemeral_resource_funcs_mutex_;
  std::shared_ptr<const EphemeralResourceFactories> ephemeral_resource_funcs_;  // null until filled
  diag::Diagnostics ephemeral_resource_funcs_diags_;
};

}  // namespace fwserver
