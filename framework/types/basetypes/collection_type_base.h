// CollectionTypeBase: what ListType and SetType share, a framework type with
// one element type whose wire type is the collection of the element's wire
// type. Without an element type it uses the missing-type placeholder and
// equals no type, itself included. `Self` gives what differs:
//   using ValueClass                       ListValue / SetValue
//   static constexpr const char* kKind     "List" / "Set"
//   static bool IsElementStep(step)        the step kind that reaches an element
//   static ValueClass Null(attr::AnyType), Unknown(attr::AnyType)
//   static std::pair<ValueClass, diag::Diagnostics> Known(attr::AnyType, elements)
// WireCollectionElements: the start both Validate methods share.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "framework/attr/any_type.h"
#include "framework/attr/any_value.h"
#include "framework/attr/type.h"
#include "framework/attr/type_with_element_type.h"
#include "framework/diag/diagnostics.h"
#include "framework/path/path.h"
#include "framework/types/basetypes/missing_type.h"
#include "framework/types/basetypes/must.h"
#include "framework/types/basetypes/step_errors.h"
#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace basetypes {

template <typename Self>
class CollectionTypeBase : public attr::Type, public attr::TypeWithElementType {
 public:
  // Accepts the element steps only and returns the element type.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep& step) const override {
    if (!Self::IsElementStep(step)) return CollectionStepError(step, TypeClassName().c_str());
    return ElementType();
  }
  // A type of the same class whose element type equals this one's (both
  // present).
  bool Equal(const attr::Type& other) const override {
    const CollectionTypeBase* theirs = dynamic_cast<const Self*>(&other);
    return theirs != nullptr && TypesEqual(elem_type_, theirs->elem_type_);
  }
  // "types.ListType[" + element type + "]".
  std::string String() const override {
    return "types." + TypeClassName() + "[" + ElementType()->String() + "]";
  }
  ovtypes::Type OrvaneType(const zestor::Context& ctx) const override {
    return Self::ValueClass::WireType(ElementType()->OrvaneType(ctx));
  }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override {
    const attr::AnyType element_type = ElementType();
    if (!value.Type().IsValid()) return attr::AnyValue(Self::Null(element_type));
    const ovtypes::Type want = OrvaneType(ctx);
    if (!value.Type().Equal(want)) {
      return zestor::Error::New(
          zestor::Format("can't use %s as value of %s with ElementType %s, can only use %s values",
                         value.String().c_str(), Self::kKind, element_type->TypeName().c_str(),
                         want.String().c_str()));
    }
    if (!value.IsKnown()) return attr::AnyValue(Self::Unknown(element_type));
    if (value.IsNull()) return attr::AnyValue(Self::Null(element_type));
    std::vector<ovtypes::Value> wire_elements;
    ZESTOR_RETURN_IF_ERROR(value.As(&wire_elements));
    typename Self::ValueClass::ElementContainer elements;
    elements.reserve(wire_elements.size());
    for (const ovtypes::Value& wire : wire_elements) {
      ZESTOR_ASSIGN_OR_RETURN(attr::AnyValue element, element_type->ValueFromOrvane(ctx, wire));
      elements.push_back(std::move(element));
    }
    // The checked constructor: a malformed element type must fail the
    // conversion, never stop the process.
    auto [collection, diags] = Self::Known(element_type, std::move(elements));
    if (diags.HasError()) {
      return ConstructorError((std::string("New") + Self::kKind + "Value").c_str(), diags);
    }
    return attr::AnyValue(std::move(collection));
  }
  attr::AnyValue ValueType(const zestor::Context&) const override {
    return Self::Null(ElementType());
  }

  // The element type, or the missing-type placeholder when none was given.
  attr::AnyType ElementType() const override { return TypeOrMissing(elem_type_); }
  attr::AnyType WithElementType(attr::AnyType element_type) const override {
    return Self(std::move(element_type));
  }

  // The element type as given (may be absent).
  const attr::AnyType& ElemType() const { return elem_type_; }

 protected:
  CollectionTypeBase() = default;
  explicit CollectionTypeBase(attr::AnyType elem_type) : elem_type_(std::move(elem_type)) {}

 private:
  static std::string TypeClassName() { return std::string(Self::kKind) + "Type"; }

  attr::AnyType elem_type_;
};

// The elements of a known, non-null wire value of the kind `kind` ("List",
// "Set"), for Validate; none, with the finding added to `diags` under
// `summary`, when the value is of another kind or cannot be read. Also none,
// without a finding, for a value without a type, unknown or null.
std::optional<std::vector<ovtypes::Value>> WireCollectionElements(
    const ovtypes::Value& value, const ovtypes::Type& kind_type, const char* kind,
    const char* summary, const path::Path& path, diag::Diagnostics& diags);

}  // namespace basetypes
