// Test-only framework types and values for the argument and result tests:
// values that validate themselves, types that validate wire values, a type
// that cannot build values and a value that cannot become a wire value.
#pragma once

#include <string>
#include <utility>

#include "framework/attr/type.h"
#include "framework/attr/value.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/diag/diagnostics.h"
#include "framework/function/validateable_parameter.h"
#include "framework/types/basetypes/string_valuable.h"
#include "framework/types/basetypes/string_value.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace function::testing {

// The parts every fake type shares: a String wire type and no path steps.
class FakeStringWireType : public attr::Type {
 public:
  // Fails for whatever step is asked, since a string has nothing inside it to step into.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep&) const override {
    return zestor::Error::New("no steps");
  }
  // The argument decoder unmarshals with this type, so each derived fake receives its argument as
  // a wire string and differs only in what happens after that.
  ovtypes::Type OrvaneType(const zestor::Context&) const override { return ovtypes::StringType(); }
  // The call is virtual and reaches the derived class, so an error text built from String() names
  // the concrete fake.
  std::string String() const override { return TypeName(); }
};

// A text value that refuses "bad" when it arrives as an argument, and whose
// conversion to a StringValue fails for "unconvertible".
class CheckedStringValue final : public attr::Value,
                                 public basetypes::StringValuable,
                                 public ValidateableParameter {
 public:
  CheckedStringValue() = default;
  explicit CheckedStringValue(std::string text) : text_(std::move(text)) {}

  bool Equal(const attr::Value& other) const override {
    // The cast makes the class part of equality: a basetypes::StringValue with the same text is
    // not equal to this one.
    const auto* o = dynamic_cast<const CheckedStringValue*>(&other);
    return o != nullptr && o->text_ == text_;
  }
  bool IsNull() const override { return false; }
  bool IsUnknown() const override { return false; }
  std::string String() const override { return text_; }
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context&) const override {
    return ovtypes::NewValue(ovtypes::StringType(), text_);
  }
  // Only declared here, because the body returns a CheckedStringType, which is not yet defined at
  // this point.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "testing.CheckedStringValue"; }
  std::pair<basetypes::StringValue, diag::Diagnostics> ToStringValue(
      const zestor::Context&) const override {
    diag::Diagnostics diagnostics;
    // ValidateParameter lets this text pass, so the failure first shows when the parameter's
    // validators ask for a StringValue. The value returned beside the error is a placeholder that
    // the decoder does not use.
    if (text_ == "unconvertible") {
      diagnostics.AddError("Conversion Failed", "cannot become a StringValue");
      return {basetypes::StringValue(), diagnostics};
    }
    return {basetypes::NewStringValue(text_), diagnostics};
  }
  void ValidateParameter(const zestor::Context&, const ValidateParameterRequest& request,
                         ValidateParameterResponse* response) const override {
    if (text_ == "bad") {
      // The position is written into the text so that a test can see which one the request
      // carried: for the third argument the text ends in "position 2". The decoder keeps this text
      // and attaches the argument's position itself.
      response->Error =
          NewFuncError("value is bad at request position " + std::to_string(request.Position));
    }
  }

 private:
  std::string text_;
};

// Builds CheckedStringValue; its own Validate always fails, which must never
// be asked because its values validate themselves.
class CheckedStringType final : public FakeStringWireType, public xattr::TypeWithValidate {
 public:
  bool Equal(const attr::Type& other) const override {
    // The class has no fields, so being of the same class is all that equality needs.
    return dynamic_cast<const CheckedStringType*>(&other) != nullptr;
  }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context&,
                                                 const ovtypes::Value& value) const override {
    std::string text;
    // A wire value that cannot be read as text is passed on as an error, which ends the decoding
    // of the whole call.
    if (zestor::Error err = value.As(&text)) return err;
    return attr::AnyValue(CheckedStringValue(text));
  }
  attr::AnyValue ValueType(const zestor::Context&) const override { return CheckedStringValue(); }
  std::string TypeName() const override { return "testing.CheckedStringType"; }
  diag::Diagnostics Validate(const zestor::Context&, const ovtypes::Value&,
                             const path::Path&) const override {
    // The decoder looks for ValidateableParameter on the value before it looks at the type, so
    // this error turns up in a result only if that order is changed.
    diag::Diagnostics diagnostics;
    diagnostics.AddError("Type Validate", "must not run for self-validating values");
    return diagnostics;
  }
};

// Placed after CheckedStringType because returning one by value needs the complete class, and
// inline because the header may be included by several sources.
inline attr::AnyType CheckedStringValue::Type(const zestor::Context&) const {
  return CheckedStringType();
}

// Builds basetypes::StringValue; validates wire texts: "invalid" is an
// error, "warn" a warning.
class ValidatedStringType final : public FakeStringWireType, public xattr::TypeWithValidate {
 public:
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const ValidatedStringType*>(&other) != nullptr;
  }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context&,
                                                 const ovtypes::Value& value) const override {
    std::string text;
    if (zestor::Error err = value.As(&text)) return err;
    // Builds a value for "invalid" and "warn" too: the decoder builds first and asks Validate
    // afterwards, so the refusal comes from validation and not from building.
    return attr::AnyValue(basetypes::NewStringValue(text));
  }
  attr::AnyValue ValueType(const zestor::Context&) const override {
    return basetypes::StringValue();
  }
  std::string TypeName() const override { return "testing.ValidatedStringType"; }
  diag::Diagnostics Validate(const zestor::Context&, const ovtypes::Value& value,
                             const path::Path&) const override {
    diag::Diagnostics diagnostics;
    // A null pointer means there is no text to judge; both checks are then skipped and the empty
    // diagnostics count as passed.
    const std::string* text = value.StringPayload();
    if (text != nullptr && *text == "invalid") diagnostics.AddError("Invalid", "type says invalid");
    // Adds a warning and no error, so a test can tell how the two severities are treated.
    if (text != nullptr && *text == "warn") diagnostics.AddWarning("Odd", "type has doubts");
    return diagnostics;
  }
};

// A type whose values cannot be built.
class UnbuildableType final : public FakeStringWireType {
 public:
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const UnbuildableType*>(&other) != nullptr;
  }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context&,
                                                 const ovtypes::Value&) const override {
    // The wire type is still String, so unmarshalling a text succeeds and the decoder gets as far
    // as the building step before it fails.
    return zestor::Error::New("cannot build");
  }
  attr::AnyValue ValueType(const zestor::Context&) const override {
    return basetypes::StringValue();
  }
  std::string TypeName() const override { return "testing.UnbuildableType"; }
};

// A value whose wire conversion fails.
class UnwireableValue final : public attr::Value {
 public:
  bool Equal(const attr::Value& other) const override {
    // There is no state to compare, so two objects of this class are equal.
    return dynamic_cast<const UnwireableValue*>(&other) != nullptr;
  }
  bool IsNull() const override { return false; }
  bool IsUnknown() const override { return false; }
  std::string String() const override { return "unwireable"; }
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context&) const override {
    // Fails without conditions, so a test reaches the error path of whatever code turns a result
    // into its wire form.
    return zestor::Error::New("no wire form");
  }
  // UnbuildableType cannot produce a value of this class, so a test has to construct one directly
  // instead of decoding it.
  attr::AnyType Type(const zestor::Context&) const override { return UnbuildableType(); }
  std::string TypeName() const override { return "testing.UnwireableValue"; }
};

}  // namespace function::testing
