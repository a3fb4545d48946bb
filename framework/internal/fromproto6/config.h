// Decoding of a wire provider configuration against the provider schema.
#pragma once

#include <optional>
#include <utility>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/provider/config.h"
#include "framework/provider/schema/schema.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace fromproto6 {

// Absent configuration and no diagnostics for an absent wire value. A null
// schema gives an "Unable to Convert Configuration" error. Otherwise the
// wire value is decoded (JSON or MessagePack) under the schema's wire type;
// bytes that do not decode give an "Unable to Convert Configuration" error
// naming the decoder's error. Nested list and set blocks that arrive empty
// become nulls. The configuration holds the decoded value and a copy of the
// schema.
std::pair<std::optional<ovsdk::Config>, diag::Diagnostics> Config(
    const zestor::Context& ctx, const std::optional<ovprotov6::DynamicValue>& value,
    const schema::Schema* schema);

}  // namespace fromproto6
