// Walking values and paths.
//
// Walk visits a value depth first with the path of each spot. WalkAttributePath
// follows a path from a start, one step at a time.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/attribute_path_stepper.h"
#include "protocol/ovtypes/value.h"

namespace ovtypes {

// Called for every visited spot; answers whether to visit its children, or an
// error. ErrStopWalking() ends the walk without error.
using WalkCallback = std::function<zestor::Result<bool>(const AttributePath&, const Value&)>;

// Visits `value` (empty path) and, where the callback asks and the value is
// known and not null, its children: object attributes (AttributeName) and map
// elements (ElementKeyString) in ascending key order, list and tuple elements
// (ElementKeyInt) and set elements (ElementKeyValue) in stored order. A
// callback error other than ErrStopWalking() ends the walk and is returned as
// an AttributePathError at the spot's path (unless it already holds one).
zestor::Error Walk(const Value& value, const WalkCallback& callback);

// The generic containers WalkAttributePath can walk through besides Type,
// Value and AttributePathStepper: a map answers AttributeName and
// ElementKeyString steps by key, a list a non-negative in-range ElementKeyInt.
using AnyMap = std::map<std::string, std::any>;
using AnyList = std::vector<std::any>;

struct AttributePathWalk {
  // Where the walk ended: the final result, or the spot where a step failed.
  std::any result;
  // The steps not taken (empty on success).
  AttributePath remaining;
  zestor::Error error;
};

// Follows `path` from `start`, which may hold a Type, a Value, an AnyMap, an
// AnyList, a std::shared_ptr<const AttributePathStepper> or a
// const AttributePathStepper*. With an empty path, returns the start. A start
// of any other kind gives ErrNotAttributePathStepper(); a failed step returns
// the spot before it, the steps from the failed one on, and the step's error.
AttributePathWalk WalkAttributePath(std::any start, const AttributePath& path);

}  // namespace ovtypes
