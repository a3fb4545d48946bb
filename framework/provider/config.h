// Config: a decoded provider configuration, the raw wire value together with
// the schema it was decoded against. A plain value.
#pragma once

#include "framework/provider/schema/schema.h"
#include "protocol/ovtypes/value.h"

namespace ovsdk {

struct Config {
  ovtypes::Value Raw;
  schema::Schema Schema;
};

}  // namespace ovsdk
