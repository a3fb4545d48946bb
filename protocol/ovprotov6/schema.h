// Schema: the shape of a provider, resource or data-source configuration, as
// blocks of attributes and nested blocks. ValueType gives the wire type a
// value of that shape has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ovprotov6/string_kind.h"
#include "protocol/ovtypes/type.h"

namespace ovprotov6 {

enum class SchemaNestedBlockNestingMode : int32_t {
  kInvalid = 0,
  kSingle = 1,
  kList = 2,
  kSet = 3,
  kMap = 4,
  kGroup = 5,
};

enum class SchemaObjectNestingMode : int32_t {
  kInvalid = 0,
  kSingle = 1,
  kList = 2,
  kSet = 3,
  kMap = 4,
};

// "INVALID", "SINGLE", ..., or "UNKNOWN" for any other number.
std::string_view String(SchemaNestedBlockNestingMode mode);
std::string_view String(SchemaObjectNestingMode mode);

struct SchemaAttribute;

// Attributes nested inside an attribute.
struct SchemaObject {
  std::vector<SchemaAttribute> Attributes;
  SchemaObjectNestingMode Nesting = SchemaObjectNestingMode::kInvalid;

  // The object of the attributes' value types, or a list, set or map of it;
  // the absent type for any other nesting.
  ovtypes::Type ValueType() const;
};

struct SchemaAttribute {
  std::string Name;
  // May be the absent type (then NestedType, if any, gives the type).
  ovtypes::Type Type;
  std::optional<SchemaObject> NestedType;
  std::string Description;
  bool Required = false;
  bool Optional = false;
  bool Computed = false;
  bool Sensitive = false;
  StringKind DescriptionKind = StringKind::kPlain;
  bool Deprecated = false;

  // NestedType's value type when present, else Type.
  ovtypes::Type ValueType() const;
};

struct SchemaNestedBlock;

struct SchemaBlock {
  int64_t Version = 0;
  std::vector<SchemaAttribute> Attributes;
  std::vector<SchemaNestedBlock> BlockTypes;
  std::string Description;
  StringKind DescriptionKind = StringKind::kPlain;
  bool Deprecated = false;

  // An object type: attributes by Name and nested blocks by TypeName, each
  // with its value type; entries without a type are left out.
  ovtypes::Type ValueType() const;
};

struct SchemaNestedBlock {
  std::string TypeName;
  std::optional<SchemaBlock> Block;
  SchemaNestedBlockNestingMode Nesting = SchemaNestedBlockNestingMode::kInvalid;
  int64_t MinItems = 0;
  int64_t MaxItems = 0;

  // SINGLE and GROUP: the block's object type; LIST, SET, MAP: a list, set
  // or map of it; the absent type for any other nesting.
  ovtypes::Type ValueType() const;
};

struct Schema {
  int64_t Version = 0;
  std::optional<SchemaBlock> Block;

  // The block's value type; the empty object type without a block.
  ovtypes::Type ValueType() const;
};

}  // namespace ovprotov6
