// Test-only framework types and values that exercise the conversion's hooks:
// validation by the type or by the value itself, and a value whose wire
// conversion fails.
#pragma once

#include <string>

#include "framework/attr/type.h"
#include "framework/attr/value.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/attr/xattr/validateable_attribute.h"
#include "framework/diag/diagnostics.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/string_value.h"
#include "protocol/ovtypes/payload.h"

namespace reflect::testing {

// Behaves as StringType, and its Validate refuses the text "bad".
class ValidatedStringType final : public attr::Type, public xattr::TypeWithValidate {
 public:
  // Refuses every step, so a path that ends at this type converts while one that tries to go below
  // it gets an error.
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep&) const override {
    return zestor::Error::New("no steps");
  }
  // The type has no state, so the dynamic type alone decides: two separate instances are equal,
  // and a plain StringType is not equal to this one.
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const ValidatedStringType*>(&other) != nullptr;
  }
  std::string String() const override { return "test.ValidatedStringType"; }
  ovtypes::Type OrvaneType(const zestor::Context&) const override { return ovtypes::StringType(); }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override {
    // Building the value never looks at the text. "bad" is turned into a value like any other
    // text, and only a caller that also runs Validate sees it refused.
    return basetypes::StringType().ValueFromOrvane(ctx, value);
  }
  attr::AnyValue ValueType(const zestor::Context&) const override {
    return basetypes::StringValue();
  }
  std::string TypeName() const override { return "test.ValidatedStringType"; }
  diag::Diagnostics Validate(const zestor::Context&, const ovtypes::Value& value,
                             const path::Path& path) const override {
    diag::Diagnostics diags;
    // The payload pointer is tested before it is read, so a value that yields no text passes
    // without a diagnostic. The match is exact: "bad" gives one error at the given path, while
    // "Bad" or "bad " gives none.
    const std::string* text = value.StringPayload();
    if (text != nullptr && *text == "bad") diags.AddAttributeError(path, "Rejected", "bad text");
    return diags;
  }
};

class SelfCheckedType;

// A text value that validates itself: it refuses "worse".
class SelfCheckedValue final : public attr::Value, public xattr::ValidateableAttribute {
 public:
  SelfCheckedValue() = default;
  explicit SelfCheckedValue(basetypes::StringValue inner) : inner_(std::move(inner)) {}

  bool Equal(const attr::Value& other) const override {
    // A value of another class is unequal even when it holds the same text, a plain StringValue
    // included; the inner values are compared only after the cast succeeds.
    const auto* o = dynamic_cast<const SelfCheckedValue*>(&other);
    return o != nullptr && inner_.Equal(o->inner_);
  }
  bool IsNull() const override { return inner_.IsNull(); }
  bool IsUnknown() const override { return inner_.IsUnknown(); }
  std::string String() const override { return inner_.String(); }
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context& ctx) const override {
    // The wire form is that of the wrapped text, so this class differs from its inner value in its
    // type and its validation, not in what is sent.
    return inner_.ToOrvaneValue(ctx);
  }
  // Only declared here, because the body returns a SelfCheckedType by value and that class is not
  // complete until further down.
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "test.SelfCheckedValue"; }
  void ValidateAttribute(const zestor::Context&, const xattr::ValidateAttributeRequest& request,
                         xattr::ValidateAttributeResponse* response) const override {
    // The refusal is added to the caller's response at the requested path, and any other text
    // leaves the response untouched. The summary "Self Rejected" differs from the type's "Type
    // Validate Ran", so a test can tell which hook ran.
    if (inner_.ValueString() == "worse") {
      response->Diagnostics.AddAttributeError(request.Path, "Self Rejected", "worse text");
    }
  }

 private:
  // Holds the whole state: null, unknown, text and wire form are all read from it.
  basetypes::StringValue inner_;
};

// Builds SelfCheckedValue; its own Validate refuses everything, so a passing
// conversion shows that the value's hook took precedence.
class SelfCheckedType final : public attr::Type, public xattr::TypeWithValidate {
 public:
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep&) const override {
    return zestor::Error::New("no steps");
  }
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const SelfCheckedType*>(&other) != nullptr;
  }
  std::string String() const override { return "test.SelfCheckedType"; }
  ovtypes::Type OrvaneType(const zestor::Context&) const override { return ovtypes::StringType(); }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context& ctx,
                                                 const ovtypes::Value& value) const override {
    // Conversion goes through StringType first, and its error is passed on unchanged. The cast
    // below relies on StringType building a StringValue, whose copy is then wrapped.
    auto inner = basetypes::StringType().ValueFromOrvane(ctx, value);
    if (!inner.ok()) return inner.error();
    return attr::AnyValue(SelfCheckedValue(*inner->As<basetypes::StringValue>()));
  }
  attr::AnyValue ValueType(const zestor::Context&) const override { return SelfCheckedValue(); }
  std::string TypeName() const override { return "test.SelfCheckedType"; }
  diag::Diagnostics Validate(const zestor::Context&, const ovtypes::Value&,
                             const path::Path& path) const override {
    diag::Diagnostics diags;
    // Added whatever the value is, so even a text such as "fine" fails as soon as a conversion
    // calls this hook.
    diags.AddAttributeError(path, "Type Validate Ran", "the value's own hook should win");
    return diags;
  }
};

// Must stay below SelfCheckedType, which it builds. It is inline because the header may be
// included in several translation units, which would otherwise each define it.
inline attr::AnyType SelfCheckedValue::Type(const zestor::Context&) const {
  return SelfCheckedType();
}

class BrokenType;

// A value whose wire conversion always fails.
class BrokenValue final : public attr::Value {
 public:
  bool Equal(const attr::Value& other) const override {
    // There is no state to compare, so all instances are equal.
    return dynamic_cast<const BrokenValue*>(&other) != nullptr;
  }
  // Being neither null nor unknown, the value gives callers that test those states first no reason
  // to stop early, and they go on to the failing wire conversion.
  bool IsNull() const override { return false; }
  bool IsUnknown() const override { return false; }
  std::string String() const override { return "broken"; }
  zestor::Result<ovtypes::Value> ToOrvaneValue(const zestor::Context&) const override {
    return zestor::Error::New("broken value");
  }
  attr::AnyType Type(const zestor::Context& ctx) const override;
  std::string TypeName() const override { return "test.BrokenValue"; }
};

// The type side of the failing pair. It works normally up to the point where a value it has built
// is converted back to the wire.
class BrokenType final : public attr::Type {
 public:
  zestor::Result<attr::AnyType> ApplyOrvane5AttributePathStep(
      const ovtypes::AttributePathStep&) const override {
    return zestor::Error::New("no steps");
  }
  bool Equal(const attr::Type& other) const override {
    return dynamic_cast<const BrokenType*>(&other) != nullptr;
  }
  std::string String() const override { return "test.BrokenType"; }
  // A usable wire type, so that a failure seen in a test comes from the value's conversion and not
  // from its type.
  ovtypes::Type OrvaneType(const zestor::Context&) const override { return ovtypes::StringType(); }
  zestor::Result<attr::AnyValue> ValueFromOrvane(const zestor::Context&,
                                                 const ovtypes::Value&) const override {
    // The wire value is ignored and this direction succeeds for any input; the error appears only
    // when ToOrvaneValue is called on the result.
    return attr::AnyValue(BrokenValue());
  }
  attr::AnyValue ValueType(const zestor::Context&) const override { return BrokenValue(); }
  std::string TypeName() const override { return "test.BrokenType"; }
};

// Placed after BrokenType for the same reason as SelfCheckedValue::Type: a return by value needs
// the complete class.
inline attr::AnyType BrokenValue::Type(const zestor::Context&) const { return BrokenType(); }

}  // namespace reflect::testing
