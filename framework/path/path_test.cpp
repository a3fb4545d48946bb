/*
 * Checks how paths built one step at a time print as text, compare with one another, and relate to
 * their parents. The text and equality tests run tables of cases, with a trace naming the row that
 * failed, while the last test works on a few related paths. No state passes between the tests.
 */
#include "framework/path/path.h"

#include <gtest/gtest.h>

#include "framework/types/basetypes/string_value.h"

namespace path {
namespace {

TEST(PathTest, Text) {
  struct Case {
    const char* name;
    Path path;
    const char* want;
  };
  // A dot goes only before a name that follows another step: items, [0], name prints as
  // items[0].name, while a path opening with [2] starts at the bracket.
  const Case cases[] = {
      {"empty", Path(), ""},
      {"name", Path::Root("a"), "a"},
      {"name index key", Path::Root("a").AtListIndex(0).AtMapKey("k"), "a[0][\"k\"]"},
      {"items[0].name", Path::Root("items").AtListIndex(0).AtName("name"), "items[0].name"},
      {"first step index", Path().AtTupleIndex(2).AtName("x"), "[2].x"},
      {"first step key", Path().AtMapKey("k"), "[\"k\"]"},
      {"key escapes", Path::Root("m").AtMapKey("a\"b\n"), "m[\"a\\\"b\\n\"]"},
      {"negative index", Path().AtListIndex(-1), "[-1]"},
      {"set value", Path::Root("s").AtSetValue(basetypes::NewStringValue("v")), "s[Value(\"v\")]"},
      {"set value then name",
       Path::Root("s").AtSetValue(basetypes::NewStringValue("v")).AtName("n"), "s[Value(\"v\")].n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path.String(), c.want);
  }
}

TEST(PathTest, Equality) {
  struct Case {
    const char* name;
    Path a;
    Path b;
    bool equal;
  };
  // List and tuple positions make equal steps, whereas the name a and the map key a differ in
  // kind. A null string and a known empty one are different set elements.
  const Case cases[] = {
      {"empty", Path(), Path(), true},
      {"same", Path::Root("a").AtListIndex(1), Path::Root("a").AtListIndex(1), true},
      {"other index", Path::Root("a").AtListIndex(1), Path::Root("a").AtListIndex(2), false},
      {"prefix", Path::Root("a"), Path::Root("a").AtListIndex(1), false},
      {"name vs key", Path::Root("a"), Path().AtMapKey("a"), false},
      {"list vs tuple index", Path().AtListIndex(1), Path().AtTupleIndex(1), true},
      {"same set value", Path().AtSetValue(basetypes::NewStringValue("v")),
       Path().AtSetValue(basetypes::NewStringValue("v")), true},
      {"other set value", Path().AtSetValue(basetypes::NewStringValue("v")),
       Path().AtSetValue(basetypes::NewStringValue("w")), false},
      {"set value null vs known", Path().AtSetValue(basetypes::NewStringNull()),
       Path().AtSetValue(basetypes::NewStringValue("")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Equal(c.b), c.equal);
    // The reverse comparison catches an Equal that walks only its receiver's steps, which would
    // accept a against a[1] but not the other way round.
    EXPECT_EQ(c.b.Equal(c.a), c.equal);
  }
}

// Both children grow from one base, so an At call that appended to its receiver would show up in
// the base's text or in the second child.
TEST(PathTest, AtLeavesReceiverUnchanged) {
  const Path base = Path::Root("a");
  const Path child1 = base.AtListIndex(1);
  const Path child2 = base.AtMapKey("k");
  EXPECT_EQ(base.String(), "a");
  EXPECT_EQ(child1.String(), "a[1]");
  EXPECT_EQ(child2.String(), "a[\"k\"]");
  EXPECT_TRUE(child1.ParentPath().Equal(base));
  EXPECT_TRUE(Path().ParentPath().empty());
}

}  // namespace
}  // namespace path
