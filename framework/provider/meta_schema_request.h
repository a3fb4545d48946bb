// The MetaSchema operation of ProviderWithMetaSchema: the schema of the
// provider meta data that configurations may attach to their resources.
#pragma once

#include "framework/diag/diagnostics.h"
#include "framework/provider/schema/schema.h"

namespace provider {

struct MetaSchemaRequest {};

struct MetaSchemaResponse {
  schema::Schema Schema;
  diag::Diagnostics Diagnostics;
};

}  // namespace provider
