// Provider: the contract of a provider object, the thing the framework
// server serves. Optional abilities are separate interfaces deriving from it
// (ProviderWithFunctions, ProviderWithMetaSchema, ...), found with
// dynamic_cast; they derive virtually so one class may offer several. A
// provider is shared by every request at once: its operations must be safe
// to call concurrently.
#pragma once

#include <vector>

#include "common/context.h"
#include "framework/provider/configure.h"
#include "framework/provider/data_source.h"
#include "framework/provider/metadata.h"
#include "framework/provider/resource.h"
#include "framework/provider/schema_request.h"

namespace provider {

class Provider {
 public:
  virtual ~Provider() = default;

  virtual void Configure(const zestor::Context& ctx, const ConfigureRequest& request,
                         ConfigureResponse* response) const = 0;
  virtual std::vector<DataSourceFactory> DataSources(const zestor::Context& ctx) const = 0;
  virtual void Metadata(const zestor::Context& ctx, const MetadataRequest& request,
                        MetadataResponse* response) const = 0;
  virtual std::vector<ResourceFactory> Resources(const zestor::Context& ctx) const = 0;
  virtual void Schema(const zestor::Context& ctx, const SchemaRequest& request,
                      SchemaResponse* response) const = 0;
};

}  // namespace provider
