#include "framework/internal/toproto6/config.h"

#include <map>
#include <string>
#include <vector>

#include "framework/attr/type.h"
#include "protocol/ovtypes/payload.h"

namespace toproto6 {
namespace {

// The raw value with every null list or set block of the schema's top level
// made an empty collection of its type; the host expects blocks that way.
ovtypes::Value EmptyNullBlocks(const zestor::Context& ctx, const ovsdk::Config& config) {
  const ovtypes::Value& raw = config.Raw;
  const std::map<std::string, ovtypes::Value>* attributes = raw.MapPayload();
  if (attributes == nullptr || config.Schema.Blocks.empty()) return raw;

  std::map<std::string, ovtypes::Value> changed = *attributes;
  bool any = false;
  for (const auto& [name, block] : config.Schema.Blocks) {
    if (block == nullptr) continue;
    const attr::AnyType block_type = block->Type();
    if (!block_type) continue;
    const ovtypes::Type wire_type = block_type->OrvaneType(ctx);
    if (!wire_type.IsValid()) continue;
    if (wire_type.Kind() != ovtypes::TypeKind::kList &&
        wire_type.Kind() != ovtypes::TypeKind::kSet) {
      continue;
    }
    auto it = changed.find(name);
    if (it == changed.end() || !it->second.IsNull()) continue;
    zestor::Result<ovtypes::Value> empty =
        ovtypes::NewValueChecked(it->second.Type(), std::vector<ovtypes::Value>{});
    if (!empty.ok()) continue;
    it->second = std::move(*empty);
    any = true;
  }
  if (!any) return raw;
  zestor::Result<ovtypes::Value> rebuilt = ovtypes::NewValueChecked(raw.Type(), std::move(changed));
  return rebuilt.ok() ? std::move(*rebuilt) : raw;
}

}  // namespace

std::pair<std::optional<ovprotov6::DynamicValue>, diag::Diagnostics> Config(
    const zestor::Context& ctx, const std::optional<ovsdk::Config>& config) {
  diag::Diagnostics diagnostics;
  if (!config) return {std::nullopt, diagnostics};

  const ovtypes::Value raw = EmptyNullBlocks(ctx, *config);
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
