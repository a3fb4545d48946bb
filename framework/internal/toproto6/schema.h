// Conversion of a framework schema into the protocol's schema record.
#pragma once

#include <optional>

#include "common/context.h"
#include "common/result.h"
#include "framework/provider/schema/schema.h"
#include "protocol/ovprotov6/schema.h"

namespace toproto6 {

// Absent for a null schema. Otherwise the schema's version and one block of
// version 0 with the attributes sorted by name and the nested blocks sorted
// by type name; deprecated when the schema has a deprecation message; the
// description is the Markdown text (kind Markdown) when there is one, else
// the plain text (kind plain). Fails when an attribute or a nested block
// cannot be converted: an attribute that is null or has no type, and any
// nested block, since the block contract carries no nesting mode to send.
zestor::Result<std::optional<ovprotov6::Schema>> Schema(const zestor::Context& ctx,
                                                        const schema::Schema* schema);

}  // namespace toproto6
