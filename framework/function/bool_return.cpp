#include "framework/function/bool_return.h"

#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/bool_value.h"

namespace function {

attr::AnyType BoolReturn::GetType() const {
  if (CustomType) return CustomType;
  return attr::AnyType::Stateless<basetypes::BoolType>();
}

std::pair<ResultData, std::optional<FuncError>> BoolReturn::NewResultData(
    const zestor::Context& ctx) const {
  const basetypes::BoolValue unknown = basetypes::NewBoolUnknown();
  if (!CustomType) return {ResultData(unknown), std::nullopt};
  const auto* typable = CustomType.As<basetypes::BoolTypable>();
  if (typable == nullptr) {
    // The record cannot make sure of this at compile time; refuse instead of
    // holding a value the custom type would not build.
    return {ResultData(),
            NewFuncError("Invalid Function Return: the custom type " + CustomType->String() +
                         " of the boolean return does not build values from booleans "
                         "(basetypes.BoolTypable). This is always an issue with the provider "
                         "and should be reported to the provider developers.")};
  }
  auto [value, diagnostics] = typable->ValueFromBool(ctx, unknown);
  return {ResultData(std::move(value)), FuncErrorFromDiags(ctx, diagnostics)};
}

}  // namespace function
