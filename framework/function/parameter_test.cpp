/*
 * Checks the built-in parameter kinds both as plain records and through the AnyParameter handle.
 * The tests cover the type each kind reports, the getters reached through the handle, and the
 * extension interfaces the handle offers for each kind. A record defined here with nothing but the
 * getters shows that extensions come from what a record provides and not from the handle itself.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/function/any_parameter.h"
#include "framework/function/bool_parameter.h"
#include "framework/function/dynamic_parameter.h"
#include "framework/function/int64_parameter.h"
#include "framework/function/list_parameter.h"
#include "framework/function/map_parameter.h"
#include "framework/function/number_parameter.h"
#include "framework/function/string_parameter.h"
#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/dynamic_type.h"
#include "framework/types/basetypes/int64_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/number_type.h"
#include "framework/types/basetypes/string_type.h"

namespace function {
namespace {

// A do-nothing validator; the tests use only its identity and never run it.
class AcceptAll final : public StringParameterValidator {
 public:
  void ValidateParameterString(const zestor::Context&, const StringParameterValidatorRequest&,
                               StringParameterValidatorResponse*) const override {}
};

TEST(ParameterKindsTest, DefaultTypes) {
  const attr::AnyType string_type = basetypes::StringType();
  struct Case {
    const char* name;
    AnyParameter parameter;
    attr::AnyType want;
  };
  // Names are left unset because GetType does not depend on them. The list and map rows set
  // ElementType, since their default type is built from it.
  const std::vector<Case> cases = {
      {"bool", BoolParameter{}, basetypes::BoolType()},
      {"dynamic", DynamicParameter{}, basetypes::DynamicType()},
      {"int64", Int64Parameter{}, basetypes::Int64Type()},
      {"number", NumberParameter{}, basetypes::NumberType()},
      {"string", StringParameter{}, string_type},
      {"list", ListParameter{.ElementType = string_type}, basetypes::ListType(string_type)},
      {"map", MapParameter{.ElementType = string_type}, basetypes::MapType(string_type)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const attr::AnyType got = c.parameter->GetType();
    // An absent type must end the test here, because the next lines dereference it.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->String(), c.want->String());
    EXPECT_TRUE(got->Equal(*c.want));
  }
  // Without element type the collection type carries none (and equals nothing).
  const attr::AnyType bare = ListParameter{}.GetType();
  // GetType still returns a list type when ElementType is missing. It reports nothing itself;
  // finding the gap is left to ValidateImplementation.
  ASSERT_NE(bare.As<basetypes::ListType>(), nullptr);
  EXPECT_FALSE(bare.As<basetypes::ListType>()->ElemType());
}

TEST(ParameterKindsTest, CustomTypeIsReturnedUnchanged) {
  // Deliberately differs from the string element type given below, so a type rebuilt from
  // ElementType could not pass for it.
  const attr::AnyType custom = basetypes::ListType(basetypes::Int64Type());
  // Any kind returns the very custom type object, element type ignored.
  const ListParameter list{.ElementType = basetypes::StringType(), .CustomType = custom};
  // Compares addresses, not Equal, so an equal but newly built type would fail.
  EXPECT_EQ(list.GetType().get(), custom.get());
  // A list type serves as the custom type of a string parameter here: GetType hands it back
  // without checking that it suits the kind.
  EXPECT_EQ(StringParameter{.CustomType = custom}.GetType().get(), custom.get());
  EXPECT_EQ(MapParameter{.CustomType = custom}.GetType().get(), custom.get());
}

TEST(ParameterKindsTest, GettersThroughTheHandle) {
  // Each field gets a value other than its default, so a getter that ignored its field would show
  // up.
  const AnyParameter parameter = NumberParameter{.AllowNullValue = true,
                                                 .AllowUnknownValues = true,
                                                 .Description = "plain",
                                                 .MarkdownDescription = "*md*",
                                                 .Name = "number"};
  EXPECT_TRUE(parameter->GetAllowNullValue());
  EXPECT_TRUE(parameter->GetAllowUnknownValues());
  EXPECT_EQ(parameter->GetDescription(), "plain");
  EXPECT_EQ(parameter->GetMarkdownDescription(), "*md*");
  EXPECT_EQ(parameter->GetName(), "number");
  // Sets only the name, so the getters below return the record's own defaults: both flags off and
  // an empty description.
  const AnyParameter defaults = BoolParameter{.Name = "b"};
  EXPECT_FALSE(defaults->GetAllowNullValue());
  EXPECT_FALSE(defaults->GetAllowUnknownValues());
  EXPECT_EQ(defaults->GetDescription(), "");
}

TEST(ParameterKindsTest, HandleOffersTheExtensionsOfItsKind) {
  // Kept in a local variable so that its address can be compared with the one that comes back
  // through the handle.
  auto validator = std::make_shared<AcceptAll>();
  const AnyParameter string_parameter = StringParameter{.Name = "s", .Validators = {validator}};
  const auto* with_validators = string_parameter.As<ParameterWithStringValidators>();
  ASSERT_NE(with_validators, nullptr);
  // The size is asserted first because the next line indexes element 0.
  ASSERT_EQ(with_validators->GetValidators().size(), 1u);
  EXPECT_EQ(with_validators->GetValidators()[0].get(), validator.get());
  // Asking for the validators of another kind gives null, so callers have to test the pointer
  // before using it.
  EXPECT_EQ(string_parameter.As<ParameterWithBoolValidators>(), nullptr);
  EXPECT_NE(string_parameter.As<fwfunction::ParameterWithValidateImplementation>(), nullptr);

  // These records have no validators, yet the extension is present: it depends on the kind of the
  // record, not on whether its list is filled.
  EXPECT_NE(AnyParameter(ListParameter{}).As<ParameterWithListValidators>(), nullptr);
  EXPECT_NE(AnyParameter(MapParameter{}).As<ParameterWithMapValidators>(), nullptr);
  EXPECT_NE(AnyParameter(Int64Parameter{}).As<ParameterWithInt64Validators>(), nullptr);
  EXPECT_NE(AnyParameter(NumberParameter{}).As<ParameterWithNumberValidators>(), nullptr);
  EXPECT_NE(AnyParameter(DynamicParameter{}).As<ParameterWithDynamicValidators>(), nullptr);
  EXPECT_NE(AnyParameter(BoolParameter{}).As<ParameterWithBoolValidators>(), nullptr);

  // The record it was made from is reachable, copies share it.
  const AnyParameter copy = string_parameter;
  ASSERT_NE(copy.Record<StringParameter>(), nullptr);
  // Equal addresses show that copying a handle shares the record and does not duplicate it.
  EXPECT_EQ(copy.Record<StringParameter>(), string_parameter.Record<StringParameter>());
  EXPECT_EQ(copy.Record<StringParameter>()->Name, "s");
  // Record answers only for the type the handle was made from; another record type gives null.
  EXPECT_EQ(copy.Record<BoolParameter>(), nullptr);
  // An empty handle answers both lookups with null, so they can be made without testing the handle
  // first.
  EXPECT_EQ(AnyParameter().Record<StringParameter>(), nullptr);
  EXPECT_EQ(AnyParameter().As<ParameterWithStringValidators>(), nullptr);
}

// A record of other code with the six getters only.
struct MinimalRecord {
  // The struct does not derive from Parameter; having getters with these names and types is enough
  // for AnyParameter to accept it.
  bool GetAllowNullValue() const { return true; }
  bool GetAllowUnknownValues() const { return false; }
  std::string GetDescription() const { return "d"; }
  std::string GetMarkdownDescription() const { return ""; }
  std::string GetName() const { return "minimal"; }
  attr::AnyType GetType() const { return basetypes::StringType(); }
};

TEST(ParameterKindsTest, RecordsOfOtherCodeGetNoExtensions) {
  const AnyParameter parameter = MinimalRecord{};
  EXPECT_EQ(parameter->GetName(), "minimal");
  EXPECT_TRUE(parameter->GetAllowNullValue());
  // MinimalRecord has neither ValidateImplementation nor GetValidators, so both lookups give null
  // while the getters above still work.
  EXPECT_EQ(parameter.As<fwfunction::ParameterWithValidateImplementation>(), nullptr);
  EXPECT_EQ(parameter.As<ParameterWithStringValidators>(), nullptr);
}

}  // namespace
}  // namespace function
