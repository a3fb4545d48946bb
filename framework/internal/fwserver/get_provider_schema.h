// GetProviderSchema: every schema and function definition of the provider.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/diag/diagnostics.h"
#include "framework/function/definition.h"
#include "framework/internal/fwserver/server_capabilities.h"
#include "framework/provider/schema/schema.h"

namespace fwserver {

struct GetProviderSchemaRequest {};

struct GetProviderSchemaResponse {
  fwserver::ServerCapabilities ServerCapabilities;
  // The provider configuration schema; null until stored.
  std::shared_ptr<const schema::Schema> Provider;
  // The provider meta schema; null when the provider declares none.
  std::shared_ptr<const schema::Schema> ProviderMeta;
  std::map<std::string, schema::Schema> ResourceSchemas;
  std::map<std::string, schema::Schema> DataSourceSchemas;
  std::map<std::string, schema::Schema> EphemeralResourceSchemas;
  std::map<std::string, function::Definition> FunctionDefinitions;
  diag::Diagnostics Diagnostics;
};

}  // namespace fwserver
