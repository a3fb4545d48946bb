/*
 * Checks the rules that callers of Context rely on: value lookup through derived contexts,
 * cancellation spreading from parent to child, deadlines, and use from several threads. Values are
 * tested by deriving a chain and reading it from both ends, so that a child's entries are shown
 * not to leak into its parent. Cancellation tests keep the pair returned by WithCancel,
 * WithTimeout or WithDeadline, call the cancel function and then look at Done, Err and the
 * callbacks. Errors are compared with Is, which matches the sentinel itself and not its text.
 * Deadline and thread tests use short real sleeps.
 */
#include "common/context.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zestor {
namespace {

using namespace std::chrono_literals;

// Callers tell the two endings apart with Is, so the sentinels must be distinct nodes as well as
// carry distinct texts.
TEST(ContextErrorsTest, SentinelTexts) {
  EXPECT_EQ(ContextCanceled().Message(), "context canceled");
  EXPECT_EQ(ContextDeadlineExceeded().Message(), "context deadline exceeded");
  EXPECT_FALSE(ContextCanceled().Is(ContextDeadlineExceeded()));
}

TEST(ContextValuesTest, BackgroundHoldsNothingAndNeverEnds) {
  Context ctx = Context::Background();
  EXPECT_EQ(ctx.Value("k"), nullptr);
  EXPECT_FALSE(ctx.Done());
  EXPECT_TRUE(ctx.Err().ok());
  EXPECT_FALSE(ctx.Deadline().has_value());
  // A wait on a context that cannot end has to give up after its limit and report false instead of
  // blocking.
  EXPECT_FALSE(ctx.WaitFor(1ms));
  bool ran = false;
  ctx.OnDone([&] { ran = true; });
  EXPECT_FALSE(ran);
}

// The child's 2 hides the parent's 1 under "a", while "b" is still found by walking up to the
// parent.
TEST(ContextValuesTest, DerivingShadowsWithoutChangingTheParent) {
  Context parent = Context().WithValue("a", 1).WithValue("b", std::string("x"));
  Context child = parent.WithValue("a", 2);

  ASSERT_NE(child.Value<int>("a"), nullptr);
  EXPECT_EQ(*child.Value<int>("a"), 2);
  EXPECT_EQ(*parent.Value<int>("a"), 1);
  EXPECT_EQ(*child.Value<std::string>("b"), "x");
  EXPECT_EQ(child.Value("missing"), nullptr);
}

// A typed lookup needs the exact stored type. The int 7 is not converted to long, and a mismatch
// gives null just as a missing key does; the untyped lookup still finds it.
TEST(ContextValuesTest, TypedLookupRefusesOtherTypes) {
  Context ctx = Context().WithValue("n", 7);
  EXPECT_EQ(ctx.Value<std::string>("n"), nullptr);
  EXPECT_EQ(ctx.Value<long>("n"), nullptr);
  ASSERT_NE(ctx.Value("n"), nullptr);
  EXPECT_EQ(std::any_cast<int>(*ctx.Value("n")), 7);
}

// Lookup settles on the newest entry for the key before it looks at the type. Asking for an int
// therefore gives null and does not fall back to the older 1.
TEST(ContextValuesTest, ShadowingByAnotherTypeHidesTheOlderValue) {
  Context ctx = Context().WithValue("k", 1).WithValue("k", std::string("s"));
  EXPECT_EQ(ctx.Value<int>("k"), nullptr);
  EXPECT_EQ(*ctx.Value<std::string>("k"), "s");
}

// Within one WithValues list the later duplicate wins, so "k" reads 3 and not 1. "outer" sits
// above the cancel node, which shows that lookups pass through a node made for cancellation.
TEST(ContextValuesTest, WithValuesLastRepeatedKeyWinsAndValuesSurviveCancelNodes) {
  Context base = Context().WithValue("outer", 1);
  auto [cancellable, cancel] = base.WithCancel();
  Context ctx = cancellable.WithValues({{"k", 1}, {"j", 5}, {"k", 3}});
  EXPECT_EQ(*ctx.Value<int>("k"), 3);
  EXPECT_EQ(*ctx.Value<int>("j"), 5);
  EXPECT_EQ(*ctx.Value<int>("outer"), 1);
  EXPECT_EQ(*cancellable.Value<int>("outer"), 1);
  EXPECT_EQ(cancellable.Value("k"), nullptr);
  cancel();
}

TEST(ContextValuesTest, EmptyKeyIsAKeyLikeAnyOther) {
  Context ctx = Context().WithValue("", 1).WithValue("x", 2);
  EXPECT_EQ(*ctx.Value<int>(""), 1);
  // A default string_view has a null data pointer and length zero; it must find the same entry as
  // the literal "".
  EXPECT_EQ(*ctx.Value<int>(std::string_view()), 1);
  // Keys that share their first eight bytes or differ only in length.
  Context similar = Context()
                        .WithValue("sdk.proto", 1)
                        .WithValue("sdk.proto.ov-logger-opts", 2)
                        .WithValue("sdk.prot", 3);
  EXPECT_EQ(*similar.Value<int>("sdk.proto"), 1);
  EXPECT_EQ(*similar.Value<int>("sdk.proto.ov-logger-opts"), 2);
  EXPECT_EQ(*similar.Value<int>("sdk.prot"), 3);
  // One character short of a stored key: a prefix must not match.
  EXPECT_EQ(similar.Value("sdk.proto.ov-logger-opt"), nullptr);
}

// Precedence for one derivation, newest first: the node's own values, then the shared set, then
// the parent. For "b" that gives "own" in `first`, "shared" in `below` and "parent" in `parent`.
TEST(ContextValuesTest, SharedValuesAreOlderThanTheNodesOwnAndSharedAcrossContexts) {
  const ContextValues shared({{"a", 1}, {"b", std::string("shared")}, {"a", 2}});
  Context parent = Context().WithValue("b", std::string("parent")).WithValue("c", 3);
  Context first = parent.WithValues(shared, {{"b", std::string("own")}});
  // A node holding only shared values, behind a cancel node: lookups from
  // below must still reach it.
  auto [cancellable, cancel] = parent.WithValues(shared).WithCancel();
  Context below = cancellable.WithValue("d", 4);

  // The shared set lists "a" twice, with 1 and then 2, and the later entry wins there as well.
  EXPECT_EQ(*first.Value<int>("a"), 2);
  EXPECT_EQ(*first.Value<std::string>("b"), "own");
  EXPECT_EQ(*first.Value<int>("c"), 3);
  EXPECT_EQ(*below.Value<int>("a"), 2);
  EXPECT_EQ(*below.Value<std::string>("b"), "shared");
  EXPECT_EQ(*below.Value<int>("c"), 3);
  EXPECT_EQ(*parent.Value<std::string>("b"), "parent");
  EXPECT_EQ(parent.Value("a"), nullptr);
  // Both contexts read the one stored value.
  EXPECT_EQ(first.Value("a"), below.Value("a"));

  // An empty shared set must neither hide the node's own values nor cut the path to the parent.
  Context empty = parent.WithValues(ContextValues(), {{"e", 5}});
  EXPECT_EQ(*empty.Value<int>("e"), 5);
  EXPECT_EQ(*empty.Value<int>("c"), 3);
  cancel();
}

// This WithCancel overload takes shared and own values along with the new cancel node. "p" is 4
// below the child because the shared set shadows the parent's 1, and cancelling the child leaves
// the parent running.
TEST(ContextValuesTest, CancellableChildWithValuesIsBothInOneDerivation) {
  auto [parent, cancel_parent] = Context().WithValue("p", 1).WithCancel();
  std::vector<std::pair<ContextKey, std::any>> values;
  values.emplace_back(ContextKey("own"), 2);
  auto [child, cancel] = parent.WithCancel(ContextValues({{"shared", 3}, {"p", 4}}), std::move(values));
  Context below = child.WithValue("x", 5);
  EXPECT_EQ(*below.Value<int>("own"), 2);
  EXPECT_EQ(*below.Value<int>("shared"), 3);
  EXPECT_EQ(*below.Value<int>("p"), 4);
  EXPECT_EQ(*parent.Value<int>("p"), 1);
  EXPECT_EQ(parent.Value("own"), nullptr);

  cancel();
  EXPECT_TRUE(below.Done());
  EXPECT_FALSE(parent.Done());
  // Ending the parent ends such a child too.
  auto [late, cancel_late] = parent.WithCancel(ContextValues(), {});
  cancel_parent();
  EXPECT_TRUE(late.Done());
  EXPECT_TRUE(late.Err().Is(ContextCanceled()));
  cancel_late();
}

// The key object, the vector and its entries all go out of scope before the lookups, so the
// context has to keep alive whatever it needs of the key text. The own value 2 also has to win
// over the shared 1 when both keys have equal text.
TEST(ContextValuesTest, KeysMadeOnceAreFoundByTheirTextAndOutliveTheirMaker) {
  const ContextValues shared({{"sdk.proto.ov-logger-opts", 1}});
  Context ctx;
  {
    const ContextKey key("sdk.proto.ov-logger-opts");
    std::vector<std::pair<ContextKey, std::any>> values;
    values.emplace_back(key, 2);
    values.emplace_back(ContextKey("other"), 3);
    ctx = Context().WithValues(shared, std::move(values));
  }
  EXPECT_EQ(*ctx.Value<int>("sdk.proto.ov-logger-opts"), 2);
  EXPECT_EQ(*ctx.Value<int>("other"), 3);
  EXPECT_EQ(ctx.Value("sdk.proto.ov-logger-opt"), nullptr);
  // A plain key of the same text, set later, shadows it.
  EXPECT_EQ(*ctx.WithValue("other", 4).Value<int>("other"), 4);
}

TEST(ContextCancelTest, CancelEndsTheChildNotTheParent) {
  auto [parent, cancel_parent] = Context().WithCancel();
  auto [child, cancel_child] = parent.WithCancel();
  cancel_child();
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(child.Err().Is(ContextCanceled()));
  EXPECT_FALSE(parent.Done());
  EXPECT_TRUE(parent.Err().ok());
  cancel_parent();
}

// `valued` has no cancel function of its own, yet it ends with the parent, and the end travels
// through it to the child and grandchild.
TEST(ContextCancelTest, CancellingAParentEndsEveryDescendant) {
  auto [parent, cancel] = Context().WithCancel();
  Context valued = parent.WithValue("k", 1);
  auto [child, cancel_child] = valued.WithCancel();
  auto [grandchild, cancel_grandchild] = child.WithCancel();
  cancel();
  EXPECT_TRUE(valued.Done());
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(grandchild.Err().Is(ContextCanceled()));
  cancel_child();  // harmless after the fact
  cancel_grandchild();
  EXPECT_TRUE(grandchild.Err().Is(ContextCanceled()));
}

// No cancel call reaches this child. It has to pick up the parent's error while it is being
// derived, since the parent's end has already happened.
TEST(ContextCancelTest, ChildOfAnEndedParentStartsEnded) {
  auto [parent, cancel] = Context().WithCancel();
  cancel();
  auto [child, unused] = parent.WithCancel();
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(child.Err().Is(ContextCanceled()));
}

// The one-hour timeout is far enough away that the explicit cancel is what ends the context, so
// the error must be the canceled one.
TEST(ContextCancelTest, CancelIsIdempotentAndKeepsTheFirstError) {
  auto [ctx, cancel] = Context().WithTimeout(1h);
  cancel();
  cancel();
  EXPECT_TRUE(ctx.Err().Is(ContextCanceled()));
  CancelFunc inert;
  inert();  // a default cancel function does nothing
}

TEST(ContextCancelTest, ScopedCancelEndsTheChildOnScopeExit) {
  auto [parent, cancel_parent] = Context().WithCancel();
  // Declared outside the block so that the context can still be inspected after ScopedCancel has
  // run its destructor.
  Context child;
  {
    auto [made, cancel] = parent.WithCancel();
    ScopedCancel end_with_scope(cancel);
    child = made;
    EXPECT_FALSE(child.Done());
  }
  EXPECT_TRUE(child.Err().Is(ContextCanceled()));
  EXPECT_FALSE(parent.Done());
  cancel_parent();
}

TEST(ContextCancelTest, OnDoneRunsOnceAndStopPreventsIt) {
  auto [ctx, cancel] = Context().WithCancel();
  int runs = 0;
  int stopped_runs = 0;
  // The returned handle is dropped here and the callback is still expected to run: letting go of a
  // DoneCallback does not unregister it.
  ctx.OnDone([&] { ++runs; });
  DoneCallback stopped = ctx.OnDone([&] { ++stopped_runs; });
  EXPECT_TRUE(stopped.Stop());
  // Stop reports whether this call prevented the callback, so a second Stop gives false.
  EXPECT_FALSE(stopped.Stop());
  cancel();
  cancel();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(stopped_runs, 0);

  // Registered after the end: runs at once.
  bool late = false;
  DoneCallback handle = ctx.OnDone([&] { late = true; });
  EXPECT_TRUE(late);
  // The callback has already run, so there is nothing left to prevent.
  EXPECT_FALSE(handle.Stop());
}

// After the inner block the callback's capture is the last holder of the child. If Stop destroyed
// the callback while holding a lock of the parent, the child's unregistering would need that same
// lock and hang.
TEST(ContextCancelTest, StoppingACallbackThatHoldsTheLastChildDoesNotDeadlock) {
  auto [parent, cancel] = Context().WithCancel();
  DoneCallback handle;
  {
    auto [child, unused_cancel] = parent.WithCancel();
    // The init-capture makes a copy of the context; C++17 does not let a lambda capture a
    // structured binding by name.
    handle = parent.OnDone([child = child] { (void)child.Done(); });
  }
  // Dropping the callback drops the child, which unregisters from `parent`.
  EXPECT_TRUE(handle.Stop());
  cancel();
}

TEST(ContextDeadlineTest, DeadlineEndsWithDeadlineExceeded) {
  auto [ctx, cancel] = Context().WithTimeout(20ms);
  ASSERT_TRUE(ctx.Deadline().has_value());
  EXPECT_FALSE(ctx.Done());
  ctx.Wait();
  EXPECT_TRUE(ctx.Err().Is(ContextDeadlineExceeded()));
  cancel();
  // A cancel that comes after the deadline must not replace the error already recorded.
  EXPECT_TRUE(ctx.Err().Is(ContextDeadlineExceeded()));
}

TEST(ContextDeadlineTest, TimerFiresCallbacksWithoutPolling) {
  auto [ctx, cancel] = Context().WithTimeout(10ms);
  auto [observer, cancel_observer] = Context().WithCancel();
  // The callback ends another context; waiting on that one proves the timer
  // thread ended `ctx` without anyone polling it.
  ctx.OnDone([cancel_observer = cancel_observer] { cancel_observer(); });
  // Ten seconds is only the upper limit for a slow machine; the wait returns once the 10 ms timer
  // has run the callback.
  EXPECT_TRUE(observer.WaitFor(10s));
  cancel();
}

// The timer thread sleeps until the earliest deadline; cancelling that
// context meanwhile removes its entry, and the timer must not read the removed
// entry when it wakes (a use after free that AddressSanitizer reports).
TEST(ContextDeadlineTest, CancellingWhileTheTimerWaitsOnTheDeadline) {
  for (int i = 0; i < 3; ++i) {
    // Each round cancels after about 5 ms and then sleeps 30 ms more, so the 20 ms deadline passes
    // while the test is still watching. The error must stay the canceled one.
    auto [ctx, cancel] = Context().WithTimeout(20ms);
    std::this_thread::sleep_for(5ms);  // the timer is now waiting on this deadline
    cancel();
    std::this_thread::sleep_for(30ms);  // and wakes after its entry is gone
    EXPECT_TRUE(ctx.Err().Is(ContextCanceled()));
  }
  // The timer still serves later deadlines.
  auto [later, cancel_later] = Context().WithTimeout(10ms);
  EXPECT_TRUE(later.WaitFor(10s));
  EXPECT_TRUE(later.Err().Is(ContextDeadlineExceeded()));
  cancel_later();
}

// The error is checked without any waiting, so a deadline already behind the clock has to end the
// context during derivation.
TEST(ContextDeadlineTest, PastDeadlineIsEndedAtOnce) {
  auto [ctx, cancel] = Context().WithDeadline(Context::Clock::now() - 1s);
  EXPECT_TRUE(ctx.Done());
  EXPECT_TRUE(ctx.Err().Is(ContextDeadlineExceeded()));
  cancel();
}

// Asking for 2h under a 1h parent yields exactly the parent's deadline, while 1min is sooner and
// is kept. A value node reports the deadline it inherits.
TEST(ContextDeadlineTest, ChildKeepsTheEarlierDeadline) {
  auto [parent, cancel_parent] = Context().WithTimeout(1h);
  auto [later, cancel_later] = parent.WithTimeout(2h);
  auto [sooner, cancel_sooner] = parent.WithTimeout(1min);
  EXPECT_EQ(*later.Deadline(), *parent.Deadline());
  EXPECT_LT(*sooner.Deadline(), *parent.Deadline());
  EXPECT_EQ(*later.WithValue("k", 1).Deadline(), *parent.Deadline());
  cancel_sooner();
  cancel_later();
  cancel_parent();
}

TEST(ContextDeadlineTest, WaitForTimesOutOnARunningContext) {
  auto [ctx, cancel] = Context().WithCancel();
  EXPECT_FALSE(ctx.WaitFor(5ms));
  cancel();
  // With a zero limit the result depends only on whether the context has already ended.
  EXPECT_TRUE(ctx.WaitFor(0ms));
}

TEST(ContextConcurrencyTest, CancelWakesEveryWaiter) {
  auto [ctx, cancel] = Context().WithCancel();
  // Atomic because the eight waiters may increment it at the same moment.
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 8; ++i) {
    waiters.emplace_back([&woken, ctx = ctx] {
      ctx.Wait();
      if (ctx.Err().Is(ContextCanceled())) ++woken;
    });
  }
  // Gives the threads time to block in Wait. One that starts late still passes, as Wait returns
  // for an ended context.
  std::this_thread::sleep_for(5ms);
  cancel();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 8);
}

// Eight threads each derive 500 children while the root is cancelled in the middle, so derivation,
// lookup, callbacks and cancellation overlap.
TEST(ContextConcurrencyTest, ConcurrentDeriveCancelAndLookup) {
  auto [root, cancel_root] = Context().WithValue("shared", 42).WithCancel();
  std::atomic<int> bad{0};
  std::atomic<int> callbacks{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is copied because the loop changes it while earlier threads are running; the counters
    // are shared by reference and outlive the joins.
    threads.emplace_back([&, t, root = root] {
      std::vector<Context> kept;  // alive until every child has ended
      for (int i = 0; i < 500; ++i) {
        auto [child, cancel] = root.WithValue("i", i).WithCancel();
        kept.push_back(child);
        child.OnDone([&callbacks] { ++callbacks; });
        if (*child.Value<int>("shared") != 42 || *child.Value<int>("i") != i) ++bad;
        // Half the children cancel themselves: thread 0 takes the even `i`, thread 1 the odd ones.
        // The others depend on the root's end.
        if ((i + t) % 2 == 0) cancel();
      }
      // The root's end reaches its children after root.Wait() returns, and a
      // child dropped before that never ends: wait for the children themselves.
      for (const Context& child : kept) child.Wait();
    });
  }
  // Cancel the root while the workers derive from it.
  std::this_thread::sleep_for(1ms);
  cancel_root();
  // The counters are final only after the joins, so they are read below this point.
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  // Every child ended: by its own cancel, by the root's, or (derived after
  // the root ended) at once; each callback ran exactly once.
  EXPECT_EQ(callbacks.load(), 8 * 500);
  EXPECT_TRUE(root.WithCancel().first.Done());
}

}  // namespace
}  // namespace zestor
