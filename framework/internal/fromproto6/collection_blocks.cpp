/*
 * Swaps the values of list and set blocks inside an object value, leaving the choice of
 * replacement to a callback. The schema's blocks are filtered by the kind of their wire type and
 * looked up by name among the object's attributes. The object is rebuilt under its own type only
 * when the callback supplied at least one replacement.
 */
#include "framework/internal/fromproto6/collection_blocks.h"

#include <map>
#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "protocol/ovtypes/payload.h"

namespace fromproto6 {
namespace {

bool IsListOrSetBlock(const zestor::Context& ctx, const schema::BlockPtr& block) {
  if (block == nullptr) return false;
  const attr::AnyType type = block->Type();
  if (!type) return false;
  const ovtypes::Type wire_type = type->OrvaneType(ctx);
  return wire_type.IsValid() && (wire_type.Kind() == ovtypes::TypeKind::kList ||
                                 wire_type.Kind() == ovtypes::TypeKind::kSet);
}

}  // namespace

ovtypes::Value RewriteCollectionBlocks(
    const zestor::Context& ctx, const ovtypes::Value& raw, const schema::Schema& schema,
    const std::function<std::optional<ovtypes::Value>(const ovtypes::Value&)>& replace) {
  const std::map<std::string, ovtypes::Value>* attributes = raw.MapPayload();
  if (attributes == nullptr || schema.Blocks.empty()) return raw;

  // Edits go to a copy because raw is const and is still what the caller gets when nothing is
  // replaced or the rebuild fails.
  std::map<std::string, ovtypes::Value> changed = *attributes;
  bool any = false;
  for (const auto& [name, block] : schema.Blocks) {
    if (!IsListOrSetBlock(ctx, block)) continue;
    auto it = changed.find(name);
    if (it == changed.end()) continue;
    std::optional<ovtypes::Value> replacement = replace(it->second);
    if (!replacement) continue;
    it->second = std::move(*replacement);
    any = true;
  }
  if (!any) return raw;
  zestor::Result<ovtypes::Value> rebuilt = ovtypes::NewValueChecked(raw.Type(), std::move(changed));
  return rebuilt.ok() ? std::move(*rebuilt) : raw;
}

}  // namespace fromproto6
