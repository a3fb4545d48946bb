// GetMetadata: the lists of every type and function the provider declares.
#pragma once

#include <vector>

#include "framework/diag/diagnostics.h"
#include "framework/internal/fwserver/server_capabilities.h"
#include "framework/internal/fwserver/type_metadata.h"

namespace fwserver {

struct GetMetadataRequest {};

struct GetMetadataResponse {
  std::vector<DataSourceMetadata> DataSources;
  diag::Diagnostics Diagnostics;
  std::vector<EphemeralResourceMetadata> EphemeralResources;
  std::vector<FunctionMetadata> Functions;
  std::vector<ResourceMetadata> Resources;
  fwserver::ServerCapabilities ServerCapabilities;
};

}  // namespace fwserver
