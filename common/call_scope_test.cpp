/*
 * Checks what ends a call's context: the scope closing, a stop on the set, or the incoming context
 * being cancelled when there is no set.
 */
#include "common/call_scope.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace zestor {
namespace {

TEST(CallScopeTest, HoldsTheValuesAndLeavesTheStopSetWhenItEnds) {
  CancelSet stops;
  auto [incoming, end_incoming] = Context().WithCancel();
  Context kept;
  {
    const ContextValues shared({{"shared", std::string("made once")}});
    CallScope call(incoming, {shared, {{ContextKey("own"), 7}}}, &stops);
    // This copy outlives the scope, so the context can still be examined after the destructor has
    // run.
    kept = call.ctx();
    ASSERT_NE(kept.Value<std::string>("shared"), nullptr);
    EXPECT_EQ(*kept.Value<std::string>("shared"), "made once");
    ASSERT_NE(kept.Value<int>("own"), nullptr);
    EXPECT_EQ(*kept.Value<int>("own"), 7);
    EXPECT_EQ(stops.size(), 1u);
    EXPECT_FALSE(kept.Done());
  }
  // The end of the call cancels its context, not the incoming one, and takes
  // it out of the set.
  EXPECT_TRUE(kept.Done());
  EXPECT_FALSE(incoming.Done());
  EXPECT_EQ(stops.size(), 0u);
  end_incoming();
}

TEST(CallScopeTest, AStopEndsTheCallAndWhatWasDerivedFromIt) {
  CancelSet stops;
  CallScope call(Context(), {}, &stops);
  // The set still holds the cancel function of the context made by the constructor, so the checks
  // below show that a stop reaches contexts derived from it.
  call.Use(call.ctx().WithValue("later", 1));
  stops.CancelAll();
  EXPECT_TRUE(call.ctx().Done());
  EXPECT_TRUE(call.ctx().Err().Is(ContextCanceled()));
  // Values stay readable after the cancellation.
  ASSERT_NE(call.ctx().Value<int>("later"), nullptr);
}

TEST(CallScopeTest, WithoutAStopSetTheEndOfTheIncomingContextEndsIt) {
  auto [incoming, end_incoming] = Context().WithCancel();
  CallScope call(incoming, {}, nullptr);
  EXPECT_FALSE(call.ctx().Done());
  end_incoming();
  EXPECT_TRUE(call.ctx().Done());
}

}  // namespace
}  // namespace zestor
