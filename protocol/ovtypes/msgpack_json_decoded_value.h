// Shared by the MessagePack and JSON value readers: building a decoded
// composite through the checked construction.
#pragma once

#include "common/result.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes::internal {

// NewValueChecked(type, payload) for a value decoded at `path`. Input from
// outside can make the construction fail (a repeated key that leaves a
// required attribute unset, elements whose types differ below a nested
// dynamic part); the failure is reported at `path`, followed by the
// construction's own path inside the value when it names one.
zestor::Result<Value> BuildDecodedValue(const Type& type, Payload payload,
                                        const AttributePath& path);

}  // namespace ovtypes::internal
