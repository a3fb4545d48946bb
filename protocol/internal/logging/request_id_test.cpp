#include "protocol/internal/logging/request_id.h"

#include <array>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace protocol_logging {
namespace {

class FixedRandom final : public RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t> out) override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(0xf0 + i);
    return zestor::Error();
  }
};

class FailingRandom final : public RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t>) override { return zestor::Error::New("entropy gone"); }
};

TEST(RequestIdTest, LayoutIsLowerCaseHexInGroupsOf8_4_4_4_12) {
  FixedRandom source;
  zestor::Result<std::string> id = NewRequestId(&source);
  ASSERT_TRUE(id.ok()) << id.error().Message();
  // No version or variant bits are forced into the bytes.
  EXPECT_EQ(*id, "f0f1f2f3-f4f5-f6f7-f8f9-fafbfcfdfeff");
}

TEST(RequestIdTest, SecureIdsDifferAndHaveDashesAtTheUuidPositions) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    zestor::Result<std::string> id = NewRequestId(&SecureRandom());
    ASSERT_TRUE(id.ok());
    ASSERT_EQ(id->size(), 36u);
    for (size_t pos = 0; pos < id->size(); ++pos) {
      char c = (*id)[pos];
      if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
        EXPECT_EQ(c, '-') << *id;
      } else {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << *id;
      }
    }
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

// The secure source hands out blocks read ahead per thread: no bytes may be
// handed out twice, on one thread or across threads, whatever the read sizes.
TEST(RequestIdTest, SecureSourceNeverRepeatsBytesAcrossThreadsAndReadSizes) {
  std::mutex mu;
  std::set<std::string> seen;
  size_t total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::string> mine;
      for (int i = 0; i < 700; ++i) {
        // Ids, with odd-sized reads between them that leave a block's end
        // shorter than an id.
        if (i % 7 == t % 7) {
          std::array<uint8_t, 5> odd{};
          ASSERT_FALSE(SecureRandom().Read(odd));
        }
        zestor::Result<std::string> id = NewRequestId(&SecureRandom());
        ASSERT_TRUE(id.ok());
        mine.push_back(*id);
      }
      std::lock_guard<std::mutex> lock(mu);
      total += mine.size();
      seen.insert(mine.begin(), mine.end());
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(seen.size(), total);

  // A read larger than the blocks still fills all of it.
  std::vector<uint8_t> large(4096, 0);
  ASSERT_FALSE(SecureRandom().Read(large));
  size_t zeros = 0;
  for (uint8_t b : large) zeros += b == 0 ? 1 : 0;
  EXPECT_LT(zeros, 64u);
}

TEST(RequestIdTest, Errors) {
  EXPECT_EQ(NewRequestId(nullptr).error().Message(), "provided reader is nil");
  FailingRandom failing;
  zestor::Result<std::string> id = NewRequestId(&failing);
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.error().Message(), "failed to read random bytes: entropy gone");
  std::array<uint8_t, 15> short_bytes{};
  EXPECT_EQ(FormatRequestId(short_bytes).error().Message(), "wrong length byte slice (15)");
  EXPECT_EQ(FormatRequestId({}).error().Message(), "wrong length byte slice (0)");
}

}  // namespace
}  // namespace protocol_logging
