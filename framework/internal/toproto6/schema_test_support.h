// Test-only schema entries: an attribute and a list block whose types and
// texts are set by the test.
#pragma once

#include <map>
#include <string>

#include "framework/attr/any_type.h"
#include "framework/provider/schema/attribute.h"
#include "framework/provider/schema/block.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/string_type.h"

namespace toproto6::testing {

// An attribute whose getters return the public fields, so a test sets the fields first and then
// stores the object in a schema.
class TestAttribute final : public schema::Attribute {
 public:
  // The defaults describe an attribute that converts without error: an optional string with no
  // texts. A test changes only what it needs, for example by clearing the type to provoke the "has
  // no type" error.
  attr::AnyType type = basetypes::StringType();
  std::string description;
  std::string markdown_description;
  std::string deprecation_message;
  bool required = false;
  bool optional = true;
  bool computed = false;
  bool sensitive = false;

  // The handle is returned unchecked, so a cleared field reaches the converter as a missing type.
  attr::AnyType GetType() const override { return type; }
  std::string GetDescription() const override { return description; }
  std::string GetMarkdownDescription() const override { return markdown_description; }
  std::string GetDeprecationMessage() const override { return deprecation_message; }
  bool IsRequired() const override { return required; }
  bool IsOptional() const override { return optional; }
  bool IsComputed() const override { return computed; }
  bool IsSensitive() const override { return sensitive; }
};

// A list block of objects with one string attribute "name".
class TestListBlock final : public schema::Block {
 public:
  // The type is complete, yet Schema does not read it: a block is refused because it is present,
  // whatever its type.
  attr::AnyType Type() const override {
    return basetypes::ListType(attr::AnyType(basetypes::ObjectType(
        std::map<std::string, attr::AnyType>{{"name", basetypes::StringType()}})));
  }
  std::string GetDescription() const override { return ""; }
  std::string GetMarkdownDescription() const override { return ""; }
  std::string GetDeprecationMessage() const override { return ""; }
};

}  // namespace toproto6::testing
