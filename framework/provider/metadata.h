// The provider's Metadata operation: its type name and version.
#pragma once

#include <string>

namespace provider {

struct MetadataRequest {};

struct MetadataResponse {
  // The prefix of every resource and data-source type name ("zestor").
  std::string TypeName;
  std::string Version;
};

}  // namespace provider
