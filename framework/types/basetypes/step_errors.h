// The errors of ApplyOrvane5AttributePathStep for steps a type cannot take.
#pragma once

#include <string>

#include "common/error.h"
#include "protocol/ovtypes/attribute_path_step.h"

namespace basetypes {

// "cannot apply AttributePathStep <step kind> to <type rendering>": primitive
// and Dynamic types take no step.
zestor::Error PrimitiveStepError(const ovtypes::AttributePathStep& step,
                                 const std::string& type_text);

// "cannot apply step <step kind> to <class>" ("ListType", "ObjectType", ...).
zestor::Error CollectionStepError(const ovtypes::AttributePathStep& step, const char* class_name);

}  // namespace basetypes
