// Module-private: the children of a composite value, as the walk and the
// comparison visit them.
#pragma once

#include <functional>

#include "common/error.h"
#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes::internal {

// The payload's kind as messages name it ("std::string", "null", ...).
const char* PayloadKindName(const Value::Storage& payload);

using ChildVisitor = std::function<zestor::Error(const AttributePathStep&, const Value&)>;

// Calls `visit` for each child of a known, non-null value by its type: object
// attributes (AttributeName) and map elements (ElementKeyString) in ascending
// key order, list and tuple elements (ElementKeyInt) and set elements
// (ElementKeyValue) in stored order; primitives and DynamicPseudoType values
// have none. Stops at and returns the first error. A payload that does not
// match the composite type gives an error (without a path).
zestor::Error ForEachChild(const Value& value, const ChildVisitor& visit);

}  // namespace ovtypes::internal
