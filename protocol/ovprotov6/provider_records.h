// The request and response records of the provider-level calls: metadata,
// schemas, provider configuration and stop.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ovprotov6/diagnostic.h"
#include "protocol/ovprotov6/dynamic_value.h"
#include "protocol/ovprotov6/function.h"
#include "protocol/ovprotov6/schema.h"
#include "protocol/ovprotov6/server_capabilities.h"

namespace ovprotov6 {

struct DataSourceMetadata {
  std::string TypeName;
};

struct ResourceMetadata {
  std::string TypeName;
};

struct EphemeralResourceMetadata {
  std::string TypeName;
};

struct FunctionMetadata {
  std::string Name;
};

struct GetMetadataRequest {};

// The lists keep the provider's order and can hold a name twice; GetProviderSchemaResponse uses
// maps, where each name is unique.
struct GetMetadataResponse {
  // The type carries its namespace because the member has the same name; unqualified, the name
  // would change meaning inside the struct, which C++ does not allow.
  std::optional<ovprotov6::ServerCapabilities> ServerCapabilities;
  ovprotov6::Diagnostics Diagnostics;
  std::vector<DataSourceMetadata> DataSources;
  std::vector<FunctionMetadata> Functions;
  std::vector<ResourceMetadata> Resources;
  std::vector<EphemeralResourceMetadata> EphemeralResources;
};

struct GetProviderSchemaRequest {};

struct GetProviderSchemaResponse {
  std::optional<ovprotov6::ServerCapabilities> ServerCapabilities;
  // Unset means no schema was given, which the conversion to the wire keeps apart from a schema
  // without a block.
  std::optional<Schema> Provider;
  std::optional<Schema> ProviderMeta;
  // Sorted by name, so walking the map gives the same order on each run.
  std::map<std::string, Schema> ResourceSchemas;
  std::map<std::string, Schema> DataSourceSchemas;
  std::map<std::string, Function> Functions;
  std::map<std::string, Schema> EphemeralResourceSchemas;
  ovprotov6::Diagnostics Diagnostics;
};

struct ValidateProviderConfigRequest {
  std::optional<DynamicValue> Config;
};

struct ValidateProviderConfigResponse {
  // Kept for the framework; the wire message has no such field.
  std::optional<DynamicValue> PreparedConfig;
  ovprotov6::Diagnostics Diagnostics;
};

struct ConfigureProviderClientCapabilities {
  // Starts as false, so capabilities that are present but not filled in do not allow deferral.
  bool DeferralAllowed = false;
};

struct ConfigureProviderRequest {
  std::string OrvaneVersion;
  std::optional<DynamicValue> Config;
  // Absent capabilities stay distinct from present ones with deferral off.
  std::optional<ConfigureProviderClientCapabilities> ClientCapabilities;
};

struct ConfigureProviderResponse {
  ovprotov6::Diagnostics Diagnostics;
};

struct StopProviderRequest {};

struct StopProviderResponse {
  // Empty on success.
  std::string Error;
};

}  // namespace ovprotov6
