// Module-private: the deep comparison behind Value::Equal, Value::Diff and the
// set-element step.
#pragma once

#include "common/result.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes::internal {

// Whether the deep comparison finds no difference between a and b. Fails when
// one has no type ("cannot diff value missing type"), when their kinds differ
// ("Can't diff values of different types"), and on walking errors.
zestor::Result<bool> DeepEqual(const Value& a, const Value& b);

}  // namespace ovtypes::internal
