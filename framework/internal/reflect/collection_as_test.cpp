/*
 * Exercises ElementsAs and As, which copy collection and object values into native containers and
 * records, by checking the returned diagnostics together with the target. Empty diagnostics stand
 * for success. Targets are reused from call to call, so several expectations depend on what an
 * earlier call left behind. The failing cases use values whose conversion to the wire fails, and
 * pin the summary and detail texts.
 */
#include "framework/internal/reflect/collection_as.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/internal/reflect/test_fakes.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"

namespace reflect {
namespace {

const zestor::Context kCtx;
const attr::AnyType kString = basetypes::StringType();

// The last argument of ElementsAs decides what happens to a null or unknown that the target cannot
// hold: false gives diagnostics, true stores an empty value.
TEST(ElementsAsTest, ListsSetsAndMaps) {
  const basetypes::ListValue list = basetypes::NewListValueMust(
      kString, {basetypes::NewStringValue("a"), basetypes::NewStringNull()});
  // An optional element has room for null, so {"a", null} converts even with the flag false.
  std::vector<std::optional<std::string>> nullable;
  EXPECT_TRUE(ElementsAs(kCtx, list, &nullable, false).empty());
  ASSERT_EQ(nullable.size(), 2u);
  EXPECT_FALSE(nullable[1].has_value());

  // A plain string has no room for null. The preset content shows that a refused call leaves the
  // target alone instead of storing "a" before it fails on the second element.
  std::vector<std::string> plain = {"kept"};
  EXPECT_FALSE(ElementsAs(kCtx, list, &plain, false).empty());
  EXPECT_EQ(plain, std::vector<std::string>{"kept"});
  // With the flag true the null becomes "", and "kept" is replaced, not appended to.
  EXPECT_TRUE(ElementsAs(kCtx, list, &plain, true).empty());
  EXPECT_EQ(plain, (std::vector<std::string>{"a", ""}));

  const basetypes::SetValue set =
      basetypes::NewSetValueMust(kString, {basetypes::NewStringValue("s")});
  // The target still holds two strings here, so a result of one shows that the old contents are
  // dropped.
  EXPECT_TRUE(ElementsAs(kCtx, set, &plain, false).empty());
  EXPECT_EQ(plain, std::vector<std::string>{"s"});

  const basetypes::MapValue map =
      basetypes::NewMapValueMust(kString, {{"k", basetypes::NewStringValue("v")}});
  std::map<std::string, std::string> entries;
  EXPECT_TRUE(ElementsAs(kCtx, map, &entries, false).empty());
  EXPECT_EQ(entries, (std::map<std::string, std::string>{{"k", "v"}}));

  // An unknown list needs the allow-unhandled flag.
  const basetypes::ListValue unknown = basetypes::NewListUnknown(kString);
  EXPECT_FALSE(ElementsAs(kCtx, unknown, &plain, false).empty());
  EXPECT_TRUE(ElementsAs(kCtx, unknown, &plain, true).empty());
  // The last successful call before the unknown list stored "s", so this shows that an accepted
  // unknown empties the target.
  EXPECT_TRUE(plain.empty());
}

TEST(ElementsAsTest, WireConversionFailures) {
  const attr::AnyType broken = testing::BrokenType();
  std::vector<std::string> plain;
  const auto list_diags = ElementsAs(
      kCtx, basetypes::NewListValueMust(broken, {testing::BrokenValue()}), &plain, false);
  // A wrong count has to stop the test here, because the next lines index element 0.
  ASSERT_EQ(list_diags.size(), 1u);
  EXPECT_EQ(list_diags[0]->Summary(), "List Element Conversion Error");
  // The expected cause is taken from converting an equally built list, so the test fixes the
  // prefix but not the wording of the cause.
  EXPECT_EQ(list_diags[0]->Detail(),
            "An unexpected error was encountered trying to convert list elements. This is always "
            "an error in the provider. Please report the following to the provider "
            "developer:\n\n" +
                basetypes::NewListValueMust(broken, {testing::BrokenValue()})
                    .ToOrvaneValue(kCtx)
                    .error()
                    .Message());

  const basetypes::MapValue map =
      basetypes::NewMapValueMust(broken, {{"k", testing::BrokenValue()}});
  std::map<std::string, std::string> entries;
  const auto map_diags = ElementsAs(kCtx, map, &entries, false);
  ASSERT_EQ(map_diags.size(), 1u);
  EXPECT_EQ(map_diags[0]->Summary(), "Map Conversion Error");
  // Unlike the list case, a further phrase, "error getting Orvane value for map: ", stands between
  // the prefix and the cause.
  EXPECT_EQ(map_diags[0]->Detail(),
            "An unexpected error was encountered trying to convert the map into an equivalent "
            "Orvane value. This is always an error in the provider. Please report the following "
            "to the provider developer:\n\nerror getting Orvane value for map: " +
                map.ToOrvaneValue(kCtx).error().Message());

  const auto set_diags =
      ElementsAs(kCtx, basetypes::NewSetValueMust(broken, {testing::BrokenValue()}), &plain, false);
  ASSERT_EQ(set_diags.size(), 1u);
  EXPECT_EQ(set_diags[0]->Summary(), "Set Element Conversion Error");
}

// One field cannot hold null and the other can, so a single record covers both kinds of target.
struct Pair {
  std::string left;
  std::optional<std::string> right;
  static std::string OvsdkTypeName() { return "Pair"; }
  static auto OvsdkFields() {
    return Fields(Field("left", &Pair::left), Field("right", &Pair::right));
  }
};

TEST(ObjectAsTest, IntoRecords) {
  const std::map<std::string, attr::AnyType> types = {{"left", kString}, {"right", kString}};
  const basetypes::ObjectValue object = basetypes::NewObjectValueMust(
      types, {{"left", basetypes::NewStringValue("l")}, {"right", basetypes::NewStringNull()}});
  Pair pair;
  EXPECT_TRUE(As(kCtx, object, &pair, ObjectAsOptions{}).empty());
  EXPECT_EQ(pair.left, "l");
  EXPECT_FALSE(pair.right.has_value());

  Pair kept{"kept", "kept"};
  const basetypes::ObjectValue null_object = basetypes::NewObjectNull(types);
  // Default options refuse a null object, and the record keeps its earlier contents.
  EXPECT_FALSE(As(kCtx, null_object, &kept, ObjectAsOptions{}).empty());
  EXPECT_EQ(kept.left, "kept");
  // Setting the first option accepts the null object and resets the record, so left goes from
  // "kept" to "".
  EXPECT_TRUE(As(kCtx, null_object, &kept, ObjectAsOptions{true, false}).empty());
  EXPECT_EQ(kept.left, "");

  const basetypes::ObjectValue broken = basetypes::NewObjectValueMust(
      {{"left", testing::BrokenType()}}, {{"left", testing::BrokenValue()}});
  const auto diags = As(kCtx, broken, &pair, ObjectAsOptions{});
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0]->Summary(), "Object Conversion Error");
  // Searching backwards from position 0 can only match at the start, which makes this a
  // starts-with check; the cause that follows is left open.
  EXPECT_EQ(diags[0]->Detail().rfind(
                "An unexpected error was encountered trying to convert object. This is always an "
                "error in the provider. Please report the following to the provider developer:\n\n",
                0),
            0u);
}

}  // namespace
}  // namespace reflect
