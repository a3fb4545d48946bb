// EphemeralResource: the contract of a ephemeral resource type as far as the provider contract
// needs it: its type name and its schema. The rest of the ephemeral resource machinery is not part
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

struct EphemeralResourceMetadataRequest {
  // The provider's type name, the usual prefix of the ephemeral resource type name.
  std::string ProviderTypeName;
};

struct EphemeralResourceMetadataResponse {
  std::string TypeName;
};

struct EphemeralResourceSchemaRequest {};

struct EphemeralResourceSchemaResponse {
  schema::Schema Schema;
  diag::Diagnostics Diagnostics;
};

class EphemeralResource {
 public:
  virtual ~EphemeralResource() = default;

  virtual void Metadata(const zestor::Context& ctx, const EphemeralResourceMetadataRequest& request,
                        EphemeralResourceMetadataResponse* response) const = 0;
  virtual void Schema(const zestor::Context& ctx, const EphemeralResourceSchemaRequest& request,
                      EphemeralResourceSchemaResponse* response) const = 0;

  // The class name as %T prints it in messages; the demangled C++ name.
  virtual std::string TypeName() const;
};

// Makes a fresh ephemeral resource object.
using EphemeralResourceFactory = std::function<std::unique_ptr<EphemeralResource>()>;

}  // namespace provider
