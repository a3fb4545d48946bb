// jsonUnmarshal: decodes the JSON value form against an expected type.
#pragma once

#include <string_view>

#include "common/result.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/decode_limits.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"
#include "protocol/ovtypes/value_from_json_opts.h"

namespace ovtypes {

// How many dynamically-typed values ({"type":...,"value":...}) may enclose
// one another. Each one reads its value's text once more before decoding it
// (its type may come after the value), so the bytes of the innermost are read
// once per enclosing level: the limit keeps that work a small multiple of the
// input. Values from real configurations hold concrete types and nest one or
// two such levels.
inline constexpr int kMaxJSONDynamicNesting = 8;

// Decodes the first JSON value of `data` against `type`, reporting errors at
// `path` and below it; text after the value is ignored. Numbers are taken
// from their literal text (512-bit precision, nearest-even), never through a
// binary float. JSON null is a null value in every type; the form cannot
// express unknown values. Composites nested deeper than
// kMaxJSONNestingDepth are refused, dynamically-typed values inside more than
// kMaxJSONDynamicNesting others, and a value that holds more than
// `limits.max_values` values, itself and the null attributes filled in for
// absent ones included.
zestor::Result<Value> jsonUnmarshal(std::string_view data, const Type& type,
                                    const AttributePath& path, const ValueFromJSONOpts& opts,
                                    const DecodeLimits& limits = DecodeLimits());

}  // namespace ovtypes
