/*
 * Checks the value types computed from schemas, from the empty schema to a block mixing typed,
 * untyped and nested entries, and the text of the enum values. The expected types are built by
 * hand and compared with Equal.
 */
#include "protocol/ovprotov6/schema.h"

#include <gtest/gtest.h>

#include "protocol/ovprotov6/deferred.h"
#include "protocol/ovprotov6/diagnostic.h"

namespace ovprotov6 {
namespace {

SchemaAttribute Attribute(std::string name, ovtypes::Type type) {
  SchemaAttribute attribute;
  attribute.Name = std::move(name);
  attribute.Type = std::move(type);
  return attribute;
}

TEST(SchemaValueTypeTest, AbsentBlockIsTheEmptyObject) {
  EXPECT_TRUE(Schema{}.ValueType().Equal(ovtypes::Object({})));
}

TEST(SchemaValueTypeTest, BlockCollectsAttributesAndNestedBlocksAndSkipsUntyped) {
  SchemaBlock inner;
  inner.Attributes.push_back(Attribute("port", ovtypes::NumberType()));

  // MinItems and MaxItems are both 0 in these blocks; the computed type doesn't depend on them.
  SchemaNestedBlock listed{"rule", inner, SchemaNestedBlockNestingMode::kList, 0, 0};
  SchemaNestedBlock grouped{"group", inner, SchemaNestedBlockNestingMode::kGroup, 0, 0};
  // Without a block the element type falls back to the empty object, so this entry stays in the
  // result as a map of empty objects.
  SchemaNestedBlock mapped{"named", std::nullopt, SchemaNestedBlockNestingMode::kMap, 0, 0};
  // Has a usable inner block, yet must vanish from the result because its nesting gives no type.
  SchemaNestedBlock invalid{"broken", inner, SchemaNestedBlockNestingMode::kInvalid, 0, 0};

  SchemaObject nested;
  nested.Attributes.push_back(Attribute("key", ovtypes::StringType()));
  nested.Nesting = SchemaObjectNestingMode::kSet;
  // The bool type is there to be overridden: the expected type for "pairs" is a set of objects.
  SchemaAttribute with_nested = Attribute("pairs", ovtypes::BoolType());
  with_nested.NestedType = nested;

  SchemaBlock block;
  // The {} makes an absent type, so "untyped" must be missing from the expected object.
  block.Attributes = {Attribute("name", ovtypes::StringType()), Attribute("untyped", {}),
                      with_nested};
  block.BlockTypes = {listed, grouped, mapped, invalid};
  Schema schema{3, block};

  ovtypes::Type port_object = ovtypes::Object({{"port", ovtypes::NumberType()}});
  ovtypes::Type expected = ovtypes::Object({
      {"name", ovtypes::StringType()},
      // The nested object wins over the attribute's own type.
      {"pairs", ovtypes::Set(ovtypes::Object({{"key", ovtypes::StringType()}}))},
      {"rule", ovtypes::List(port_object)},
      {"group", port_object},
      {"named", ovtypes::Map(ovtypes::Object({}))},
  });
  EXPECT_TRUE(schema.ValueType().Equal(expected)) << schema.ValueType().String();
}

TEST(SchemaValueTypeTest, NestedObjectOfInvalidNestingHasNoType) {
  SchemaObject object;
  object.Nesting = SchemaObjectNestingMode::kInvalid;
  EXPECT_FALSE(object.ValueType().IsValid());
}

TEST(EnumStringTest, KnownAndUnknownNumbers) {
  EXPECT_EQ(String(DiagnosticSeverity::kWarning), "WARNING");
  EXPECT_EQ(String(static_cast<DiagnosticSeverity>(7)), "UNKNOWN");
  EXPECT_EQ(String(DeferredReason::kAbsentPrereq), "ABSENT_PREREQ");
  EXPECT_EQ(String(static_cast<DeferredReason>(-1)), "UNKNOWN");
  EXPECT_EQ(String(StringKind::kMarkdown), "MARKDOWN");
  EXPECT_EQ(String(SchemaNestedBlockNestingMode::kGroup), "GROUP");
  // 5 is kGroup in SchemaNestedBlockNestingMode, but SchemaObjectNestingMode ends at kMap = 4, so
  // the same number is unknown here.
  EXPECT_EQ(String(static_cast<SchemaObjectNestingMode>(5)), "UNKNOWN");
}

}  // namespace
}  // namespace ovprotov6
