/*
 * Compares the whole diagnostic, summary and detail, for positional and variadic parameters. Each
 * case spells out the exact text expected.
 */
#include "framework/internal/fwfunction/missing_parameter_name_diag.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/diag/error_diagnostic.h"

namespace fwfunction {
namespace {

// The preamble is written out again instead of using the shared constant, so a change to the
// constant's wording makes these cases fail.
const std::string P =
    "When validating the function definition, an implementation issue was found. This is always "
    "an issue with the provider and should be reported to the provider developers.\n\n";

TEST(MissingParameterNameDiagTest, Table) {
  struct Case {
    const char* function_name;
    std::optional<int64_t> position;
    std::string want_detail;
  };
  // Position 0 guards against treating zero as absent. The last case shows the quoting: a real tab
  // in the name must come out as a backslash followed by t.
  const std::vector<Case> cases = {
      {"between", 0, P + "Function \"between\" - Parameter at position 0 does not have a name"},
      {"between", 12, P + "Function \"between\" - Parameter at position 12 does not have a name"},
      {"between", std::nullopt,
       P + "Function \"between\" - The variadic parameter does not have a name"},
      {"", std::nullopt, P + "Function \"\" - The variadic parameter does not have a name"},
      {"a\tb", 1, P + "Function \"a\\tb\" - Parameter at position 1 does not have a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want_detail);
    const diag::DiagnosticPtr d = MissingParameterNameDiag(c.function_name, c.position);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Equal(diag::ErrorDiagnostic("Invalid Function Definition", c.want_detail)));
  }
}

}  // namespace
}  // namespace fwfunction
