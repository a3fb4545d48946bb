/*
 * Encodes a provider configuration as MessagePack for the host. The raw value first passes through
 * the block rewriter, with EmptyIfNull deciding for each block whether it is replaced, and the
 * outcome is then marshalled under the schema's wire type. The rewrite has to come first, since
 * otherwise null blocks would be written as nulls.
 */
#include "framework/internal/toproto6/config.h"

#include <string>
#include <vector>

#include "framework/internal/fromproto6/collection_blocks.h"
#include "protocol/ovtypes/payload.h"

namespace toproto6 {
namespace {

// A null list or set block becomes an empty collection of its type, as the
// host expects an absent block.
std::optional<ovtypes::Value> EmptyIfNull(const ovtypes::Value& block) {
  // An empty optional means "no replacement", so a block that is not null keeps its value.
  if (!block.IsNull()) return std::nullopt;
  // The checked constructor reports a type that cannot take an element list instead of building a
  // wrong value; such a block simply stays null.
  zestor::Result<ovtypes::Value> empty =
      ovtypes::NewValueChecked(block.Type(), std::vector<ovtypes::Value>{});
  if (!empty.ok()) return std::nullopt;
  return std::move(*empty);
}

}  // namespace

std::pair<std::optional<ovprotov6::DynamicValue>, diag::Diagnostics> Config(
    const zestor::Context& ctx, const std::optional<ovsdk::Config>& config) {
  diag::Diagnostics diagnostics;
  if (!config) return {std::nullopt, diagnostics};

  const ovtypes::Value raw =
      fromproto6::RewriteCollectionBlocks(ctx, config->Raw, config->Schema, EmptyIfNull);
  // The type comes from the schema, not from the value, so a raw value of another shape, such as a
  // text under an object schema, fails here and becomes a diagnostic.
  zestor::Result<std::string> encoded = raw.MarshalMsgPack(config->Schema.OrvaneType(ctx));
  if (!encoded.ok()) {
    diagnostics.AddError(
        "Unable to Convert Configuration",
        "An unexpected error was encountered when converting the configuration to the protocol "
        "type. This is always an issue in orvane-plugin-framework used to implement the provider "
        "and should be reported to the provider developers.\n\n"
        "Please report this to the provider developer:\n\n"
        "Unable to create DynamicValue: " +
            encoded.error().Message());
    return {std::nullopt, diagnostics};
  }
  return {ovprotov6::DynamicValue{.MsgPack = std::move(*encoded), .JSON = std::nullopt},
          diagnostics};
}

}  // namespace toproto6
