/*
 * Checks field tables and the wording of field mismatch messages. Each record below declares a
 * table through OvsdkFields, and FieldNames either flattens that table into a list of names or
 * returns the fault it found. ForEachField then walks the same records member by member, handing
 * out references that the tests write through. The last tests cover FieldMismatch, which compares
 * two name lists, and JoinNames, which turns a list into an English enumeration.
 */
#include "framework/internal/reflect/field_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/internal/reflect/field_mismatch.h"

namespace reflect {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Declares no OvsdkTypeName, so messages fall back to its qualified C++ name, as the
// repeated-through-embedding case expects.
struct Labels {
  std::string team;
  std::string tier;
  static auto OvsdkFields() {
    return Fields(Field("team", &Labels::team), Field("tier", &Labels::tier));
  }
};

// Puts three kinds of entry in one table: plain fields, a field named "-" that gets no name and no
// visit, and an embedded record whose fields are promoted to the outer level.
struct Endpoint {
  std::string host;
  int64_t port = 0;
  std::string cache;
  Labels labels;
  static std::string OvsdkTypeName() { return "Endpoint"; }
  static auto OvsdkFields() {
    return Fields(Field("host", &Endpoint::host), Field("port", &Endpoint::port),
                  Field("-", &Endpoint::cache), Embed(&Endpoint::labels));
  }
};

// Takes its first fields from a base class instead of a member, which is why the table uses
// EmbedBase; the base's names come before its own.
struct Derived : Labels {
  bool on = false;
  static std::string OvsdkTypeName() { return "Derived"; }
  static auto OvsdkFields() { return Fields(EmbedBase<Labels>(), Field("on", &Derived::on)); }
};

struct Unnamed {
  int a = 0;
  static std::string OvsdkTypeName() { return "Unnamed"; }
  static auto OvsdkFields() { return Fields(Field("", &Unnamed::a)); }
};

struct BadName {
  int a = 0;
  static std::string OvsdkTypeName() { return "BadName"; }
  static auto OvsdkFields() { return Fields(Field("Aa", &BadName::a)); }
};

struct Twice {
  int a = 0;
  int b = 0;
  static std::string OvsdkTypeName() { return "Twice"; }
  static auto OvsdkFields() { return Fields(Field("a", &Twice::a), Field("a", &Twice::b)); }
};

// Neither table is wrong alone: the clash on "team" appears only once the fields of Labels are
// promoted next to the outer field.
struct TwiceThroughEmbedding {
  std::string team;
  Labels labels;
  static std::string OvsdkTypeName() { return "TwiceThroughEmbedding"; }
  static auto OvsdkFields() {
    return Fields(Field("team", &TwiceThroughEmbedding::team),
                  Embed(&TwiceThroughEmbedding::labels));
  }
};

// Holds the embedded record through a pointer, which the table must refuse because embedding
// requires a record held by value.
struct EmbedsPointer {
  std::unique_ptr<Labels> labels;
  static std::string OvsdkTypeName() { return "EmbedsPointer"; }
  static auto OvsdkFields() { return Fields(Embed(&EmbedsPointer::labels)); }
};

struct EmbedsPlain {
  int64_t n = 0;
  static std::string OvsdkTypeName() { return "EmbedsPlain"; }
  static auto OvsdkFields() { return Fields(Embed(&EmbedsPlain::n)); }
};

TEST(FieldTableTest, NamesInTableOrderWithPromotedFields) {
  auto names = FieldNames<Endpoint>();
  ASSERT_TRUE(names.ok()) << names.error().Message();
  EXPECT_THAT(*names, ElementsAre("host", "port", "team", "tier"));

  auto derived = FieldNames<Derived>();
  ASSERT_TRUE(derived.ok()) << derived.error().Message();
  EXPECT_THAT(*derived, ElementsAre("team", "tier", "on"));
}

// Faults in a table come back as error results at run time, so broken records still compile.
// Positions in the messages count from 0, and a repeat is reported at its second use: field 1 for
// Twice, but field 0 of Labels when the clash comes from embedding.
TEST(FieldTableTest, FaultsOfTheTable) {
  struct Case {
    std::string name;
    zestor::Result<std::vector<std::string>> names;
    std::string message;
  };
  const Case cases[] = {
      {"empty name", FieldNames<Unnamed>(), "field 0 of Unnamed has no attribute name"},
      {"invalid name", FieldNames<BadName>(),
       "field 0 of BadName: invalid attribute name \"Aa\", must only use lowercase letters, "
       "underscores, and numbers, and must start with a letter"},
      {"repeated name", FieldNames<Twice>(),
       "field 1 of Twice: attribute name \"a\" is used twice"},
      {"repeated through embedding", FieldNames<TwiceThroughEmbedding>(),
       "field 0 of reflect::(anonymous namespace)::Labels: attribute name \"team\" is used twice"},
      {"embedded by reference", FieldNames<EmbedsPointer>(), "field 0 of EmbedsPointer embeds "},
      {"embedded non-record", FieldNames<EmbedsPlain>(),
       "field 0 of EmbedsPlain embeds int64_t, which has no field table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Asserts instead of expecting, so that error() is not read from a result that succeeded.
    ASSERT_FALSE(c.names.ok());
    EXPECT_THAT(c.names.error().Message(), HasSubstr(c.message));
  }
  // The message is checked in two pieces because the spelling of the pointer type stands between
  // them.
  EXPECT_THAT(FieldNames<EmbedsPointer>().error().Message(),
              HasSubstr("by reference; embedded records must be held by value"));
}

TEST(FieldTableTest, AttributeNamePattern) {
  for (const char* good : {"a", "a1", "a_b", "abc_123_"}) {
    EXPECT_TRUE(IsValidAttributeName(good)) << good;
  }
  // "1a" and "_a" fail on their first character alone, since digits and underscores are accepted
  // later in a name, as in "a1" and "a_b". "aB" shows that uppercase is refused past the first
  // character too.
  for (const char* bad : {"", "1a", "_a", "A", "aB", "a-b", "a b", "é"}) {
    EXPECT_FALSE(IsValidAttributeName(bad)) << bad;
  }
}

TEST(FieldTableTest, VisitsNamedFieldsOfEmbeddedRecordsAndBases) {
  Endpoint endpoint;
  std::vector<std::string> visited;
  ForEachField(endpoint, [&](std::string_view name, auto& member) {
    visited.emplace_back(name);
    // The callback is instantiated for each member type, so the assignment must be discarded at
    // compile time for members such as the integer port.
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>) member = "x";
    return true;
  });
  EXPECT_THAT(visited, ElementsAre("host", "port", "team", "tier"));
  EXPECT_EQ(endpoint.host, "x");
  EXPECT_EQ(endpoint.labels.team, "x");
  EXPECT_EQ(endpoint.cache, "");

  Derived derived;
  ForEachField(derived, [](std::string_view, auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>) member = "y";
    return true;
  });
  EXPECT_EQ(derived.team, "y");

  // Visiting stops when asked to.
  const Endpoint& view = endpoint;
  int calls = 0;
  // The first call returns 1 < 2, so the walk goes on; the second returns 2 < 2, which is false
  // and ends it. ForEachField passes that false on to its caller, leaving two of the four fields
  // unvisited.
  EXPECT_FALSE(ForEachField(view, [&](std::string_view, const auto&) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

TEST(FieldMismatchTest, Sentences) {
  struct Case {
    std::vector<std::string> in_struct, in_object;
    std::string want;
  };
  // Order alone is no mismatch, as the first case shows with an empty result. The third case lists
  // "c" before "b" in the object yet expects "b and c", so surplus object names are reported in
  // sorted order.
  const Case cases[] = {
      {{"a", "b"}, {"b", "a"}, ""},
      {{"a", "b"}, {"a"}, "Struct defines fields not found in object: b."},
      {{"a"}, {"a", "c", "b"}, "Object defines fields not found in struct: b and c."},
      {{"d", "a", "e", "f"},
       {"a", "x"},
       "Struct defines fields not found in object: d, e, and f. Object defines fields not found "
       "in struct: x."},
      {{}, {"a"}, "Object defines fields not found in struct: a."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldMismatch(c.in_struct, c.in_object), c.want);
  }
}

TEST(FieldMismatchTest, JoinNames) {
  EXPECT_EQ(JoinNames({"a"}), "a");
  EXPECT_EQ(JoinNames({"a", "b"}), "a and b");
  EXPECT_EQ(JoinNames({"a", "b", "c"}), "a, b, and c");
  EXPECT_EQ(JoinNames({"a", "b", "c", "d"}), "a, b, c, and d");
}

}  // namespace
}  // namespace reflect
