// Encoding of a decoded provider configuration back into its wire form.
#pragma once

#include <optional>
#include <utility>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/provider/config.h"
#include "protocol/ovprotov6/dynamic_value.h"

namespace toproto6 {

// Absent stays absent. Otherwise nested list and set blocks that are null
// become empty collections again, and the raw value is written as
// MessagePack under the schema's wire type into a DynamicValue with only
// MsgPack set. On failure the result is absent and the diagnostics hold one
// "Unable to Convert Configuration" error.
std::pair<std::optional<ovprotov6::DynamicValue>, diag::Diagnostics> Config(
    const zestor::Context& ctx, const std::optional<ovsdk::Config>& config);

}  // namespace toproto6
