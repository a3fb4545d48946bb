// The provider's Schema operation: the provider configuration schema.
#pragma once

#include "framework/diag/diagnostics.h"
#include "framework/provider/schema/schema.h"

namespace provider {

struct SchemaRequest {};

struct SchemaResponse {
  schema::Schema Schema;
  diag::Diagnostics Diagnostics;
};

}  // namespace provider
