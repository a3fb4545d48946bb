// Resource: the contract of a resource type as far as the provider contract needs it:
// its type name and its schema. The rest of the resource machinery is not part
// of this framework. Objects are made by factories, one fresh object per
// lookup.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/provider/schema/schema.h"

namespace provider {

struct ResourceMetadataRequest {
  // The provider's type name, the usual prefix of the resource type name.
  std::string ProviderTypeName;
};

struct ResourceMetadataResponse {
  std::string TypeName;
};

struct ResourceSchemaRequest {};

struct ResourceSchemaResponse {
  schema::Schema Schema;
  diag::Diagnostics Diagnostics;
};

class Resource {
 public:
  virtual ~Resource() = default;

  virtual void Metadata(const zestor::Context& ctx, const ResourceMetadataRequest& request,
                        ResourceMetadataResponse* response) const = 0;
  virtual void Schema(const zestor::Context& ctx, const ResourceSchemaRequest& request,
                      ResourceSchemaResponse* response) const = 0;

  // The class name as %T prints it in messages; the demangled C++ name.
  virtual std::string TypeName() const;
};

// Makes a fresh resource object.
using ResourceFactory = std::function<std::unique_ptr<Resource>()>;

}  // namespace provider
