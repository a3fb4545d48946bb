// ZestorProvider: the "zestor" provider. It declares an empty configuration
// schema, no resources and no data sources, and serves the catalogue of check
// functions. It holds only its version text, so one object may serve any
// number of requests at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/context.h"
#include "framework/function/function.h"
#include "framework/provider/configure.h"
#include "framework/provider/data_source.h"
#include "framework/provider/metadata.h"
#include "framework/provider/provider.h"
#include "framework/provider/provider_with_functions.h"
#include "framework/provider/resource.h"
#include "framework/provider/schema_request.h"

namespace provider {

class ZestorProvider final : public ProviderWithFunctions {
 public:
  explicit ZestorProvider(std::string version) : version_(std::move(version)) {}

  // Nothing to configure: the response is left as it is.
  void Configure(const zestor::Context& ctx, const ConfigureRequest& request,
                 ConfigureResponse* response) const override;
  std::vector<DataSourceFactory> DataSources(const zestor::Context& ctx) const override;
  // TypeName "zestor" and the version given at construction.
  void Metadata(const zestor::Context& ctx, const MetadataRequest& request,
                MetadataResponse* response) const override;
  std::vector<ResourceFactory> Resources(const zestor::Context& ctx) const override;
  // An empty provider schema, without diagnostics.
  void Schema(const zestor::Context& ctx, const SchemaRequest& request,
              SchemaResponse* response) const override;
  // The check-function factories in catalogue order.
  std::vector<function::FunctionFactory> Functions(const zestor::Context& ctx) const override;

  const std::string& version() const { return version_; }

 private:
  const std::string version_;
};

// Makes a new provider on each call.
using ProviderFactory = std::function<std::shared_ptr<Provider>()>;

// A factory whose every call creates a new ZestorProvider holding `version`.
ProviderFactory New(std::string version);

}  // namespace provider
