// jsonUnmarshal: decodes the JSON value form against an expected type.
#pragma once

#include <string_view>

#include "common/result.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"
#include "protocol/ovtypes/value_from_json_opts.h"

namespace ovtypes {

// Decodes the first JSON value of `data` against `type`, reporting errors at
// `path` and below it; text after the value is ignored. Numbers are taken
// from their literal text (512-bit precision, nearest-even), never through a
// binary float. JSON null is a null value in every type; the form cannot
// express unknown values. Composites nested deeper than
// kMaxJSONNestingDepth are refused.
zestor::Result<Value> jsonUnmarshal(std::string_view data, const Type& type,
                                    const AttributePath& path, const ValueFromJSONOpts& opts);

}  // namespace ovtypes
