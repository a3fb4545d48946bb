/*
 * Checks the conversion of framework attribute paths to wire paths at three levels: a single step,
 * a whole path and a list of paths. A failing step is expected as a plain error from
 * AttributePathStep, as one diagnostic and no path from AttributePath, and as a shortened list
 * with one diagnostic from AttributePaths. The tests share only a constant default context, so
 * their order does not matter.
 */
#include "framework/internal/reflect/attribute_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "framework/internal/reflect/test_fakes.h"
#include "framework/types/basetypes/string_value.h"

namespace reflect {
namespace {

const zestor::Context kCtx;

TEST(AttributePathTest, StepsMapOneToOne) {
  const path::Path framework =
      path::Path::Root("a").AtListIndex(0).AtMapKey("k").AtTupleIndex(2).AtSetValue(
          basetypes::NewStringValue("v"));
  const ConvertedPath converted = AttributePath(kCtx, framework);
  ASSERT_TRUE(converted.diagnostics.empty());
  ASSERT_TRUE(converted.path.has_value());
  // List index 0 and tuple index 2 both become ElementKeyInt, so the wire path no longer tells a
  // list from a tuple. The set step carries a typed wire value, not its text.
  const ovtypes::AttributePath expected =
      ovtypes::AttributePath()
          .WithAttributeName("a")
          .WithElementKeyInt(0)
          .WithElementKeyString("k")
          .WithElementKeyInt(2)
          .WithElementKeyValue(ovtypes::NewValue(ovtypes::StringType(), "v"));
  EXPECT_TRUE(converted.path->Equal(expected)) << converted.path->String();
}

TEST(AttributePathTest, EmptyPath) {
  const ConvertedPath converted = AttributePath(kCtx, path::Path());
  EXPECT_TRUE(converted.diagnostics.empty());
  // An empty path is a successful conversion, so it must come back present with no steps; absence
  // is kept for failure.
  ASSERT_TRUE(converted.path.has_value());
  EXPECT_TRUE(converted.path->empty());
}

TEST(AttributePathTest, FailingSetValueStep) {
  const path::Path framework = path::Path::Root("s").AtSetValue(testing::BrokenValue());
  const ConvertedPath converted = AttributePath(kCtx, framework);
  EXPECT_FALSE(converted.path.has_value());
  // Asserted rather than expected, because the checks below index element 0.
  ASSERT_EQ(converted.diagnostics.size(), 1u);
  EXPECT_EQ(converted.diagnostics[0]->Severity(), diag::Severity::kError);
  EXPECT_EQ(converted.diagnostics[0]->Summary(), "Unable to Convert Attribute Path");
  EXPECT_EQ(converted.diagnostics[0]->Detail(),
            "An unexpected error occurred while trying to convert an attribute path. This is "
            "either an error in orvane-plugin-framework or a custom attribute type used by the "
            "provider. Please report the following to the provider developers.\n\n"
            "Attribute Path: s[Value(broken)]\n"
            "Original Error: unable to convert attr.Value (broken) to ovtypes.Value: broken "
            "value");

  // This step holds no value at all, unlike the broken one above, and must give an error of its
  // own.
  const auto step = AttributePathStep(kCtx, path::PathStep(path::PathStepElementKeyValue{}));
  ASSERT_FALSE(step.ok());
  EXPECT_EQ(step.error().Message(), "unable to convert an absent attr.Value to ovtypes.Value");
}

TEST(AttributePathsTest, StopsAtTheFirstFailure) {
  const std::vector<path::Path> paths = {path::Path::Root("a"),
                                         path::Path::Root("b").AtSetValue(testing::BrokenValue()),
                                         path::Path::Root("c")};
  const ConvertedPaths converted = AttributePaths(kCtx, paths);
  ASSERT_TRUE(converted.paths.has_value());
  // Only "a" is kept: "b" fails at its set step, and "c" is left out although it would convert.
  ASSERT_EQ(converted.paths->size(), 1u);
  EXPECT_TRUE((*converted.paths)[0].Equal(ovtypes::AttributePath().WithAttributeName("a")));
  ASSERT_EQ(converted.diagnostics.size(), 1u);
  EXPECT_EQ(converted.diagnostics[0]->Summary(), "Unable to Convert Attribute Path");

  const ConvertedPaths all =
      AttributePaths(kCtx, std::vector<path::Path>{path::Path::Root("a"), path::Path()});
  ASSERT_TRUE(all.paths.has_value());
  EXPECT_EQ(all.paths->size(), 2u);
  EXPECT_TRUE(all.diagnostics.empty());

  // An absent list stays absent without a diagnostic, whereas a failure leaves a present list and
  // an error.
  const ConvertedPaths absent = AttributePaths(kCtx, std::nullopt);
  EXPECT_FALSE(absent.paths.has_value());
  EXPECT_TRUE(absent.diagnostics.empty());
}

}  // namespace
}  // namespace reflect
