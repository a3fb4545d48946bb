#include "common/cancel_set.h"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zestor {
namespace {

// Calls whose ends are recorded in `order` by their index.
struct Calls {
  explicit Calls(int count) {
    for (int i = 0; i < count; ++i) {
      auto [ctx, cancel] = Context().WithCancel();
      ctx.OnDone([this, i] { order.push_back(i); });
      contexts.push_back(ctx);
      cancels.push_back(cancel);
    }
  }
  ~Calls() {
    for (const CancelFunc& cancel : cancels) cancel();
  }
  std::vector<Context> contexts;
  std::vector<CancelFunc> cancels;
  std::vector<int> order;
};

TEST(CancelSetTest, CancelAllCancelsInOrderAddedForgetsAndStaysOpen) {
  CancelSet set;
  Calls calls(3);
  std::vector<CancelSet::Id> ids;
  for (const CancelFunc& cancel : calls.cancels) ids.push_back(set.Add(cancel));
  set.Remove(ids[1]);
  EXPECT_EQ(set.size(), 2u);

  set.CancelAll();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_THAT(calls.order, ::testing::ElementsAre(0, 2));
  EXPECT_FALSE(calls.contexts[1].Done());
  EXPECT_FALSE(set.Closed());

  // Removing an entry that a stop already took does nothing.
  set.Remove(ids[0]);
  EXPECT_EQ(set.size(), 0u);

  // A call added after the stop waits for the next one.
  Calls later(1);
  const CancelSet::Id id = set.Add(later.cancels[0]);
  EXPECT_NE(id, CancelSet::kNoEntry);
  EXPECT_FALSE(later.contexts[0].Done());
  set.CancelAll();
  EXPECT_TRUE(later.contexts[0].Done());
}

TEST(CancelSetTest, CloseCancelsInOrderAddedAndLaterCallsAtOnce) {
  CancelSet set;
  Calls calls(3);
  std::vector<CancelSet::Id> ids;
  for (const CancelFunc& cancel : calls.cancels) ids.push_back(set.Add(cancel));
  set.Remove(ids[0]);
  set.Close();
  EXPECT_TRUE(set.Closed());
  EXPECT_EQ(set.size(), 0u);
  EXPECT_THAT(calls.order, ::testing::ElementsAre(1, 2));
  EXPECT_FALSE(calls.contexts[0].Done());

  // Adding to a closed set cancels at once and leaves nothing to remove.
  Calls late(1);
  EXPECT_EQ(set.Add(late.cancels[0]), CancelSet::kNoEntry);
  EXPECT_TRUE(late.contexts[0].Done());
  EXPECT_EQ(set.size(), 0u);
  set.Remove(CancelSet::kNoEntry);
  set.Close();  // closing again does nothing
  EXPECT_THAT(late.order, ::testing::ElementsAre(0));
}

// A cancellation that ends a call which removes itself from the closing set
// on the same thread: Close must not hold its lock while cancelling.
TEST(CancelSetTest, CloseLetsACancellationRemoveItsOwnEntry) {
  CancelSet set;
  auto [ctx, cancel] = Context().WithCancel();
  CancelSet::Id id = set.Add(cancel);
  bool removed = false;
  ctx.OnDone([&] {
    set.Remove(id);
    removed = true;
  });
  set.Close();
  EXPECT_TRUE(removed);
  cancel();
}

}  // namespace
}  // namespace zestor
