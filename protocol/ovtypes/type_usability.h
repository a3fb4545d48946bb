// Module-private: the usability check behind Type::UsableAs, without the
// panic, for the checked value construction.
#pragma once

#include "common/result.h"
#include "protocol/ovtypes/type.h"

namespace ovtypes::internal {

// Type::UsableAs, except that an Object type with optional attributes that is
// asked gives the error "Objects with OptionalAttributes cannot be used."
// instead of stopping the process.
zestor::Result<bool> CheckedUsableAs(const Type& type, const Type& other);

}  // namespace ovtypes::internal
