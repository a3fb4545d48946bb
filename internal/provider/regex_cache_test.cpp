#include "internal/provider/regex_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "internal/provider/regex_match.h"

namespace provider {
namespace {

std::shared_ptr<const RE2> Compile(const std::string& pattern) {
  return std::make_shared<const RE2>(pattern, RE2::Quiet);
}

TEST(RegexCacheTest, KeepsAtMostItsCapacityOldestLeavingFirst) {
  RegexCache cache(3, 16);
  for (const char* pattern : {"a", "b", "c"}) cache.Add(pattern, Compile(pattern));
  cache.Add("a", Compile("x"));  // kept already: the first form stays
  ASSERT_NE(cache.Find("a"), nullptr);
  EXPECT_EQ(cache.Find("a")->pattern(), "a");

  cache.Add("d", Compile("d"));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.Find("a"), nullptr);
  for (const char* pattern : {"b", "c", "d"}) {
    ASSERT_NE(cache.Find(pattern), nullptr) << pattern;
    EXPECT_EQ(cache.Find(pattern)->pattern(), pattern);
  }

  const std::string long_pattern(17, 'x');
  cache.Add(long_pattern, Compile(long_pattern));
  EXPECT_EQ(cache.Find(long_pattern), nullptr);
  EXPECT_EQ(cache.size(), 3u);
}

// Checks repeated, so that any kept state shows: refused patterns keep their
// errors, kept ones give each text its own answer.
TEST(RegexCacheTest, RepeatedChecksGiveTheSameAnswers) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    zestor::Result<bool> bad = RegexMatches("a(b", "ab");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().Message(), "error parsing regexp: missing closing ): `a(b`");
    zestor::Result<bool> escape = RegexMatches("a\\Cb", "axb");
    ASSERT_FALSE(escape.ok());
    EXPECT_EQ(escape.error().Message(), "error parsing regexp: invalid escape sequence: `\\C`");

    EXPECT_TRUE(RegexMatches("^[a-z]+-[0-9]+$", "server-42").value());
    EXPECT_FALSE(RegexMatches("^[a-z]+-[0-9]+$", "server-x").value());
    EXPECT_TRUE(RegexMatches("^a\xef\xbf\xbd"
                             "b$",
                             "a\xff"
                             "b")
                    .value());
  }
}

// More patterns than the process keeps, from several threads at once: every
// answer must still be the pattern's own.
TEST(RegexCacheTest, ConcurrentChecksOfManyPatterns) {
  constexpr int kPatterns = 48;
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 400; ++i) {
        const int n = (i * 7 + t) % kPatterns;
        // Appended piece by piece: g++ 12 warns falsely on "literal" + string.
        std::string same(1, 'p');
        same += std::to_string(n);
        std::string other(1, 'p');
        other += std::to_string(n + 1);
        std::string pattern(1, '^');
        pattern += same;
        pattern += '$';
        zestor::Result<bool> yes = RegexMatches(pattern, same);
        zestor::Result<bool> no = RegexMatches(pattern, other);
        if (!yes.ok() || !yes.value() || !no.ok() || no.value()) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_LE(SharedRegexCache().size(), 16u);
}

}  // namespace
}  // namespace provider
