/*
 * Pins the texts and equality rules of the two conversion diagnostics. Each test builds a
 * reference diagnostic, checks its severity, summary and full detail, then compares it with
 * variants that change one constituent at a time. Equality matters beyond the tests because a
 * Diagnostics collection uses it to drop repeats, which the first test also shows.
 */
#include <gtest/gtest.h>

#include "framework/diag/diagnostics.h"
#include "framework/diag/error_diagnostic.h"
#include "framework/internal/reflect/diag_into_incompatible_type.h"
#include "framework/internal/reflect/diag_new_attribute_value_into_wrong_type.h"
#include "framework/types/basetypes/int64_value.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"

namespace reflect {
namespace {

// Each call builds a separate wire value, so equality in the tests rests on content and not on
// identity.
ovtypes::Value Str(const char* text) { return ovtypes::NewValue(ovtypes::StringType(), text); }

TEST(DiagIntoIncompatibleTypeTest, TextsAndEquality) {
  const DiagIntoIncompatibleType diag(Str("a"), NativeType::Of<double>(),
                                      zestor::Error::New("cause"));
  EXPECT_EQ(diag.Severity(), diag::Severity::kError);
  EXPECT_EQ(diag.Summary(), "Value Conversion Error");
  EXPECT_EQ(diag.Detail(),
            "An unexpected error was encountered trying to convert ovtypes.Value into double. "
            "This is always an error in the provider. Please report the following to the provider "
            "developer:\n\ncause");

  // The name goes into the trace, so a failing row can be told from the others.
  struct Case {
    const char* name;
    DiagIntoIncompatibleType other;
    bool equal;
  };
  const Case cases[] = {
      {"same", {Str("a"), NativeType::Of<double>(), zestor::Error::New("cause")}, true},
      {"other value", {Str("b"), NativeType::Of<double>(), zestor::Error::New("cause")}, false},
      {"other target", {Str("a"), NativeType::Of<float>(), zestor::Error::New("cause")}, false},
      {"other cause", {Str("a"), NativeType::Of<double>(), zestor::Error::New("other")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(diag.Equal(c.other), c.equal);
  }
  // Severity, summary and detail all agree here, yet the two are unequal: Equal requires the same
  // diagnostic class, not just the same text.
  EXPECT_FALSE(diag.Equal(diag::ErrorDiagnostic(diag.Summary(), diag.Detail())));

  // A collection keeps one of two equal diagnostics.
  diag::Diagnostics diags;
  diags.Append(diag);
  diags.Append(
      DiagIntoIncompatibleType(Str("a"), NativeType::Of<double>(), zestor::Error::New("cause")));
  EXPECT_EQ(diags.size(), 1u);
}

TEST(DiagNewAttributeValueIntoWrongTypeTest, TextsAndEquality) {
  const attr::AnyType schema = basetypes::StringType();
  const NativeType produced = NativeType::Of<basetypes::StringValue>();
  const NativeType target = NativeType::Of<basetypes::Int64Value>();
  // The produced class is passed first and the target class second, while the detail names them
  // the other way round: Int64Value cannot be used, only StringValue.
  const DiagNewAttributeValueIntoWrongType diag(produced, target, schema);
  EXPECT_EQ(diag.Severity(), diag::Severity::kError);
  EXPECT_EQ(diag.Summary(), "Value Conversion Error");
  EXPECT_EQ(diag.Detail(),
            "An unexpected error was encountered trying to convert into a Orvane value. This is "
            "always an error in the provider. Please report the following to the provider "
            "developer:\n\nCannot use attr.Value basetypes.Int64Value, only basetypes.StringValue "
            "is supported because basetypes.StringType is the type in the schema");

  // The string type is built afresh, so this passes through the type's own Equal.
  EXPECT_TRUE(
      diag.Equal(DiagNewAttributeValueIntoWrongType(produced, target, basetypes::StringType())));
  EXPECT_FALSE(
      diag.Equal(DiagNewAttributeValueIntoWrongType(produced, target, basetypes::NumberType())));
  // Changes only the produced class; the next line changes only the target class.
  EXPECT_FALSE(diag.Equal(DiagNewAttributeValueIntoWrongType(target, target, schema)));
  EXPECT_FALSE(diag.Equal(DiagNewAttributeValueIntoWrongType(produced, produced, schema)));
  // List types without element types equal nothing, so neither do these.
  const DiagNewAttributeValueIntoWrongType no_element(produced, target, basetypes::ListType());
  // Both sides are the same object, which shows that Equal takes no shortcut for identity.
  EXPECT_FALSE(no_element.Equal(no_element));
}

}  // namespace
}  // namespace reflect
