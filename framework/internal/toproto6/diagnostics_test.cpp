// Diagnostics conversion: severities, texts and attribute paths, including a
// path that cannot be converted.
#include "framework/internal/toproto6/diagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "framework/diag/with_path.h"
#include "framework/function/test_fakes.h"
#include "framework/path/path.h"

namespace toproto6 {
namespace {

using ::testing::IsEmpty;
using ::testing::StartsWith;

// A diagnostic of a severity the framework never makes itself.
class InvalidSeverityDiagnostic final : public diag::Diagnostic {
 public:
  std::string Detail() const override { return "d"; }
  // Compares by identity, so two such diagnostics with the same texts still count as different.
  bool Equal(const diag::Diagnostic& other) const override { return this == &other; }
  // Neither error nor warning, which leads the conversion into its default branch.
  diag::Severity Severity() const override { return diag::Severity::kInvalid; }
  std::string Summary() const override { return "s"; }
};

// No input must give no output.
TEST(DiagnosticsTest, EmptyCollectionGivesEmptyList) {
  EXPECT_THAT(Diagnostics(zestor::Context(), diag::Diagnostics()), IsEmpty());
}

// Five diagnostics go in and five come out at the same positions, so each index below refers to
// the entry added in that order.
TEST(DiagnosticsTest, SeveritiesTextsAndPathsInOrder) {
  diag::Diagnostics diagnostics;
  diagnostics.AddError("Error Summary", "error detail");
  diagnostics.AddWarning("Warning Summary", "warning detail");
  // Appended as a ready object, because the Add helpers used here make only errors and warnings.
  diagnostics.Append(diag::DiagnosticPtr(std::make_shared<InvalidSeverityDiagnostic>()));
  diagnostics.AddAttributeWarning(
      path::Path::Root("rules").AtListIndex(2).AtMapKey("key").AtName("value"), "Pathed",
      "with path");
  // An empty path is still a path. This entry checks that it is not treated like the first one,
  // which has none.
  diagnostics.AddAttributeError(path::Path(), "Root", "the whole value");

  ovprotov6::Diagnostics out = Diagnostics(zestor::Context(), diagnostics);
  ASSERT_EQ(out.size(), 5u);
  // The entries are optional, so each is checked before the lines below dereference it.
  for (const auto& d : out) ASSERT_TRUE(d.has_value());
  EXPECT_EQ(out[0]->Severity, ovprotov6::DiagnosticSeverity::kError);
  EXPECT_EQ(out[0]->Summary, "Error Summary");
  EXPECT_EQ(out[0]->Detail, "error detail");
  EXPECT_FALSE(out[0]->Attribute.has_value());
  EXPECT_EQ(out[1]->Severity, ovprotov6::DiagnosticSeverity::kWarning);
  EXPECT_EQ(out[2]->Severity, ovprotov6::DiagnosticSeverity::kInvalid);
  EXPECT_EQ(out[3]->Severity, ovprotov6::DiagnosticSeverity::kWarning);
  ASSERT_TRUE(out[3]->Attribute.has_value());
  // Four framework steps become four wire steps in the same order: root name, list index 2 as an
  // integer key, map key as a string key, and nested name.
  EXPECT_EQ(out[3]->Attribute->String(),
            "AttributeName(\"rules\").ElementKeyInt(2).ElementKeyString(\"key\")."
            "AttributeName(\"value\")");
  // A diagnostic with the empty path still carries a (stepless) path.
  ASSERT_TRUE(out[4]->Attribute.has_value());
  EXPECT_TRUE(out[4]->Attribute->empty());
}

// Two diagnostics go in and three come out: the unrelated warning, the path conversion's error,
// then the diagnostic whose path failed.
TEST(DiagnosticsTest, PathThatCannotBeConvertedPutsItsErrorFirst) {
  diag::Diagnostics diagnostics;
  diagnostics.AddWarning("Before", "unrelated");
  diagnostics.AddAttributeError(
      path::Path::Root("set").AtSetValue(attr::AnyValue(function::testing::UnwireableValue())),
      "Bad Element", "this one");

  ovprotov6::Diagnostics out = Diagnostics(zestor::Context(), diagnostics);
  ASSERT_EQ(out.size(), 3u);
  for (const auto& d : out) ASSERT_TRUE(d.has_value());
  EXPECT_EQ(out[0]->Summary, "Before");
  EXPECT_EQ(out[1]->Severity, ovprotov6::DiagnosticSeverity::kError);
  EXPECT_EQ(out[1]->Summary, "Unable to Convert Attribute Path");
  EXPECT_THAT(out[1]->Detail, StartsWith("An unexpected error occurred while trying to convert an "
                                         "attribute path."));
  // The added error has no attribute of its own, since it is converted without looking for a path.
  EXPECT_FALSE(out[1]->Attribute.has_value());
  EXPECT_EQ(out[2]->Summary, "Bad Element");
  EXPECT_EQ(out[2]->Severity, ovprotov6::DiagnosticSeverity::kError);
  // The original keeps its summary and severity and loses only its location, so the user still
  // sees the real problem.
  EXPECT_FALSE(out[2]->Attribute.has_value());
}

}  // namespace
}  // namespace toproto6
