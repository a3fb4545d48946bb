// Schema: the provider's configuration schema (also used for the provider
// meta schema and the per-type schemas): attributes and nested blocks by
// name, plus documentation. A plain value, shared read-only once made.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/diag/diagnostics.h"
#include "framework/provider/schema/attribute.h"
#include "framework/provider/schema/block.h"
#include "protocol/ovtypes/type.h"

namespace schema {

struct Schema {
  std::map<std::string, AttributePtr> Attributes;
  std::map<std::string, BlockPtr> Blocks;
  std::string Description;
  // Preferred over Description on the wire.
  std::string MarkdownDescription;
  // Non-empty marks the whole configuration deprecated.
  std::string DeprecationMessage;

  // Provider schemas carry no version of their own.
  int64_t GetVersion() const { return 0; }

  // The configuration's framework type: an ObjectType with one attribute
  // type per attribute and block. Entries that are null or lack a type are
  // left out (ValidateImplementation reports them).
  attr::AnyType Type() const;
  // The wire type of Type(): an Object.
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const;

  // The schema's implementation problems as "Invalid Schema Implementation"
  // errors: invalid names, null entries, entries without a type, and a name
  // used by both an attribute and a block. Empty for an empty schema.
  diag::Diagnostics ValidateImplementation(const zestor::Context& ctx) const;
};

}  // namespace schema
