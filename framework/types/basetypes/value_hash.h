// A hash of wire values that equal values share (ovtypes::Value::Equal), so
// duplicate searches compare only the values that may be equal.
#pragma once

#include <cstddef>

#include "protocol/ovtypes/value.h"

namespace basetypes {

// Equal values give equal hashes: numbers hash by their exact value (1 and
// 1.0 at any precision agree), set elements in any order, types not at all.
size_t EqualityHash(const ovtypes::Value& value);

}  // namespace basetypes
