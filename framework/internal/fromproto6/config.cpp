#include "framework/internal/fromproto6/config.h"

#include <map>
#include <string>
#include <vector>

#include "framework/attr/type.h"
#include "framework/internal/fromproto6/description_title.h"
#include "protocol/ovtypes/payload.h"

namespace fromproto6 {
namespace {

constexpr char kDescription[] = "configuration";

constexpr char kFrameworkIssue[] =
    "This is always an issue in orvane-plugin-framework used to implement the provider and should "
    "be reported to the provider developers.\n\n"
    "Please report this to the provider developer:\n\n";

// The decoded value with every empty list or set block of the schema's top
// level made a null of its type, as the framework represents absent blocks.
ovtypes::Value NullEmptyBlocks(const zestor::Context& ctx, const ovtypes::Value& raw,
                               const schema::Schema& schema) {
  const std::map<std::string, ovtypes::Value>* attributes = raw.MapPayload();
  if (attributes == nullptr || schema.Blocks.empty()) return raw;

  std::map<std::string, ovtypes::Value> changed = *attributes;
  bool any = false;
  for (const auto& [name, block] : schema.Blocks) {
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
    if (it == changed.end() || !it->second.IsKnown()) continue;
    const std::vector<ovtypes::Value>* elements = it->second.ListPayload();
    if (elements == nullptr || !elements->empty()) continue;
    it->second = ovtypes::NewValue(it->second.Type(), nullptr);
    any = true;
  }
  if (!any) return raw;
  zestor::Result<ovtypes::Value> rebuilt = ovtypes::NewValueChecked(raw.Type(), std::move(changed));
  return rebuilt.ok() ? std::move(*rebuilt) : raw;
}

}  // namespace

std::pair<std::optional<ovsdk::Config>, diag::Diagnostics> Config(
    const zestor::Context& ctx, const std::optional<ovprotov6::DynamicValue>& value,
    const schema::Schema* schema) {
  diag::Diagnostics diagnostics;
  if (!value) return {std::nullopt, diagnostics};
  if (schema == nullptr) {
    diagnostics.AddError("Unable to Convert Configuration",
                         "An unexpected error was encountered when converting the configuration "
                         "from the protocol type. " +
                             std::string(kFrameworkIssue) + "Missing schema.");
    return {std::nullopt, diagnostics};
  }

  zestor::Result<ovtypes::Value> decoded = value->Unmarshal(schema->OrvaneType(ctx));
  if (!decoded.ok()) {
    diagnostics.AddError("Unable to Convert " + DescriptionTitle(kDescription),
                         "An unexpected error was encountered when converting the " +
                             DescriptionText(kDescription) + " from the protocol type. " +
                             kFrameworkIssue +
                             "Unable to unmarshal DynamicValue: " + decoded.error().Message());
    return {std::nullopt, diagnostics};
  }
  return {ovsdk::Config{.Raw = NullEmptyBlocks(ctx, *decoded, *schema), .Schema = *schema},
          diagnostics};
}

}  // namespace fromproto6
