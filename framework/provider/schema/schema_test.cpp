/*
 * Tests how a schema turns into an object type and which implementation errors it reports. Stub
 * attributes and blocks carry just the type they are given, which lets a test build sound, untyped
 * and null entries at will. The type tests compare whole wire types, and the validation test runs
 * a table of schemas against the exact error details expected, in order.
 */
#include "framework/provider/schema/schema.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/string_type.h"

namespace schema {
namespace {

// Stub whose type is its only variable part; an absent AnyType makes it an untyped attribute. The
// flags and empty texts are fixed because the schema code under test does not read them.
class TestAttribute final : public Attribute {
 public:
  explicit TestAttribute(attr::AnyType type) : type_(std::move(type)) {}
  attr::AnyType GetType() const override { return type_; }
  std::string GetDescription() const override { return ""; }
  std::string GetMarkdownDescription() const override { return ""; }
  std::string GetDeprecationMessage() const override { return ""; }
  bool IsRequired() const override { return false; }
  bool IsOptional() const override { return true; }
  bool IsComputed() const override { return false; }
  bool IsSensitive() const override { return false; }

 private:
  attr::AnyType type_;
};

// Block counterpart of TestAttribute, used both to nest a real object type and to clash with an
// attribute's name.
class TestBlock final : public Block {
 public:
  explicit TestBlock(attr::AnyType type) : type_(std::move(type)) {}
  attr::AnyType Type() const override { return type_; }
  std::string GetDescription() const override { return ""; }
  std::string GetMarkdownDescription() const override { return ""; }
  std::string GetDeprecationMessage() const override { return ""; }

 private:
  attr::AnyType type_;
};

AttributePtr StringAttribute() { return std::make_shared<TestAttribute>(basetypes::StringType()); }

// Repeats the text that schema.cpp keeps in its own unnamed namespace, so a change of wording
// there must be made here too.
const std::string kPreamble =
    "When validating the schema, an implementation issue was found. This is always an issue "
    "with the provider and should be reported to the provider developers.\n\n";

TEST(SchemaTest, EmptySchemaIsAnEmptyObjectWithoutProblems) {
  Schema schema;
  EXPECT_EQ(schema.GetVersion(), 0);
  const attr::AnyType type = schema.Type();
  const auto* object = type.As<basetypes::ObjectType>();
  // ASSERT rather than EXPECT, since the next line dereferences the pointer.
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->AttrTypes().empty());
  EXPECT_TRUE(schema.OrvaneType(zestor::Context()).Equal(ovtypes::Object({})));
  EXPECT_TRUE(schema.ValidateImplementation(zestor::Context()).empty());
}

TEST(SchemaTest, TypeHoldsAttributesAndBlocksAndSkipsBrokenEntries) {
  Schema schema;
  schema.Attributes["name"] = StringAttribute();
  schema.Attributes["broken"] = nullptr;
  schema.Attributes["untyped"] = std::make_shared<TestAttribute>(attr::AnyType());
  schema.Blocks["settings"] =
      std::make_shared<TestBlock>(basetypes::ObjectType({{"enabled", basetypes::BoolType()}}));
  // Of the four entries only name and settings may appear: broken is null and untyped has no type.
  // Comparing the whole object means that an extra entry fails the test as surely as a missing
  // one.
  EXPECT_TRUE(schema.OrvaneType(zestor::Context())
                  .Equal(ovtypes::Object(
                      {{"name", ovtypes::StringType()},
                       {"settings", ovtypes::Object({{"enabled", ovtypes::BoolType()}})}})));
}

TEST(SchemaTest, ValidateImplementationReportsEachProblem) {
  struct Case {
    const char* name;
    Schema schema;
    std::vector<std::string> details;  // after the preamble, in order
  };
  // Builds a schema with a single attribute, so the errors in a row can come only from that entry.
  auto with_attribute = [](std::string name, AttributePtr attribute) {
    Schema s;
    s.Attributes[std::move(name)] = std::move(attribute);
    return s;
  };
  // Both entries are present, typed and validly named, which leaves the clash over x as the one
  // expected error.
  Schema shared_name;
  shared_name.Attributes["x"] = StringAttribute();
  shared_name.Blocks["x"] = std::make_shared<TestBlock>(basetypes::ObjectType());
  // Combines two faults in one entry. The expected order, name first and then undefined, follows
  // the order of the checks in CheckEntry.
  Schema broken_block;
  broken_block.Blocks["Bad"] = nullptr;

  const std::vector<Case> cases = {
      {"valid names", with_attribute("_a1_b", StringAttribute()), {}},
      {"upper-case name",
       with_attribute("Name", StringAttribute()),
       {"Attribute name \"Name\" is invalid. Names must start with a lower-case letter or an "
        "underscore and contain only lower-case letters, digits and underscores."}},
      {"leading digit",
       with_attribute("1a", StringAttribute()),
       {"Attribute name \"1a\" is invalid. Names must start with a lower-case letter or an "
        "underscore and contain only lower-case letters, digits and underscores."}},
      {"empty name",
       with_attribute("", StringAttribute()),
       {"Attribute name \"\" is invalid. Names must start with a lower-case letter or an "
        "underscore and contain only lower-case letters, digits and underscores."}},
      {"null attribute", with_attribute("a", nullptr), {"Attribute \"a\" is undefined."}},
      {"untyped attribute",
       with_attribute("a", std::make_shared<TestAttribute>(attr::AnyType())),
       {"Attribute \"a\" is missing its type."}},
      {"shared name", shared_name, {"\"x\" is used by both an attribute and a block."}},
      {"bad null block",
       broken_block,
       {"Block name \"Bad\" is invalid. Names must start with a lower-case letter or an "
        "underscore and contain only lower-case letters, digits and underscores.",
        "Block \"Bad\" is undefined."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diag::Diagnostics diagnostics = c.schema.ValidateImplementation(zestor::Context());
    // The sizes must match before the loop, which indexes diagnostics by the number of expected
    // details and would run past the end of a shorter list. For the valid row both sizes are zero
    // and this line is the whole check.
    ASSERT_EQ(diagnostics.size(), c.details.size());
    for (size_t i = 0; i < c.details.size(); ++i) {
      EXPECT_EQ(diagnostics[i]->Severity(), diag::Severity::kError);
      EXPECT_EQ(diagnostics[i]->Summary(), "Invalid Schema Implementation");
      // The full detail is compared, so the preamble, its closing blank line and the quoting of
      // the name are all pinned.
      EXPECT_EQ(diagnostics[i]->Detail(), kPreamble + c.details[i]);
    }
  }
}

}  // namespace
}  // namespace schema
