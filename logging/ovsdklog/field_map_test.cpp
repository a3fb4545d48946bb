#include "logging/ovsdklog/field_map.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ovsdklog {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries Contents(const FieldMap& map) {
  Entries entries;
  map.ForEach([&](const std::string& key, const logging::Value& value) {
    entries.emplace_back(key, value.kind() == logging::ValueKind::kText
                                  ? value.text()
                                  : std::to_string(value.kind() == logging::ValueKind::kInt));
  });
  return entries;
}

TEST(FieldMapTest, IteratesLiveEntriesInKeyOrderWithTheNewestValue) {
  FieldMap map;
  map.Set("ov_rpc", "GetFunctions");
  map.Set("ov_req_id", "a");
  map.Set("@z", "first");
  map.Set("ov_rpc", "CallFunction");
  map["ov_req_id"] = logging::Value("b");
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(Contents(map),
            (Entries{{"@z", "first"}, {"ov_req_id", "b"}, {"ov_rpc", "CallFunction"}}));
  ASSERT_NE(map.Find("ov_rpc"), nullptr);
  EXPECT_EQ(map.Find("ov_rpc")->text(), "CallFunction");
  EXPECT_EQ(map.Find("missing"), nullptr);
  EXPECT_THROW(map.at("missing"), std::out_of_range);
}

// Copies share entries; a change through either side, including one through
// the reference operator[] gives, never reaches the other.
TEST(FieldMapTest, CopiesAreIndependent) {
  FieldMap original;
  original.Set("k", "v");
  FieldMap copy = original;
  copy.Set("k", "changed");
  copy["new"] = logging::Value("n");
  FieldMap second = copy;
  second["k"] = logging::Value("second");
  original.Set("only-original", "o");

  EXPECT_EQ(Contents(original), (Entries{{"k", "v"}, {"only-original", "o"}}));
  EXPECT_EQ(Contents(copy), (Entries{{"k", "changed"}, {"new", "n"}}));
  EXPECT_EQ(Contents(second), (Entries{{"k", "second"}, {"new", "n"}}));
}

// A key set over and over (the same field on many derived contexts) keeps
// the map at its live size and its newest values.
TEST(FieldMapTest, RepeatedSetsOfOneKeyKeepTheNewestValue) {
  FieldMap map;
  map.Set("fixed", "f");
  std::vector<FieldMap> generations;
  for (int i = 0; i < 200; ++i) {
    generations.push_back(map);  // shares the front entry, so each Set adds one
    map.Set("path", std::to_string(i));
  }
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(Contents(map), (Entries{{"fixed", "f"}, {"path", "199"}}));
  EXPECT_EQ(Contents(generations[100]), (Entries{{"fixed", "f"}, {"path", "99"}}));
}

// The kept order follows every kind of change made after it was first
// read: a value changed in place, a new key, a new value of an older key
// and a compaction.
TEST(FieldMapTest, OrderReadBeforeAChangeFollowsTheChange) {
  FieldMap map;
  map.Set("b", "1");
  map.Set("a", "2");
  EXPECT_EQ(Contents(map), (Entries{{"a", "2"}, {"b", "1"}}));
  map.Set("a", "changed in place");
  EXPECT_EQ(Contents(map), (Entries{{"a", "changed in place"}, {"b", "1"}}));
  map["c"] = logging::Value("3");
  EXPECT_EQ(Contents(map), (Entries{{"a", "changed in place"}, {"b", "1"}, {"c", "3"}}));
  map.Set("b", "newer");
  EXPECT_EQ(Contents(map), (Entries{{"a", "changed in place"}, {"b", "newer"}, {"c", "3"}}));
  for (int i = 0; i < 40; ++i) {  // shadowed entries pile up until the list is rebuilt
    FieldMap keep = map;
    map.Set("b", std::to_string(i));
    EXPECT_EQ(Contents(map),
              (Entries{{"a", "changed in place"}, {"b", std::to_string(i)}, {"c", "3"}}));
  }
}

// Copies that share their entries are read on several threads at once, the
// first reads racing to keep the order.
TEST(FieldMapTest, CopiesReadConcurrently) {
  for (int round = 0; round < 50; ++round) {
    FieldMap map;
    for (const char* key : {"ov_rpc", "ov_req_id", "@module", "ov_provider_addr"}) {
      map.Set(key, key);
    }
    const Entries want = {{"@module", "@module"},
                          {"ov_provider_addr", "ov_provider_addr"},
                          {"ov_req_id", "ov_req_id"},
                          {"ov_rpc", "ov_rpc"}};
    std::vector<std::thread> threads;
    std::vector<Entries> got(4);
    for (size_t t = 0; t < got.size(); ++t) {
      threads.emplace_back([copy = map, &slot = got[t]] { slot = Contents(copy); });
    }
    for (std::thread& t : threads) t.join();
    for (const Entries& g : got) EXPECT_EQ(g, want);
  }
}

}  // namespace
}  // namespace ovsdklog
