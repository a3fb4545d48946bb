// What lists, sets and tuples share about their elements: their text for
// String and their wire values for ToOrvaneValue.
#pragma once

#include <string>
#include <vector>

#include "common/context.h"
#include "common/result.h"
#include "framework/attr/any_value.h"
#include "protocol/ovtypes/value.h"

namespace basetypes {

// The elements' texts between brackets, joined by commas: "[a,b]".
std::string ElementsText(const std::vector<attr::AnyValue>& elements);

// Each element's wire value, in order; the first element that has none
// gives the error.
zestor::Result<std::vector<ovtypes::Value>> WireElementValues(
    const zestor::Context& ctx, const std::vector<attr::AnyValue>& elements);

}  // namespace basetypes
