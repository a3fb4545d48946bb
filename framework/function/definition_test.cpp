/*
 * Pins the exact wording and order of the errors that Definition::ValidateImplementation reports.
 * The Details helper runs one validation into a fresh response, checks severity and summary, and
 * returns the detail texts for comparison with a complete expected list, so an extra, absent or
 * reordered error fails the test. Small return and parameter types defined here cover what the
 * library's own types don't: a return without a type, a return with its own check, and a parameter
 * without any check. The message parts shared by several tests are constants at the top.
 */
#include "framework/function/definition.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/diag/error_diagnostic.h"
#include "framework/diag/warning_diagnostic.h"
#include "framework/function/bool_parameter.h"
#include "framework/function/bool_return.h"
#include "framework/function/dynamic_parameter.h"
#include "framework/function/int64_parameter.h"
#include "framework/function/list_parameter.h"
#include "framework/function/map_parameter.h"
#include "framework/function/number_parameter.h"
#include "framework/function/string_parameter.h"
#include "framework/types/basetypes/dynamic_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/tuple_type.h"

namespace function {
namespace {

// The preamble that opens each expected detail, blank line included. It is spelled out instead of
// taken from the fwfunction constant, so a change to that wording shows up as a failure here.
const std::string P =
    "When validating the function definition, an implementation issue was found. This is always "
    "an issue with the provider and should be reported to the provider developers.\n\n";
// Ends in a space because another sentence follows it directly in the expected messages.
const std::string kDynamicNote =
    "Dynamic types inside of collections are not currently supported in "
    "orvane-plugin-framework. ";
const std::string kTypesRequired =
    "Collection element and object attribute types are always required in Orvane.";

// The details of the diagnostics, all of which must be "Invalid Function
// Definition" errors.
std::vector<std::string> Details(const Definition& definition, const std::string& name = "fn") {
  // A fresh response for each call keeps the diagnostics of one definition from mixing with those
  // of another.
  DefinitionValidateResponse response;
  definition.ValidateImplementation(zestor::Context(), DefinitionValidateRequest{name}, &response);
  std::vector<std::string> details;
  for (const diag::DiagnosticPtr& d : response.Diagnostics) {
    // These are EXPECT checks, so a wrong severity or summary is recorded while the remaining
    // details are still collected.
    EXPECT_EQ(d->Severity(), diag::Severity::kError);
    EXPECT_EQ(d->Summary(), "Invalid Function Definition");
    details.push_back(d->Detail());
  }
  return details;
}

// The message for an unnamed positional parameter. The variadic parameter has a different wording,
// without a position.
std::string MissingName(const std::string& fn, int position) {
  return P + "Function \"" + fn + "\" - Parameter at position " + std::to_string(position) +
         " does not have a name";
}

// A return without framework type.
struct UntypedReturn {
  // The handle to this return is present but its type is not, which reaches the second check of
  // ValidateReturn and not the first.
  attr::AnyType GetType() const { return attr::AnyType(); }
  std::pair<ResultData, std::optional<FuncError>> NewResultData(const zestor::Context&) const {
    return {ResultData(), std::nullopt};
  }
};

// A return with its own implementation check.
struct CheckedReturn {
  attr::AnyType GetType() const { return basetypes::StringType(); }
  std::pair<ResultData, std::optional<FuncError>> NewResultData(const zestor::Context&) const {
    return {ResultData(), std::nullopt};
  }
  // The struct names no base class, so this method is what makes AnyReturn offer the
  // ValidateImplementation extension.
  void ValidateImplementation(const zestor::Context&,
                              const fwfunction::ValidateReturnImplementationRequest&,
                              fwfunction::ValidateReturnImplementationResponse* response) const {
    // The detail carries the preamble itself, because ValidateReturn passes an extension's
    // diagnostics on unchanged. The summary must be this one for Details to accept it.
    response->Diagnostics.Append(
        diag::NewErrorDiagnostic("Invalid Function Definition", P + "return check ran"));
  }
};

// A parameter of other code: a Parameter subclass without any extension, so
// nothing but the duplicate-name rule applies to it.
class PlainParameter final : public Parameter {
 public:
  // Takes any name, including an empty one, which the library's own parameters would report as
  // missing.
  explicit PlainParameter(std::string name) : name_(std::move(name)) {}
  bool GetAllowNullValue() const override { return false; }
  bool GetAllowUnknownValues() const override { return false; }
  std::string GetDescription() const override { return ""; }
  std::string GetMarkdownDescription() const override { return ""; }
  std::string GetName() const override { return name_; }
  attr::AnyType GetType() const override { return basetypes::StringType(); }

 private:
  std::string name_;
};

// A realistic definition with seven parameters of different kinds, all named differently, and a
// variadic one has to produce no error at all.
TEST(DefinitionValidateTest, CatalogueLikeDefinitionsPass) {
  const Definition definition{
      .Parameters = {NumberParameter{.Description = "The beginning", .Name = "begin"},
                     ListParameter{.ElementType = basetypes::StringType(), .Name = "list"},
                     MapParameter{.ElementType = basetypes::StringType(), .Name = "map"},
                     DynamicParameter{.AllowNullValue = true, .Name = "argument"},
                     Int64Parameter{.Name = "status_code"}, BoolParameter{.Name = "bool"},
                     StringParameter{.Name = "s"}},
      .VariadicParameter = StringParameter{.Name = "rest"},
      .Return = BoolReturn{},
      .Summary = "Checks something",
  };
  EXPECT_TRUE(Details(definition).empty());
  // Parameters are optional; a return alone makes a valid definition.
  EXPECT_TRUE(Details(Definition{.Return = BoolReturn{}}).empty());
}

TEST(DefinitionValidateTest, ReturnProblems) {
  struct Case {
    const char* name;
    AnyReturn ret;
    std::vector<std::string> want;
  };
  // One case for each way through ValidateReturn: absent handle, absent type, an extension that
  // reports something, and a return without the extension.
  const std::vector<Case> cases = {
      {"absent", AnyReturn(), {P + "Function \"fn\" - Definition Return field is undefined"}},
      {"no type",
       UntypedReturn{},
       {P + "Function \"fn\" - Definition return data type is undefined"}},
      {"own check", CheckedReturn{}, {P + "return check ran"}},
      {"bool", BoolReturn{}, {}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, since all cases share the same expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Details(Definition{.Return = c.ret}), c.want);
  }
}

// A problem with the return must not end the validation: the unnamed parameter is reported in the
// same run, after the return. The function name "between" shows up in both messages.
TEST(DefinitionValidateTest, AbsentReturnStillExaminesParameters) {
  const Definition definition{.Parameters = {StringParameter{}}};
  EXPECT_EQ(
      Details(definition, "between"),
      (std::vector<std::string>{P + "Function \"between\" - Definition Return field is undefined",
                                MissingName("between", 0)}));
}

TEST(DefinitionValidateTest, DuplicateNamesReportTheFirstPosition) {
  const Definition definition{
      .Parameters = {StringParameter{.Name = "value"}, NumberParameter{.Name = "value"},
                     BoolParameter{.Name = "value"}, StringParameter{.Name = "other"}},
      .Return = BoolReturn{},
  };
  const std::string prefix = P + "Parameter names must be unique. Function \"fn\" - ";
  // Three parameters share a name, which gives two errors and not three. Both point back to
  // position 0, because the name map keeps the first position; there is no error for the pair 1
  // and 2.
  EXPECT_EQ(Details(definition),
            (std::vector<std::string>{
                prefix + "Parameters at position 0 and 1 have the same name \"value\"",
                prefix + "Parameters at position 0 and 2 have the same name \"value\""}));
}

// Three unnamed parameters share the empty name, yet each gets only its own missing-name error.
// Treating the empty name as a duplicate would add further messages that tell the developer
// nothing new.
TEST(DefinitionValidateTest, EmptyNamesAreMissingNotDuplicates) {
  const Definition definition{
      .Parameters = {StringParameter{}, Int64Parameter{}},
      .VariadicParameter = StringParameter{},
      .Return = BoolReturn{},
  };
  EXPECT_EQ(Details(definition, "f"),
            (std::vector<std::string>{
                MissingName("f", 0), MissingName("f", 1),
                P + "Function \"f\" - The variadic parameter does not have a name"}));
}

// The variadic parameter has no position, so the message gives only the position of the positional
// parameter it clashes with, here 1 for "b".
TEST(DefinitionValidateTest, VariadicNamedLikeAPositionalParameter) {
  const Definition definition{
      .Parameters = {StringParameter{.Name = "a"}, StringParameter{.Name = "b"}},
      .VariadicParameter = StringParameter{.Name = "b"},
      .Return = BoolReturn{},
  };
  EXPECT_EQ(Details(definition),
            (std::vector<std::string>{P + "Parameter names must be unique. Function \"fn\" - "
                                          "Parameter at position 1 and the variadic parameter have "
                                          "the same name \"b\""}));
}

// Each parameter's own problems come before its duplicate-name problem, and
// both before the next parameter's; the variadic parameter comes last.
TEST(DefinitionValidateTest, ProblemsComeInParameterOrder) {
  const Definition definition{
      .Parameters = {StringParameter{.Name = "v"}, ListParameter{.Name = "v"}, StringParameter{}},
      .VariadicParameter = MapParameter{.Name = "v"},
      .Return = AnyReturn(),
  };
  // The first "v" is fine. The second lacks an element type and repeats the name, in that order,
  // and the parameter at 2 has no name. The variadic "v" also lacks its element type and is then
  // matched with position 0, since the clash at 1 did not replace the entry in the name map.
  EXPECT_EQ(
      Details(definition),
      (std::vector<std::string>{
          P + "Function \"fn\" - Definition Return field is undefined",
          P + "Parameter \"v\" at position 1 is missing underlying type.\n\n" + kTypesRequired,
          P + "Parameter names must be unique. Function \"fn\" - Parameters at position 0 "
              "and 1 have the same name \"v\"",
          MissingName("fn", 2),
          P + "Variadic parameter is missing underlying type.\n\n" + kTypesRequired,
          P + "Parameter names must be unique. Function \"fn\" - Parameter at position 0 "
              "and the variadic parameter have the same name \"v\""}));
}

// The name rule works on the plain GetName of a parameter, whether or not it has a check of its
// own. The empty name at position 1 and the absent handle at position 3 both read as empty, so
// they cause neither a duplicate error nor a missing-name error; only the two "x" at 0 and 2 are
// reported.
TEST(DefinitionValidateTest, ParametersOfOtherCodeTakePartInTheNameRules) {
  const Definition definition{
      .Parameters = {AnyParameter(PlainParameter("x")), AnyParameter(PlainParameter("")),
                     AnyParameter(PlainParameter("x")), AnyParameter()},
      .Return = BoolReturn{},
  };
  // No implementation check of their own: an empty name is not reported.
  EXPECT_EQ(Details(definition),
            (std::vector<std::string>{
                P + "Parameter names must be unique. Function \"fn\" - Parameters at position 0 "
                    "and 2 have the same name \"x\""}));
}

// Element types of list and map parameters are examined all the way down: a dynamic type or an
// absent type nested inside is an error. Each kind of problem has one wording for a positional
// parameter and another for the variadic one.
TEST(DefinitionValidateTest, CollectionParameterTypes) {
  const attr::AnyType string_type = basetypes::StringType();
  const attr::AnyType dynamic_type = basetypes::DynamicType();
  const attr::AnyType object_with_dynamic =
      basetypes::ObjectType({{"a", string_type}, {"d", dynamic_type}});
  const attr::AnyType list_of_strings = basetypes::ListType(string_type);
  const std::string nested_at_0 =
      P +
      "Parameter \"p\" at position 0 contains a collection type with a nested dynamic type.\n\n" +
      kDynamicNote +
      "If underlying dynamic values are required, replace the \"p\" parameter definition with "
      "DynamicParameter instead.";
  const std::string nested_variadic =
      P + "Variadic parameter \"p\" contains a collection type with a nested dynamic type.\n\n" +
      kDynamicNote +
      "If underlying dynamic values are required, replace the variadic parameter definition with "
      "DynamicParameter instead.";
  const std::string missing_at_0 =
      P + "Parameter \"p\" at position 0 is missing underlying type.\n\n" + kTypesRequired;
  // Unlike the nested-dynamic message, the variadic form of this one leaves out the parameter's
  // name.
  const std::string missing_variadic =
      P + "Variadic parameter is missing underlying type.\n\n" + kTypesRequired;

  // Each case holds one parameter and the errors expected from it in either role.
  struct Case {
    const char* name;
    AnyParameter parameter;
    std::vector<std::string> positional;  // at position 0
    std::vector<std::string> variadic;
  };
  // An empty list means the parameter is accepted. The custom-type cases show that a list
  // parameter with CustomType set skips the element checks, whatever ElementType holds. The nested
  // cases show that the search goes through lists, objects and tuples. A dynamic parameter runs
  // only the scalar check, so even a custom type that is a list of dynamic values passes there.
  const std::vector<Case> cases = {
      {"list of strings", ListParameter{.ElementType = string_type, .Name = "p"}, {}, {}},
      {"list without element type", ListParameter{.Name = "p"}, {missing_at_0}, {missing_variadic}},
      {"map without element type", MapParameter{.Name = "p"}, {missing_at_0}, {missing_variadic}},
      {"list without element type but custom type",
       ListParameter{.CustomType = list_of_strings, .Name = "p"},
       {},
       {}},
      {"custom type skips the dynamic check too",
       ListParameter{.ElementType = dynamic_type,
                     .CustomType = basetypes::ListType(dynamic_type),
                     .Name = "p"},
       {},
       {}},
      {"list of dynamic",
       ListParameter{.ElementType = dynamic_type, .Name = "p"},
       {nested_at_0},
       {nested_variadic}},
      {"map of objects with a dynamic attribute",
       MapParameter{.ElementType = object_with_dynamic, .Name = "p"},
       {nested_at_0},
       {nested_variadic}},
      {"list of lists without element type",
       ListParameter{.ElementType = basetypes::ListType(), .Name = "p"},
       {missing_at_0},
       {missing_variadic}},
      {"list of objects with an absent attribute type",
       ListParameter{.ElementType = basetypes::ObjectType({{"a", attr::AnyType()}}), .Name = "p"},
       {missing_at_0},
       {missing_variadic}},
      {"list of tuples of dynamic",
       ListParameter{.ElementType = basetypes::TupleType({dynamic_type}), .Name = "p"},
       {nested_at_0},
       {nested_variadic}},
      {"dynamic parameter", DynamicParameter{.Name = "p"}, {}, {}},
      {"dynamic parameter with a custom list of dynamic",
       DynamicParameter{.CustomType = basetypes::ListType(dynamic_type), .Name = "p"},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parameter is the only positional one, hence position 0 in the expected texts.
    EXPECT_EQ(Details(Definition{.Parameters = {c.parameter}, .Return = BoolReturn{}}),
              c.positional);
    // The same parameter again in the variadic role, with no positional parameters beside it, so
    // no name clash can add an error.
    EXPECT_EQ(Details(Definition{.VariadicParameter = c.parameter, .Return = BoolReturn{}}),
              c.variadic);
  }
}

// One parameter can have both problems, and finding the first must not hide the second.
TEST(DefinitionValidateTest, DynamicAndMissingTogetherComeInThatOrder) {
  // A list of objects, one attribute dynamic and one without type.
  const attr::AnyType element =
      basetypes::ObjectType({{"d", basetypes::DynamicType()}, {"m", attr::AnyType()}});
  const std::vector<std::string> details = Details(Definition{
      .Parameters = {ListParameter{.ElementType = element, .Name = "p"}}, .Return = BoolReturn{}});
  // ASSERT stops the test on a wrong count, because the next lines index into the vector.
  ASSERT_EQ(details.size(), 2u);
  EXPECT_NE(details[0].find("nested dynamic type"), std::string::npos);
  EXPECT_NE(details[1].find("is missing underlying type"), std::string::npos);
}

TEST(DefinitionValidateTest, MapWithoutNameAndElementType) {
  const Definition definition{
      .Parameters = {StringParameter{.Name = "first"}, MapParameter{}},
      .Return = BoolReturn{},
  };
  // For a map parameter the absent element type is reported before the absent name. The first
  // message still prints the name, as an empty pair of quotes, and the position 1 is what
  // identifies the parameter.
  EXPECT_EQ(Details(definition, "key"),
            (std::vector<std::string>{
                P + "Parameter \"\" at position 1 is missing underlying type.\n\n" + kTypesRequired,
                MissingName("key", 1)}));
}

// Names come from provider code and may hold any character, so messages show them quoted and
// escaped, which keeps a newline from breaking the text.
TEST(DefinitionValidateTest, NamesAreQuotedWithEscapes) {
  const Definition definition{
      .Parameters = {StringParameter{.Name = "a\"b"}, StringParameter{.Name = "a\"b"},
                     ListParameter{.Name = "x\ny"}},
      .Return = BoolReturn{},
  };
  // The function name is the three characters f, backslash and n, and its backslash is doubled in
  // the message. The parameter name "x\ny" holds a real newline, which is printed as a backslash
  // and an n. The quote inside the repeated name gets a backslash.
  EXPECT_EQ(Details(definition, "f\\n"),
            (std::vector<std::string>{
                P + "Parameter names must be unique. Function \"f\\\\n\" - Parameters at "
                    "position 0 and 1 have the same name \"a\\\"b\"",
                P + "Parameter \"x\\ny\" at position 2 is missing underlying type.\n\n" +
                    kTypesRequired}));
}

TEST(DefinitionValidateTest, AppendsToExistingDiagnosticsAndDropsExactDuplicates) {
  // Calls the validation directly, since Details starts from an empty response and accepts errors
  // only.
  DefinitionValidateResponse response;
  response.Diagnostics.AddWarning("Earlier", "kept");
  // Every variadic problem of one parameter read twice is one diagnostic.
  const Definition definition{.Return = AnyReturn()};
  definition.ValidateImplementation(zestor::Context(), DefinitionValidateRequest{"fn"}, &response);
  definition.ValidateImplementation(zestor::Context(), DefinitionValidateRequest{"fn"}, &response);
  // The earlier warning stays in front. Both runs report the same absent return, and the second
  // copy is dropped when it is appended, which leaves one warning and one error.
  ASSERT_EQ(response.Diagnostics.size(), 2u);
  EXPECT_EQ(response.Diagnostics[0]->Summary(), "Earlier");
  EXPECT_EQ(response.Diagnostics[1]->Detail(),
            P + "Function \"fn\" - Definition Return field is undefined");
}

}  // namespace
}  // namespace function
