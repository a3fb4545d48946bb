/*
 * Computes the wire type of a schema by recursion: a schema asks its block, a block asks its
 * attributes and nested blocks, and these ask their own nested objects and blocks. Each level
 * gathers the results into an object type and may wrap it as a collection. An absent type is the
 * signal for "leave this entry out", so it drops out one level up instead of failing the whole
 * computation.
 */
#include "protocol/ovprotov6/schema.h"

#include <map>

namespace ovprotov6 {
namespace {

// Built on first use and deliberately not deleted, so the reference stays valid even while other
// static objects are being destroyed.
const ovtypes::Type& EmptyObjectType() {
  static const ovtypes::Type* const type = new ovtypes::Type(ovtypes::Object({}));
  return *type;
}

}  // namespace

ovtypes::Type SchemaObject::ValueType() const {
  std::map<std::string, ovtypes::Type> attributes;
  for (const SchemaAttribute& attribute : Attributes) {
    ovtypes::Type type = attribute.ValueType();
    // The check must come before the move. A later attribute of the same name replaces an earlier
    // one.
    if (type.IsValid()) attributes[attribute.Name] = std::move(type);
  }
  ovtypes::Type object = ovtypes::Object(std::move(attributes));
  switch (Nesting) {
    case SchemaObjectNestingMode::kSingle:
      return object;
    case SchemaObjectNestingMode::kList:
      return ovtypes::List(std::move(object));
    case SchemaObjectNestingMode::kSet:
      return ovtypes::Set(std::move(object));
    case SchemaObjectNestingMode::kMap:
      return ovtypes::Map(std::move(object));
    // Numbers outside the enumerators match no case and reach the same absent type as kInvalid.
    case SchemaObjectNestingMode::kInvalid:
      break;
  }
  return ovtypes::Type();
}

ovtypes::Type SchemaAttribute::ValueType() const {
  // NestedType wins even if its own result is absent: with kInvalid nesting the attribute has no
  // type, whatever Type holds.
  if (NestedType) return NestedType->ValueType();
  return Type;
}

ovtypes::Type SchemaBlock::ValueType() const {
  std::map<std::string, ovtypes::Type> attributes;
  for (const SchemaAttribute& attribute : Attributes) {
    ovtypes::Type type = attribute.ValueType();
    if (type.IsValid()) attributes[attribute.Name] = std::move(type);
  }
  for (const SchemaNestedBlock& block : BlockTypes) {
    ovtypes::Type type = block.ValueType();
    // Attributes and nested blocks share one map, so a block whose TypeName equals an attribute's
    // Name replaces that attribute.
    if (type.IsValid()) attributes[block.TypeName] = std::move(type);
  }
  return ovtypes::Object(std::move(attributes));
}

ovtypes::Type SchemaNestedBlock::ValueType() const {
  ovtypes::Type object = Block ? Block->ValueType() : EmptyObjectType();
  switch (Nesting) {
    case SchemaNestedBlockNestingMode::kSingle:
    case SchemaNestedBlockNestingMode::kGroup:
      return object;
    case SchemaNestedBlockNestingMode::kList:
      return ovtypes::List(std::move(object));
    case SchemaNestedBlockNestingMode::kSet:
      return ovtypes::Set(std::move(object));
    case SchemaNestedBlockNestingMode::kMap:
      return ovtypes::Map(std::move(object));
    case SchemaNestedBlockNestingMode::kInvalid:
      break;
  }
  return ovtypes::Type();
}

ovtypes::Type Schema::ValueType() const {
  if (!Block) return EmptyObjectType();
  return Block->ValueType();
}

}  // namespace ovprotov6
