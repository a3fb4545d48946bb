/*
 * Answers the framework's provider calls without reading the context or the request: the replies
 * come from constants, the version text held since construction, and the shared function
 * catalogue. New supplies the factory through which such an object is obtained.
 */
#include "internal/provider/zestor_provider.h"

#include <utility>

#include "framework/provider/schema/schema.h"
#include "internal/provider/function_catalogue.h"

namespace provider {

void ZestorProvider::Configure(const zestor::Context& /*ctx*/, const ConfigureRequest& /*request*/,
                               ConfigureResponse* /*response*/) const {}

std::vector<DataSourceFactory> ZestorProvider::DataSources(const zestor::Context& /*ctx*/) const {
  return {};
}

void ZestorProvider::Metadata(const zestor::Context& /*ctx*/, const MetadataRequest& /*request*/,
                              MetadataResponse* response) const {
  response->TypeName = "zestor";
  response->Version = version_;
}

std::vector<ResourceFactory> ZestorProvider::Resources(const zestor::Context& /*ctx*/) const {
  return {};
}

void ZestorProvider::Schema(const zestor::Context& /*ctx*/, const SchemaRequest& /*request*/,
                            SchemaResponse* response) const {
  response->Schema = schema::Schema{};
}

std::vector<function::FunctionFactory> ZestorProvider::Functions(
    const zestor::Context& /*ctx*/) const {
  return CheckFunctionFactories();
}

ProviderFactory New(std::string version) {
  // The closure owns the text and copies it into the new provider on each call, so one factory can
  // be called repeatedly with the same version.
  return [version = std::move(version)]() -> std::shared_ptr<Provider> {
    return std::make_shared<ZestorProvider>(version);
  };
}

}  // namespace provider
