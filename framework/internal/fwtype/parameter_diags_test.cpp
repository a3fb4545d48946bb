/*
 * Pins the parameter type diagnostics to their exact wording. Each case calls one of the builders
 * while the table is being filled and stores the result beside the full expected detail. The loop
 * then checks severity, summary and detail, so a changed space or line break in any part of the
 * text fails the test.
 */
#include "framework/internal/fwtype/parameter_diags.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/diag/error_diagnostic.h"

namespace fwtype {
namespace {

// Spelled out here instead of being taken from the production constant, so that an edit to the
// shared preamble shows up as a failure.
const std::string P =
    "When validating the function definition, an implementation issue was found. This is always "
    "an issue with the provider and should be reported to the provider developers.\n\n";

TEST(ParameterDiagsTest, ExactTexts) {
  struct Case {
    diag::DiagnosticPtr got;
    std::string want_detail;
  };
  // The missing-type builder appears twice because the position selects its wording: 3 gives the
  // named form, nullopt the variadic form without the name "list".
  const std::vector<Case> cases = {
      {ParameterMissingUnderlyingTypeDiag("list", 3),
       P + "Parameter \"list\" at position 3 is missing underlying type.\n\nCollection element "
           "and object attribute types are always required in Orvane."},
      {ParameterMissingUnderlyingTypeDiag("list", std::nullopt),
       P + "Variadic parameter is missing underlying type.\n\nCollection element and object "
           "attribute types are always required in Orvane."},
      {ParameterCollectionWithDynamicTypeDiag(1, "m"),
       P + "Parameter \"m\" at position 1 contains a collection type with a nested dynamic "
           "type.\n\nDynamic types inside of collections are not currently supported in "
           "orvane-plugin-framework. If underlying dynamic values are required, replace the "
           "\"m\" parameter definition with DynamicParameter instead."},
      {VariadicParameterCollectionWithDynamicTypeDiag("m"),
       P + "Variadic parameter \"m\" contains a collection type with a nested dynamic type.\n\n"
           "Dynamic types inside of collections are not currently supported in "
           "orvane-plugin-framework. If underlying dynamic values are required, replace the "
           "variadic parameter definition with DynamicParameter instead."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want_detail);
    // Must be an ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(c.got, nullptr);
    EXPECT_EQ(c.got->Severity(), diag::Severity::kError);
    EXPECT_EQ(c.got->Summary(), "Invalid Function Definition");
    EXPECT_EQ(c.got->Detail(), c.want_detail);
  }
}

}  // namespace
}  // namespace fwtype
