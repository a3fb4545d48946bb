// Validate of the Int64, Float64, List, Set and Map types.
#include <gtest/gtest.h>

#include "framework/types/basetypes/float64_type.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/test_values.h"

namespace basetypes {
namespace {

using testing::WireList;
using testing::WireMap;
using testing::WireNull;
using testing::WireNumber;
using testing::WireSet;
using testing::WireString;
using testing::WireUnknown;

const zestor::Context kCtx;
// Opens the details of errors about a wrong kind of wire value. Errors about a number's range or
// fraction come without it.
const std::string kPrefix =
    "An unexpected error was encountered trying to validate an attribute value. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";

// One expected diagnostic. The path is given in its rendered form, such as arg[1].
struct Finding {
  const char* summary;
  std::string detail;
  std::string path;
};

// Compares the findings one by one, so their order and number matter as well as their texts. Each
// must be an error that carries a path.
void ExpectFindings(const diag::Diagnostics& diags, const std::vector<Finding>& want) {
  // The loop below indexes diags with positions taken from want, so a different size has to end
  // the comparison here. ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(diags.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(diags[i]->Severity(), diag::Severity::kError);
    EXPECT_EQ(diags[i]->Summary(), want[i].summary);
    EXPECT_EQ(diags[i]->Detail(), want[i].detail);
    // The path is not read from the plain diagnostic but through the DiagnosticWithPath interface,
    // so a finding without one fails the next check instead of being dereferenced.
    const auto* with_path = dynamic_cast<const diag::DiagnosticWithPath*>(diags[i].get());
    ASSERT_NE(with_path, nullptr);
    EXPECT_EQ(with_path->Path().String(), want[i].path);
  }
}

// The starting path handed to Validate; element findings add their index or key to it.
const path::Path kArg = path::Path::Root("arg");

TEST(ValidateTest, PassingValues) {
  struct Case {
    const char* name;
    // Points at one of the named types below, which therefore have to outlive the table. The
    // common interface lets one loop run all five types.
    const xattr::TypeWithValidate* type;
    ovtypes::Value value;
  };
  const Int64Type int64;
  const Float64Type float64;
  const ListType list(Int64Type{});
  const SetType set(StringType{});
  const MapType map(Int64Type{});
  // These sit at the edges of what passes. 9223372036854775807 is the largest 64-bit integer, and
  // 1e-300 is tiny but still within the range of a double. Values that are null, unknown or
  // without a wire type give no finding, and two unknown set elements do not count as duplicates.
  const Case cases[] = {
      {"no wire type", &int64, ovtypes::Value()},
      {"unknown", &int64, WireUnknown(ovtypes::NumberType())},
      {"null", &float64, WireNull(ovtypes::NumberType())},
      {"in range", &int64, WireNumber("9223372036854775807")},
      {"float in range", &float64, WireNumber("1e-300")},
      {"list", &list, WireList(ovtypes::NumberType(), {WireNumber("1"), WireNumber("2")})},
      {"list null", &list, WireNull(ovtypes::List(ovtypes::NumberType()))},
      {"set distinct", &set, WireSet(ovtypes::StringType(), {WireString("a"), WireString("b")})},
      {"set unknown duplicates", &set,
       WireSet(ovtypes::StringType(),
               {WireUnknown(ovtypes::StringType()), WireUnknown(ovtypes::StringType())})},
      {"map", &map, WireMap(ovtypes::NumberType(), {{"a", WireNumber("1")}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.type->Validate(kCtx, c.value, kArg).empty());
  }
}

TEST(ValidateTest, Numbers) {
  // A value of the wrong wire type is reported with its full rendering, type and content, behind
  // the common prefix.
  ExpectFindings(Int64Type().Validate(kCtx, WireString("x"), kArg),
                 {{"Int64 Type Validation Error",
                   kPrefix + "Expected Number value, received ovtypes.Value with value: "
                             "ovtypes.String<\"x\">",
                   "arg"}});
  // The wire type is right and only the fraction is wrong, so the message stands alone without the
  // prefix.
  ExpectFindings(Int64Type().Validate(kCtx, WireNumber("1.5"), kArg),
                 {{"Int64 Type Validation Error", "Value 1.5 is not an integer.", "arg"}});
  // 1e19 is a whole number but exceeds the largest 64-bit integer, about 9.22e18, so it gets the
  // range message and not the one about integers.
  ExpectFindings(Int64Type().Validate(kCtx, WireNumber("1e19"), kArg),
                 {{"Int64 Type Validation Error",
                   "Value 1e+19 cannot be represented as a 64-bit integer.", "arg"}});
  // The smallest positive double is about 4.9e-324, so 1e-400 could only be stored as zero. That
  // is reported rather than rounded.
  ExpectFindings(Float64Type().Validate(kCtx, WireNumber("1e-400"), kArg),
                 {{"Float64 Type Validation Error",
                   "Value 1e-400 cannot be represented as a 64-bit floating point.", "arg"}});
  // A null passes only with the right wire type: a null Number gave no finding in PassingValues,
  // while a null String does here.
  ExpectFindings(Float64Type().Validate(kCtx, WireNull(ovtypes::StringType()), kArg),
                 {{"Float64 Type Validation Error",
                   kPrefix + "Expected Number value, received ovtypes.Value with value: "
                             "ovtypes.String<null>",
                   "arg"}});
}

TEST(ValidateTest, CollectionKinds) {
  ExpectFindings(ListType(Int64Type()).Validate(kCtx, WireString("x"), kArg),
                 {{"List Type Validation Error",
                   kPrefix + "expected List value, received ovtypes.Value with value: "
                             "ovtypes.String<\"x\">",
                   "arg"}});
  // The list is empty and its element type would suit the set, so the collection kind alone causes
  // the finding. With no elements it renders as empty angle brackets.
  ExpectFindings(SetType(Int64Type()).Validate(kCtx, WireList(ovtypes::NumberType(), {}), kArg),
                 {{"Set Type Validation Error",
                   kPrefix + "expected Set value, received ovtypes.Value with value: "
                             "ovtypes.List[ovtypes.Number]<>",
                   "arg"}});
  ExpectFindings(MapType(Int64Type()).Validate(kCtx, WireList(ovtypes::NumberType(), {}), kArg),
                 {{"Map Type Validation Error",
                   kPrefix + "expected Map value, received ovtypes.Value with value: "
                             "ovtypes.List[ovtypes.Number]<>",
                   "arg"}});
}

TEST(ValidateTest, ElementsAreValidatedAtTheirPaths) {
  // The elements at 1 and 3 have fractions. The unknown one at 2 gives no finding and does not
  // stop the validation, and the later finding keeps its real index, 3.
  ExpectFindings(ListType(Int64Type())
                     .Validate(kCtx,
                               WireList(ovtypes::NumberType(),
                                        {WireNumber("1"), WireNumber("1.5"),
                                         WireUnknown(ovtypes::NumberType()), WireNumber("2.5")}),
                               kArg),
                 {{"Int64 Type Validation Error", "Value 1.5 is not an integer.", "arg[1]"},
                  {"Int64 Type Validation Error", "Value 2.5 is not an integer.", "arg[3]"}});
  // The key b is written first but a is reported first, because the std::map that holds the
  // elements orders them by key.
  ExpectFindings(MapType(Int64Type())
                     .Validate(kCtx,
                               WireMap(ovtypes::NumberType(),
                                       {{"b", WireNumber("0.5")}, {"a", WireNumber("0.25")}}),
                               kArg),
                 {{"Int64 Type Validation Error", "Value 0.25 is not an integer.", "arg[\"a\"]"},
                  {"Int64 Type Validation Error", "Value 0.5 is not an integer.", "arg[\"b\"]"}});
  // A set element is first converted for its path; a conversion failure ends
  // the validation.
  ExpectFindings(
      SetType(Int64Type())
          .Validate(kCtx, WireSet(ovtypes::NumberType(), {WireNumber("0.5")}), kArg),
      {{"Set Type Validation Error",
        "An unexpected error occurred while converting a set element value. This is always an "
        "error in the provider. Please report the following to the provider developer:\n\n"
        "Value 0.5 is not an integer.",
        "arg"}});
}

TEST(ValidateTest, SetDuplicates) {
  const std::string duplicate =
      "This attribute contains duplicate values of: ovtypes.String<\"a\">";
  // The two equal elements are not neighbours, so comparing adjacent ones would miss them. The
  // finding has the path of the set itself, not of an element.
  ExpectFindings(SetType(StringType())
                     .Validate(kCtx,
                               WireSet(ovtypes::StringType(),
                                       {WireString("a"), WireString("b"), WireString("a")}),
                               kArg),
                 {{"Duplicate Set Element", duplicate, "arg"}});
  // Every pair of equal elements is reported: three equal elements give three.
  ExpectFindings(SetType(StringType())
                     .Validate(kCtx,
                               WireSet(ovtypes::StringType(),
                                       {WireString("a"), WireString("a"), WireString("a")}),
                               kArg),
                 {{"Duplicate Set Element", duplicate, "arg"},
                  {"Duplicate Set Element", duplicate, "arg"},
                  {"Duplicate Set Element", duplicate, "arg"}});
  // Two null elements are fully known duplicates too.
  EXPECT_EQ(SetType(StringType())
                .Validate(kCtx,
                          WireSet(ovtypes::StringType(), {WireNull(ovtypes::StringType()),
                                                          WireNull(ovtypes::StringType())}),
                          kArg)
                .size(),
            1u);
}

TEST(ValidateTest, LargeSetsStayBounded) {
  // Many distinct elements: no finding (and no pairwise comparison of all).
  std::vector<ovtypes::Value> distinct;
  // Comparing each pair of 50000 elements would take 50000 * 49999 / 2, or about 1.25 billion
  // comparisons, so a pairwise search would show as a very slow test.
  for (int i = 0; i < 50000; ++i) distinct.push_back(WireString(std::to_string(i)));
  EXPECT_TRUE(
      SetType(StringType()).Validate(kCtx, WireSet(ovtypes::StringType(), distinct), kArg).empty());

  // Many equal elements: the findings stop at the bound.
  std::vector<ovtypes::Value> equal(3000, WireNumber("7"));
  // 3000 equal elements form 3000 * 2999 / 2 = 4498500 pairs, and without a bound each pair would
  // add its own finding.
  diag::Diagnostics diags =
      SetType(NumberType()).Validate(kCtx, WireSet(ovtypes::NumberType(), equal), kArg);
  // Compared with the constant itself, so the test follows a change of the bound as long as it
  // stays below the number of pairs.
  EXPECT_EQ(diags.size(), SetType::kMaxDuplicateFindings);
  EXPECT_EQ(diags[0]->Detail(),
            "This attribute contains duplicate values of: ovtypes.Number<\"7\">");
}

}  // namespace
}  // namespace basetypes
