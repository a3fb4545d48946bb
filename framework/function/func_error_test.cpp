/*
 * Checks how function errors are built, compared and folded, and how diagnostics become one
 * function error. The folding rules run from a table through the span overload, then through the
 * variadic and braced-list forms, so each way of calling is held to the same joining rules. The
 * diagnostics tests log into a memory output and read it back as JSON records, which shows what
 * reached the logger as well as what was returned.
 */
#include "framework/function/func_error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/diag/diagnostics.h"
#include "logging/ovsdklog/root_logger.h"
#include "logging/ovsdklog/testing/json_records.h"

namespace function {
namespace {

using Err = std::optional<FuncError>;

FuncError At(int64_t position, std::string text) {
  return NewArgumentFuncError(position, std::move(text));
}

TEST(ConcatFuncErrorsTest, Table) {
  struct Case {
    const char* name;
    std::vector<Err> errors;
    Err want;
  };
  // Texts and positions fold independently. For {At(1, "a"), At(0, "b")} the texts give "a\nb"
  // while the position stays 1: the first one present wins, not the smallest.
  const std::vector<Case> cases = {
      {"none", {}, std::nullopt},
      {"two absent", {std::nullopt, std::nullopt}, std::nullopt},
      {"one error is kept as is", {At(4, "x")}, At(4, "x")},
      {"one error without position", {NewFuncError("x")}, NewFuncError("x")},
      {"texts join with one newline, later position taken",
       {NewFuncError("a"), At(2, "b")},
       At(2, "a\nb")},
      {"first position wins", {At(1, "a"), At(0, "b")}, At(1, "a\nb")},
      {"empty text with position keeps the position", {At(3, ""), NewFuncError("x")}, At(3, "x")},
      {"empty texts add no separator",
       {NewFuncError("a"), NewFuncError(""), NewFuncError("b")},
       NewFuncError("a\nb")},
      {"absent errors are skipped",
       {std::nullopt, NewFuncError("a"), std::nullopt, At(5, "b")},
       At(5, "a\nb")},
      {"an empty text alone is absent", {NewFuncError("")}, std::nullopt},
      {"a position alone survives", {At(0, "")}, At(0, "")},
      {"texts keep their own newlines",
       {NewFuncError("a\n"), NewFuncError("b")},
       NewFuncError("a\n\nb")},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; EXPECT_EQ does not stop the test, so the remaining rows
    // still run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConcatFuncErrors(std::span<const Err>(c.errors)), c.want);
  }
}

TEST(ConcatFuncErrorsTest, VariadicFormMatchesTheListForm) {
  Err absent;
  // With no arguments the template returns before it declares its array, since C++ has no
  // zero-length arrays.
  EXPECT_EQ(ConcatFuncErrors(), std::nullopt);
  EXPECT_EQ(ConcatFuncErrors(absent, absent), std::nullopt);
  EXPECT_EQ(ConcatFuncErrors(std::nullopt, At(3, "a")), At(3, "a"));
  EXPECT_EQ(ConcatFuncErrors(absent, At(2, "b"), NewFuncError("c")), At(2, "b\nc"));
  // Braces select the initializer_list overload, because the variadic template cannot deduce a
  // type from a braced list.
  EXPECT_EQ(ConcatFuncErrors({NewFuncError("a"), absent, At(1, "b")}), At(1, "a\nb"));
}

TEST(FuncErrorTest, EqualAndText) {
  EXPECT_TRUE(Equal(std::nullopt, std::nullopt));
  EXPECT_FALSE(Equal(NewFuncError("a"), std::nullopt));
  EXPECT_FALSE(Equal(std::nullopt, NewFuncError("a")));
  EXPECT_TRUE(Equal(At(1, "a"), At(1, "a")));
  EXPECT_FALSE(Equal(At(1, "a"), At(2, "a")));
  EXPECT_FALSE(Equal(At(1, "a"), NewFuncError("a")));
  EXPECT_FALSE(Equal(NewFuncError("a"), NewFuncError("a ")));
  EXPECT_TRUE(NewFuncError("a").Equal(NewFuncError("a")));
  EXPECT_EQ(At(7, "text").Error(), "text");
  // An absent position would compare unequal to 7, so this checks presence and value at once.
  EXPECT_EQ(At(7, "text").FunctionArgument, 7);
  EXPECT_EQ(NewFuncError("text").FunctionArgument, std::nullopt);
}

// GoogleTest builds a new fixture object for each test, so output_ starts empty and no records
// carry over between tests.
class FuncErrorFromDiagsTest : public ::testing::Test {
 protected:
  zestor::Context Provider() {
    return ovsdklog::NewRootProviderLogger(
        zestor::Context(), {ovsdklog::WithOutput(output_), ovsdklog::WithLogName("zestor")});
  }
  // Parses everything written so far without clearing it, so a later call in the same test also
  // sees the earlier records. Unparsable output marks the test as failed, prints the raw text and
  // yields an empty list.
  std::vector<ovsdklog::testing::JsonRecord> Records() {
    auto records = ovsdklog::testing::ParseRecords(output_->Contents());
    EXPECT_TRUE(records.has_value()) << output_->Contents();
    return records.value_or(std::vector<ovsdklog::testing::JsonRecord>{});
  }
  std::shared_ptr<logging::MemoryOutput> output_ = std::make_shared<logging::MemoryOutput>();
};

TEST_F(FuncErrorFromDiagsTest, ErrorsBecomeTextWarningsAreLogged) {
  diag::Diagnostics diagnostics;
  diagnostics.AddWarning("Careful", "it may break");
  diagnostics.AddError("Broken", "it broke");
  diagnostics.AddError("Broken Again", "twice");
  EXPECT_EQ(FuncErrorFromDiags(Provider(), diagnostics),
            NewFuncError("Broken: it broke\nBroken Again: twice"));
  const auto records = Records();
  // Must be an ASSERT: records[0] below needs the record to exist.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("@level"), "warn");
  EXPECT_EQ(records[0].at("@message"), "warning: call function");
  EXPECT_EQ(records[0].at("@module"), "zestor");
  EXPECT_EQ(records[0].at("summary"), "Careful");
  EXPECT_EQ(records[0].at("detail"), "it may break");
}

TEST_F(FuncErrorFromDiagsTest, OnlyWarningsOrNothingGiveNoError) {
  diag::Diagnostics warnings;
  warnings.AddWarning("W1", "d1");
  warnings.AddWarning("W2", "d2");
  EXPECT_EQ(FuncErrorFromDiags(Provider(), warnings), std::nullopt);
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(FuncErrorFromDiags(Provider(), diag::Diagnostics()), std::nullopt);
  // Without a provider logger the warning goes nowhere and nothing fails.
  EXPECT_EQ(FuncErrorFromDiags(zestor::Context(), warnings), std::nullopt);
}

TEST_F(FuncErrorFromDiagsTest, EmptySummaryAndDetailStillFormTheText) {
  diag::Diagnostics diagnostics;
  // The ": " separator is added even between two empty parts. The text is therefore not empty, and
  // the error is not folded away as NewFuncError("") would be.
  diagnostics.AddError("", "");
  EXPECT_EQ(FuncErrorFromDiags(Provider(), diagnostics), NewFuncError(": "));
}

}  // namespace
}  // namespace function
