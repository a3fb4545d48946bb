// The Must constructors stop the process on a programming fault, listing
// each diagnostic.
#include <gtest/gtest.h>

#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/tuple_type.h"

namespace basetypes {
namespace {

// Runs each Must constructor on input it accepts, so the death cases below can't pass just because
// a constructor always stops.
TEST(MustTest, ValidInputGivesTheKnownValue) {
  EXPECT_EQ(NewListValueMust(StringType(), {NewStringValue("a")}).String(), "[\"a\"]");
  // An empty set is still known, not null.
  EXPECT_EQ(NewSetValueMust(StringType(), {}).state(), attr::ValueState::kKnown);
  EXPECT_EQ(NewMapValueMust(BoolType(), {{"k", NewBoolValue(true)}}).String(), "{\"k\":true}");
  // A null attribute is a value that is present, so it satisfies the declared name.
  EXPECT_EQ(NewObjectValueMust({{"a", BoolType()}}, {{"a", NewBoolNull()}}).String(),
            "{\"a\":<null>}");
  EXPECT_EQ(NewTupleValueMust({BoolType()}, {NewBoolValue(false)}).String(), "[false]");
}

// EXPECT_DEATH runs the statement in a child process and matches its error output against a
// regular expression, hence the escaped parentheses and bars.
TEST(MustDeathTest, ErrorsStopTheProcess) {
  EXPECT_DEATH(NewListValueMust(StringType(), {NewBoolValue(true)}),
               "NewListValueMust received error\\(s\\): Error \\| Invalid List Element Type \\| "
               "While creating a List value");
  EXPECT_DEATH(NewSetValueMust(StringType(), {NewBoolValue(true)}), "Invalid Set Element Type");
  EXPECT_DEATH(NewMapValueMust(StringType(), {{"k", NewBoolValue(true)}}),
               "Invalid Map Element Type");
  // The type declares "a" but no value is given for it.
  EXPECT_DEATH(NewObjectValueMust({{"a", BoolType()}}, {}), "Missing Object Attribute Value");
  EXPECT_DEATH(NewTupleValueMust({BoolType()}, {}), "Invalid Tuple Elements");
}

}  // namespace
}  // namespace basetypes
