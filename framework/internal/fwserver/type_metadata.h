// The name records of the metadata listing: one per data source, ephemeral
// resource, function and resource type the provider declares.
#pragma once

#include <string>

namespace fwserver {

struct DataSourceMetadata {
  std::string TypeName;
  bool operator==(const DataSourceMetadata&) const = default;
};

struct EphemeralResourceMetadata {
  std::string TypeName;
  bool operator==(const EphemeralResourceMetadata&) const = default;
};

struct FunctionMetadata {
  std::string Name;
  bool operator==(const FunctionMetadata&) const = default;
};

struct ResourceMetadata {
  std::string TypeName;
  bool operator==(const ResourceMetadata&) const = default;
};

}  // namespace fwserver
