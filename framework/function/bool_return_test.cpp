/*
 * Checks how BoolReturn chooses its type and builds the initial result, with and without a custom
 * type. FlagType stands in for a provider's boolean type and can be told to fail, so the tests can
 * follow its diagnostics through NewResultData into the function error. The last test repeats the
 * basic checks through AnyReturn, the handle that a Definition stores.
 */
#include "framework/function/bool_return.h"

#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "framework/function/any_return.h"
#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/bool_valuable.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/string_type.h"

namespace function {
namespace {

// A custom boolean type; its ValueFromBool fails when `fail` is set.
class FlagType final : public attr::Type, public basetypes::BoolTypable {
 public:
  explicit FlagType(bool fail = false) : fail_(fail) {}
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep&) const override {
    return zestor::Error::New("no steps");
  }
  // Compares by class alone, so a failing and a working FlagType count as equal.
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const FlagType*>(&other) != nullptr;
  }
  std::string String() const override { return "testing.FlagType"; }
  ovtypes::Type OrvaneType(const zestor::Context&) const override { return ovtypes::BoolType(); }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override {
    return basetypes::BoolType().ValueFromOrvane(ctx, value);
  }
  attr::AnyValue ValueType(const zestor::Context&) const override { return basetypes::BoolValue(); }
  std::string TypeName() const override { return "testing.FlagType"; }
  std::pair<attr::AnyValue, diag::Diagnostics> ValueFromBool(
      const zestor::Context&, const basetypes::BoolValue& value) const override {
    // The warning is added on success too, so each test that uses FlagType also shows that a
    // warning alone produces no function error.
    diag::Diagnostics diagnostics;
    if (fail_) diagnostics.AddError("Flag Failed", "no flag");
    diagnostics.AddWarning("Flag Warning", "only logged");
    // The value goes back even when the error is set; the caller has to look at the diagnostics to
    // notice the failure.
    return {attr::AnyValue(value), diagnostics};
  }

 private:
  bool fail_;
};

TEST(BoolReturnTest, StartsAsAnUnknownBoolean) {
  const auto [result, error] = BoolReturn{}.NewResultData(zestor::Context());
  EXPECT_EQ(error, std::nullopt);
  ASSERT_TRUE(result.Value());
  ASSERT_NE(result.Value().As<basetypes::BoolValue>(), nullptr);
  EXPECT_TRUE(result.Value()->IsUnknown());
  EXPECT_FALSE(result.Value()->IsNull());
  EXPECT_TRUE(result.Value()->Equal(basetypes::NewBoolUnknown()));
  EXPECT_NE(BoolReturn{}.GetType().As<basetypes::BoolType>(), nullptr);
}

TEST(BoolReturnTest, CustomTypeBuildsTheInitialValue) {
  const attr::AnyType custom = FlagType();
  const BoolReturn ret{.CustomType = custom};
  // Comparing the pointers, not the types, shows that GetType hands out the very object that was
  // set.
  EXPECT_EQ(ret.GetType().get(), custom.get());
  const auto [result, error] = ret.NewResultData(zestor::Context());
  EXPECT_EQ(error, std::nullopt);
  ASSERT_TRUE(result.Value());
  EXPECT_TRUE(result.Value()->IsUnknown());
}

TEST(BoolReturnTest, CustomTypeErrorsBecomeTheFunctionError) {
  const auto [result, error] =
      BoolReturn{.CustomType = FlagType(/*fail=*/true)}.NewResultData(zestor::Context());
  // Summary and detail are joined by a colon and a space. An exact match also proves that the
  // warning's text stays out of the error and that no argument position is attached.
  EXPECT_EQ(error, NewFuncError("Flag Failed: no flag"));
}

TEST(BoolReturnTest, CustomTypeThatBuildsNoBooleansIsRefused) {
  const auto [result, error] =
      BoolReturn{.CustomType = basetypes::StringType()}.NewResultData(zestor::Context());
  // StringType is a valid type but no BoolTypable, so NewResultData stops before building a value:
  // the error names the type and the result stays empty.
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->FunctionArgument, std::nullopt);
  EXPECT_NE(error->Text.find("basetypes.StringType"), std::string::npos) << error->Text;
  EXPECT_FALSE(result.Value());
}

TEST(BoolReturnTest, ThroughTheHandle) {
  const AnyReturn ret = BoolReturn{};
  EXPECT_NE(ret->GetType().As<basetypes::BoolType>(), nullptr);
  EXPECT_TRUE(ret->NewResultData(zestor::Context()).first.Value()->IsUnknown());
  // BoolReturn has no implementation check of its own.
  EXPECT_EQ(ret.As<fwfunction::ReturnWithValidateImplementation>(), nullptr);
  // Record gives back the concrete struct behind the handle, while As above looks for an optional
  // interface and yields null when the struct lacks it.
  EXPECT_NE(ret.Record<BoolReturn>(), nullptr);
  EXPECT_FALSE(AnyReturn());
}

}  // namespace
}  // namespace function
