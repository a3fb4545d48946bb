/*
 * Exercises severities, the error, warning and path-carrying diagnostics, and the collection that
 * gathers them. Tables run the pairwise equality and duplicate rules, while longer tests build
 * collections step by step and read members back by position. Distinct detail texts such as "1"
 * and "2" serve as markers of insertion order. A local diagnostic class checks that the collection
 * works through virtual calls and not through a fixed set of classes.
 */
#include "framework/diag/diagnostics.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/diag/error_diagnostic.h"
#include "framework/diag/warning_diagnostic.h"
#include "framework/diag/with_path.h"

namespace diag {
namespace {

// Builds a new path on each call, so the tests compare separately made paths.
path::Path PathA() { return path::Path::Root("a"); }
path::Path PathB() { return path::Path::Root("b"); }

TEST(SeverityTest, Text) {
  EXPECT_EQ(String(Severity::kError), "Error");
  EXPECT_EQ(String(Severity::kWarning), "Warning");
  EXPECT_EQ(String(Severity::kInvalid), "Invalid");
  // 7 has no enumerator and falls to the default text.
  EXPECT_EQ(String(static_cast<Severity>(7)), "Invalid");
}

TEST(DiagnosticTest, Accessors) {
  ErrorDiagnostic error("sum", "det");
  EXPECT_EQ(error.Summary(), "sum");
  EXPECT_EQ(error.Detail(), "det");
  EXPECT_EQ(error.Severity(), Severity::kError);
  EXPECT_EQ(WarningDiagnostic("s", "d").Severity(), Severity::kWarning);

  auto wrapped = NewAttributeWarningDiagnostic(PathA(), "s", "d");
  EXPECT_EQ(wrapped->Severity(), Severity::kWarning);
  EXPECT_EQ(wrapped->Summary(), "s");
  EXPECT_EQ(wrapped->Detail(), "d");
  EXPECT_TRUE(wrapped->Path().Equal(PathA()));
}

TEST(DiagnosticTest, EqualityIsDecidedByTheReceiversClass) {
  struct Case {
    const char* name;
    DiagnosticPtr a;
    DiagnosticPtr b;
    bool equal;
  };
  // Each pair is asked in one direction only, a then b, so the bare error and the wrapped error
  // appear in both orders: each class has to reject the other by itself.
  const Case cases[] = {
      {"same error", NewErrorDiagnostic("s", "d"), NewErrorDiagnostic("s", "d"), true},
      {"other summary", NewErrorDiagnostic("s", "d"), NewErrorDiagnostic("t", "d"), false},
      {"other detail", NewErrorDiagnostic("s", "d"), NewErrorDiagnostic("s", "e"), false},
      {"error vs warning", NewErrorDiagnostic("s", "d"), NewWarningDiagnostic("s", "d"), false},
      {"same warning", NewWarningDiagnostic("s", "d"), NewWarningDiagnostic("s", "d"), true},
      {"error vs wrapped error", NewErrorDiagnostic("s", "d"),
       NewAttributeErrorDiagnostic(PathA(), "s", "d"), false},
      {"wrapped error vs error", NewAttributeErrorDiagnostic(PathA(), "s", "d"),
       NewErrorDiagnostic("s", "d"), false},
      {"same path", NewAttributeErrorDiagnostic(PathA(), "s", "d"),
       NewAttributeErrorDiagnostic(PathA(), "s", "d"), true},
      {"other path", NewAttributeErrorDiagnostic(PathA(), "s", "d"),
       NewAttributeErrorDiagnostic(PathB(), "s", "d"), false},
      {"both wrap nothing", WithPath(PathA(), nullptr), WithPath(PathA(), nullptr), true},
      {"one wraps nothing", WithPath(PathA(), nullptr),
       NewAttributeErrorDiagnostic(PathA(), "s", "d"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a->Equal(*c.b), c.equal);
  }
}

TEST(DiagnosticsTest, AppendDropsExactDuplicatesOnly) {
  struct Case {
    const char* name;
    std::vector<DiagnosticPtr> appended;
    size_t want;
  };
  // The want field is the size after appending to an empty collection. Class and path count toward
  // identity, so the same texts "s" and "d" can be held twice, while two separately built paths to
  // index 0 of "a" collapse into one entry.
  const Case cases[] = {
      {"same error twice", {NewErrorDiagnostic("s", "d"), NewErrorDiagnostic("s", "d")}, 1},
      {"error and warning", {NewErrorDiagnostic("s", "d"), NewWarningDiagnostic("s", "d")}, 2},
      {"with and without path",
       {NewAttributeErrorDiagnostic(PathA(), "s", "d"), NewErrorDiagnostic("s", "d")},
       2},
      {"different paths",
       {NewAttributeErrorDiagnostic(PathA(), "s", "d"),
        NewAttributeErrorDiagnostic(PathB(), "s", "d")},
       2},
      {"equal paths",
       {NewAttributeErrorDiagnostic(path::Path::Root("a").AtListIndex(0), "s", "d"),
        NewAttributeErrorDiagnostic(path::Path::Root("a").AtListIndex(0), "s", "d")},
       1},
      {"absent ones", {nullptr, NewErrorDiagnostic("s", "d"), nullptr}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diagnostics diags;
    diags.Append(c.appended);
    EXPECT_EQ(diags.size(), c.want);
  }
}

TEST(DiagnosticsTest, AppendKeepsOrderAndAcceptsCollectionsAndValues) {
  Diagnostics diags;
  diags.AddWarning("w", "1");
  diags.AddError("e", "2");
  // A concrete temporary takes the template overload, which puts it into shared storage before the
  // pointer Append runs.
  diags.Append(ErrorDiagnostic("e", "3"));
  diags.AddAttributeError(PathA(), "e", "4");
  diags.AddAttributeWarning(PathA(), "w", "5");
  diags.Append(diags);  // every member is already held
  // ASSERT ends the test on a wrong size, so the indexing below stays in range.
  ASSERT_EQ(diags.size(), 5u);
  const char* const want[] = {"1", "2", "3", "4", "5"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(diags[i]->Detail(), want[i]);

  Diagnostics other;
  other.AddError("e", "2");
  other.AddError("e", "6");
  // The error "e"/"2" is already held at index 1 and is skipped, so only "6" is added: 5 + 1 = 6.
  diags.Append(other);
  ASSERT_EQ(diags.size(), 6u);
  EXPECT_EQ(diags[5]->Detail(), "6");
}

TEST(DiagnosticsTest, ExplicitListKeepsDuplicates) {
  // The constructor drops the null but makes no equality check, so both equal errors stay; Append
  // would have kept one.
  Diagnostics diags({NewErrorDiagnostic("s", "d"), nullptr, NewErrorDiagnostic("s", "d")});
  EXPECT_EQ(diags.size(), 2u);
}

TEST(DiagnosticsTest, ErrorsAndWarnings) {
  Diagnostics warnings_only;
  warnings_only.AddWarning("a", "1");
  warnings_only.AddAttributeWarning(PathA(), "b", "2");
  EXPECT_FALSE(warnings_only.HasError());
  EXPECT_TRUE(warnings_only.Errors().empty());
  EXPECT_EQ(warnings_only.ErrorsCount(), 0u);
  EXPECT_EQ(warnings_only.WarningsCount(), warnings_only.size());

  Diagnostics mixed;
  // The warning goes first so that filtering shifts positions: the errors at 1 and 2 in mixed land
  // at 0 and 1.
  mixed.AddWarning("w", "1");
  mixed.AddAttributeError(PathA(), "e", "2");
  mixed.AddError("e", "3");
  EXPECT_TRUE(mixed.HasError());
  Diagnostics errors = mixed.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]->Detail(), "2");
  EXPECT_EQ(errors[1]->Detail(), "3");
  EXPECT_EQ(mixed.ErrorsCount(), 2u);
  ASSERT_EQ(mixed.Warnings().size(), 1u);
  EXPECT_EQ(mixed.WarningsCount(), 1u);
  EXPECT_FALSE(Diagnostics().HasError());
}

TEST(DiagnosticsTest, ContainsAndEqual) {
  // ab and ba hold the same two members in opposite order, which separates the order-sensitive
  // Equal from mere membership.
  Diagnostics ab;
  ab.AddError("a", "1");
  ab.AddWarning("b", "2");
  Diagnostics ba;
  ba.AddWarning("b", "2");
  ba.AddError("a", "1");
  Diagnostics ab_again;
  ab_again.AddError("a", "1");
  ab_again.AddWarning("b", "2");

  EXPECT_TRUE(ab.Contains(ErrorDiagnostic("a", "1")));
  // The texts match the held warning, but the class differs, so it is not contained.
  EXPECT_FALSE(ab.Contains(ErrorDiagnostic("b", "2")));
  EXPECT_TRUE(ab.Equal(ab_again));
  EXPECT_FALSE(ab.Equal(ba));
  EXPECT_FALSE(ab.Equal(Diagnostics()));
  EXPECT_TRUE(Diagnostics().Equal(Diagnostics()));
}

// A diagnostic class of another layer takes part through its own Equal.
class CustomDiagnostic final : public Diagnostic {
 public:
  explicit CustomDiagnostic(int id) : id_(id) {}
  std::string Detail() const override { return "custom"; }
  bool Equal(const Diagnostic& other) const override {
    // The cast gives null for any other class, so the id is read only after that test. The id
    // alone decides equality, since the texts are the same for every instance.
    const auto* theirs = dynamic_cast<const CustomDiagnostic*>(&other);
    return theirs != nullptr && theirs->id_ == id_;
  }
  diag::Severity Severity() const override { return Severity::kError; }
  std::string Summary() const override { return "Value Conversion Error"; }

 private:
  int id_;
};

TEST(DiagnosticsTest, OtherClassesTakePart) {
  Diagnostics diags;
  diags.Append(CustomDiagnostic(1));
  diags.Append(CustomDiagnostic(1));
  diags.Append(WithPath(PathA(), std::make_shared<CustomDiagnostic>(1)));
  diags.Append(WithPath(PathA(), std::make_shared<CustomDiagnostic>(1)));
  diags.Append(WithPath(PathA(), std::make_shared<CustomDiagnostic>(2)));
  // Bare 1, wrapped 1 and wrapped 2 remain, as the second bare 1 and the second wrapped 1 are
  // refused. The wrapped ones count as errors because their severity is forwarded.
  EXPECT_EQ(diags.size(), 3u);
  EXPECT_EQ(diags.ErrorsCount(), 3u);
}

}  // namespace
}  // namespace diag
