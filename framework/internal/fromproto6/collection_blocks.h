// The list and set nested blocks of a configuration: the host sends an
// absent block as an empty collection, the framework holds it as a null.
// Both directions of that translation rewrite the same attributes.
#pragma once

#include <functional>
#include <optional>

#include "common/context.h"
#include "framework/provider/schema/schema.h"
#include "protocol/ovtypes/value.h"

namespace fromproto6 {

// `raw` with each attribute that belongs to a list or set block of the
// schema's top level replaced by what `replace` returns for it (nothing:
// kept as it is). A value that is not a known object is returned unchanged.
ovtypes::Value RewriteCollectionBlocks(
    const zestor::Context& ctx, const ovtypes::Value& raw, const schema::Schema& schema,
    const std::function<std::optional<ovtypes::Value>(const ovtypes::Value&)>& replace);

}  // namespace fromproto6
