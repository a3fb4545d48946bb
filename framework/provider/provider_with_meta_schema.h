// ProviderWithMetaSchema: a provider that also declares a provider meta
// schema.
#pragma once

#include "common/context.h"
#include "framework/provider/meta_schema_request.h"
#include "framework/provider/provider.h"

namespace provider {

class ProviderWithMetaSchema : public virtual Provider {
 public:
  virtual void MetaSchema(const zestor::Context& ctx, const MetaSchemaRequest& request,
                          MetaSchemaResponse* response) const = 0;
};

}  // namespace provider
