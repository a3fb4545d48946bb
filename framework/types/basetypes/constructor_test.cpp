// The checks of the known-value constructors and their diagnostics.
#include <gtest/gtest.h>

#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/tuple_type.h"

namespace basetypes {
namespace {

// One expected diagnostic. The detail is a std::string so that TupleElements can join its shared
// opening text to lines of its own at run time.
struct Want {
  const char* summary;
  std::string detail;
};

// Matches diagnostics to wants by position, so the order in which a constructor reports its errors
// is checked too. The size assertion comes first because it leaves this helper before the loop
// could index past the end of the shorter list; the calling test still carries on after it.
void ExpectErrors(const diag::Diagnostics& diags, const std::vector<Want>& want) {
  ASSERT_EQ(diags.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(diags[i]->Severity(), diag::Severity::kError);
    EXPECT_EQ(diags[i]->Summary(), want[i].summary);
    EXPECT_EQ(diags[i]->Detail(), want[i].detail);
  }
}

TEST(ConstructorTest, ValidInputIsKnownWithoutDiagnostics) {
  // A null element is accepted because it still has a type, StringType, which is all the element
  // check needs. It does not make the list itself null.
  auto [list, list_diags] = NewListValue(StringType(), {NewStringValue("a"), NewStringNull()});
  EXPECT_TRUE(list_diags.empty());
  EXPECT_FALSE(list.IsUnknown());
  EXPECT_FALSE(list.IsNull());
  // An unknown attribute value leaves the object known: the state of the container and the states
  // of its parts are separate.
  auto [object, object_diags] = NewObjectValue({{"a", BoolType()}}, {{"a", NewBoolUnknown()}});
  EXPECT_TRUE(object_diags.empty());
  EXPECT_EQ(object.state(), attr::ValueState::kKnown);
  // With no element types and no elements the lengths agree at zero, so the result is a known
  // empty tuple and not a null one.
  auto [tuple, tuple_diags] = NewTupleValue({}, {});
  EXPECT_TRUE(tuple_diags.empty());
  EXPECT_EQ(tuple.state(), attr::ValueState::kKnown);
}

TEST(ConstructorTest, ListAndSetElementTypes) {
  // Index 0 matches StringType and index 1 does not, so just one diagnostic is expected, and it
  // names the zero-based index 1. One bad element is enough to make the whole list unknown.
  auto [list, diags] = NewListValue(StringType(), {NewStringValue("a"), NewInt64Value(1)});
  EXPECT_TRUE(list.IsUnknown());
  // The unknown result still carries the element type that was asked for, so callers can go on
  // using its type after the failure.
  EXPECT_TRUE(list.ElementType()->Equal(StringType()));
  ExpectErrors(diags, {{"Invalid List Element Type",
                        "While creating a List value, an invalid element was detected. A List must "
                        "use the single, given element type. This is always an issue with the "
                        "provider and should be reported to the provider developers.\n\n"
                        "List Element Type: basetypes.StringType\n"
                        "List Index (1) Element Type: basetypes.Int64Type"}});

  // The element type here is itself a list type, so both bools are wrong. Two diagnostics, for
  // indexes 0 and 1, show that the check goes on after the first bad element.
  auto [set, set_diags] =
      NewSetValue(ListType(BoolType()), {NewBoolValue(true), NewBoolValue(false)});
  EXPECT_TRUE(set.IsUnknown());
  ExpectErrors(set_diags,
               {{"Invalid Set Element Type",
                 "While creating a Set value, an invalid element was detected. A Set must use the "
                 "single, given element type. This is always an issue with the provider and should "
                 "be reported to the provider developers.\n\n"
                 "Set Element Type: types.ListType[basetypes.BoolType]\n"
                 "Set Index (0) Element Type: basetypes.BoolType"},
                {"Invalid Set Element Type",
                 "While creating a Set value, an invalid element was detected. A Set must use the "
                 "single, given element type. This is always an issue with the provider and should "
                 "be reported to the provider developers.\n\n"
                 "Set Element Type: types.ListType[basetypes.BoolType]\n"
                 "Set Index (1) Element Type: basetypes.BoolType"}});

  // An absent element is refused like an element of the wrong type.
  auto [absent, absent_diags] = NewListValue(StringType(), {attr::AnyValue()});
  // An absent element also turns the list unknown and yields one diagnostic; its wording is left
  // unchecked.
  EXPECT_TRUE(absent.IsUnknown());
  EXPECT_EQ(absent_diags.size(), 1u);
}

TEST(ConstructorTest, MapElementTypes) {
  // A map error points at the entry by its key, here k, where lists and sets give an index.
  auto [map, diags] = NewMapValue(Int64Type(), {{"k", NewStringValue("v")}});
  EXPECT_TRUE(map.IsUnknown());
  ExpectErrors(diags, {{"Invalid Map Element Type",
                        "While creating a Map value, an invalid element was detected. A Map must "
                        "use the single, given element type. This is always an issue with the "
                        "provider and should be reported to the provider developers.\n\n"
                        "Map Element Type: basetypes.Int64Type\n"
                        "Map Key (k) Element Type: basetypes.StringType"}});
}

TEST(ConstructorTest, ObjectAttributes) {
  // The two maps overlap only in b: a is declared but not given, b is given as a string where a
  // bool is declared, and c is given but not declared. A single call must report all three
  // problems, in the order missing, wrong type, extra.
  auto [object, diags] = NewObjectValue({{"a", StringType()}, {"b", BoolType()}},
                                        {{"b", NewStringValue("x")}, {"c", NewBoolValue(true)}});
  EXPECT_TRUE(object.IsUnknown());
  // The count of two covers the declared a and b. The undeclared c is reported but must not be
  // added to the attribute types of the unknown object.
  EXPECT_EQ(object.AttributeTypes().size(), 2u);
  ExpectErrors(
      diags,
      {{"Missing Object Attribute Value",
        "While creating a Object value, a missing attribute value was detected. A Object must "
        "contain values for all attributes, even if null or unknown. This is always an issue with "
        "the provider and should be reported to the provider developers.\n\n"
        "Object Attribute Name (a) Expected Type: basetypes.StringType"},
       {"Invalid Object Attribute Type",
        "While creating a Object value, an invalid attribute value was detected. A Object must "
        "use a matching attribute type for the value. This is always an issue with the provider "
        "and should be reported to the provider developers.\n\n"
        "Object Attribute Name (b) Expected Type: basetypes.BoolType\n"
        "Object Attribute Name (b) Given Type: basetypes.StringType"},
       {"Extra Object Attribute Value",
        "While creating a Object value, an extra attribute value was detected. A Object must not "
        "contain values beyond the expected attribute types. This is always an issue with the "
        "provider and should be reported to the provider developers.\n\n"
        "Extra Object Attribute Name: c"}});
}

TEST(ConstructorTest, TupleElements) {
  // Both tuple failures share this text. It follows a first sentence that differs between them and
  // comes before the lines that give the expected and given types.
  const std::string opening =
      "A Tuple must be an ordered array of elements where the values exactly match the length and "
      "types of the defined element types. This is always an issue with the provider and should be "
      "reported to the provider developers.\n\n";
  // Two types are declared and one element is given. A length mismatch yields a single diagnostic
  // that prints both type lists whole, with no index, even though the one element present has the
  // right type.
  auto [short_tuple, length_diags] =
      NewTupleValue({StringType(), BoolType()}, {NewStringValue("s")});
  EXPECT_TRUE(short_tuple.IsUnknown());
  ExpectErrors(
      length_diags,
      {{"Invalid Tuple Elements",
        "While creating a Tuple value, mismatched element types were detected. " + opening +
            "Tuple Expected Type: [basetypes.StringType basetypes.BoolType]\n"
            "Tuple Given Type: [basetypes.StringType]"}});

  // With equal lengths the elements are compared one by one. Index 0 is a string as declared,
  // while index 1 is a string where a bool is declared, so only index 1 is reported.
  auto [wrong, wrong_diags] =
      NewTupleValue({StringType(), BoolType()}, {NewStringValue("s"), NewStringValue("t")});
  EXPECT_TRUE(wrong.IsUnknown());
  // The summary is singular here, "Invalid Tuple Element", and plural for the length mismatch
  // above, so the two cases can be told apart by summary alone.
  ExpectErrors(wrong_diags,
               {{"Invalid Tuple Element",
                 "While creating a Tuple value, an invalid element was detected. " + opening +
                     "Tuple Index (1) Expected Type: basetypes.BoolType\n"
                     "Tuple Index (1) Given Type: basetypes.StringType"}});
}

}  // namespace
}  // namespace basetypes
