/*
 * Carries out the conversion steps that do not depend on the C++ type of the native value.
 * Scalars, nulls and finished containers become a payload, which FromPayload checks into a wire
 * value and FromWireValue hands to the framework type to build and validate. FromAttributeValue
 * skips that path, because its input is already a framework value and only needs a type comparison
 * and validation. AppendWireValue and InsertWireValue go back from converted elements to wire
 * values, so that a container can be sent through FromPayload as a whole.
 */
#include "framework/internal/reflect/from_value.h"

#include <cmath>
#include <utility>

#include "framework/attr/xattr/type_with_validate.h"
#include "framework/attr/xattr/validateable_attribute.h"

namespace reflect {

Converted<attr::AnyValue> FromWireValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                        const ovtypes::Value& wire, const path::Path& path) {
  Converted<attr::AnyValue> out;
  zestor::Result<attr::AnyValue> produced = typ->ValueFromOrvane(ctx, wire);
  // Stops before validation, since a failed result holds no value to validate.
  if (!produced.ok()) {
    AddConversionError(out.diagnostics, path, kFromWirePrefix, produced.error().Message());
    return out;
  }
  out.diagnostics.Append(ValidateBuiltValue(ctx, typ, *produced, wire, path));
  // Diagnostics without an error leave the value in place; a single error withholds it. Containers
  // rely on this, because they check an element's diagnostics before using its value.
  if (!out.diagnostics.HasError()) out.value = std::move(*produced);
  return out;
}

Converted<attr::AnyValue> FromPayload(const zestor::Context& ctx, const attr::AnyType& typ,
                                      const ovtypes::Type& wire_type, ovtypes::Payload payload,
                                      const path::Path& path) {
  // The payload must fit wire_type before the framework type sees it, so a bad payload is reported
  // under the validation prefix and not as a failure of the framework type.
  zestor::Result<ovtypes::Value> wire = ovtypes::NewValueChecked(wire_type, std::move(payload));
  if (!wire.ok()) {
    Converted<attr::AnyValue> out;
    AddConversionError(out.diagnostics, path, kValidatePrefix, wire.error().Message());
    return out;
  }
  return FromWireValue(ctx, typ, *wire, path);
}

// Accepts a framework value whose wire type equals that of `typ`; the framework types themselves
// may differ. The value must not be absent, because it is dereferenced at once; FromValue checks
// this for attr::AnyValue.
Converted<attr::AnyValue> FromAttributeValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                             const attr::AnyValue& value, const path::Path& path) {
  Converted<attr::AnyValue> out;
  const attr::AnyType value_type = value->Type(ctx);
  const ovtypes::Type expected = typ->OrvaneType(ctx);
  // A value may report no type. It then compares as a default wire type, and the message prints
  // "<absent>" in place of the framework type.
  const ovtypes::Type received = value_type ? value_type->OrvaneType(ctx) : ovtypes::Type();
  if (!received.Equal(expected)) {
    out.diagnostics.AddAttributeError(
        path, kValueConversionErrorSummary,
        std::string(kAttributeValueTypeMismatchPrefix) +
            "Expected framework type from provider logic: " + typ->String() +
            " / underlying type: " + expected.String() + "\n" +
            "Received framework type from provider logic: " +
            (value_type ? value_type->String() : std::string("<absent>")) +
            " / underlying type: " + received.String() + "\n" + "Path: " + path.String());
    return out;
  }
  // Set before validation, so the caller gets the value back even when the checks below add
  // errors. A caller must therefore look at the diagnostics and not only at whether a value is
  // present.
  out.value = value;
  // The wire form is computed only when the value has no validation of its own and the type has
  // one. In the other cases the conversion is skipped and an empty wire value is passed along.
  if (value.As<xattr::ValidateableAttribute>() == nullptr &&
      typ.As<xattr::TypeWithValidate>() != nullptr) {
    zestor::Result<ovtypes::Value> wire = value->ToOrvaneValue(ctx);
    if (!wire.ok()) {
      AddConversionError(out.diagnostics, path, kAttrToWirePrefix, wire.error().Message());
      return out;
    }
    out.diagnostics.Append(ValidateBuiltValue(ctx, typ, value, *wire, path));
    return out;
  }
  out.diagnostics.Append(ValidateBuiltValue(ctx, typ, value, ovtypes::Value(), path));
  return out;
}

Converted<attr::AnyValue> FromValueCreator(const zestor::Context& ctx, const attr::AnyType& typ,
                                           const ovtypes::ValueCreator& creator,
                                           const path::Path& path) {
  // The creator supplies only a payload; the wire type comes from the framework type, so a payload
  // that does not fit it fails in FromPayload.
  zestor::Result<ovtypes::Payload> payload = creator.ToOrvane5Value();
  if (!payload.ok()) {
    Converted<attr::AnyValue> out;
    AddConversionError(out.diagnostics, path, kToWirePrefix, payload.error().Message());
    return out;
  }
  return FromPayload(ctx, typ, typ->OrvaneType(ctx), std::move(*payload), path);
}

Converted<attr::AnyValue> FromUnknownable(const zestor::Context& ctx, const attr::AnyType& typ,
                                          const Unknownable& value, const path::Path& path) {
  // Unknown is asked first, and GetValue is called only for a known value.
  if (value.GetUnknown(ctx)) {
    return FromPayload(ctx, typ, typ->OrvaneType(ctx), ovtypes::UnknownValue, path);
  }
  return FromPayload(ctx, typ, typ->OrvaneType(ctx), value.GetValue(ctx), path);
}

Converted<attr::AnyValue> FromNullable(const zestor::Context& ctx, const attr::AnyType& typ,
                                       const Nullable& value, const path::Path& path) {
  // A null payload still needs a wire type, so the result is a null of the framework type's own
  // wire type.
  if (value.GetNull(ctx)) return FromPayload(ctx, typ, typ->OrvaneType(ctx), nullptr, path);
  return FromPayload(ctx, typ, typ->OrvaneType(ctx), value.GetValue(ctx), path);
}

Converted<attr::AnyValue> FromBool(const zestor::Context& ctx, const attr::AnyType& typ, bool value,
                                   const path::Path& path) {
  // The wire type follows the native kind and not `typ`. Whether the framework type accepts a
  // boolean is thus decided by its ValueFromOrvane, whose error is then reported at `path`. The
  // other scalar functions work the same way.
  return FromPayload(ctx, typ, ovtypes::BoolType(), value, path);
}

Converted<attr::AnyValue> FromString(const zestor::Context& ctx, const attr::AnyType& typ,
                                     const std::string& value, const path::Path& path) {
  return FromPayload(ctx, typ, ovtypes::StringType(), value, path);
}

Converted<attr::AnyValue> FromInt(const zestor::Context& ctx, const attr::AnyType& typ,
                                  int64_t value, const path::Path& path) {
  return FromPayload(ctx, typ, ovtypes::NumberType(), value, path);
}

Converted<attr::AnyValue> FromUint(const zestor::Context& ctx, const attr::AnyType& typ,
                                   uint64_t value, const path::Path& path) {
  // Kept apart from FromInt because the upper half of the range does not fit in int64_t:
  // 18446744073709551615 would turn into -1.
  return FromPayload(ctx, typ, ovtypes::NumberType(), value, path);
}

Converted<attr::AnyValue> FromFloat(const zestor::Context& ctx, const attr::AnyType& typ,
                                    double value, const path::Path& path) {
  // The checked construction refuses NaN with an error of its own.
  return FromPayload(ctx, typ, ovtypes::NumberType(), value, path);
}

Converted<attr::AnyValue> FromBigFloat(const zestor::Context& ctx, const attr::AnyType& typ,
                                       const ovtypes::Number& value, const path::Path& path) {
  return FromPayload(ctx, typ, ovtypes::NumberType(), value, path);
}

Converted<attr::AnyValue> FromNull(const zestor::Context& ctx, const attr::AnyType& typ,
                                   const path::Path& path) {
  // Null has no native kind to take a wire type from, so the framework type's own is used, unlike
  // in the scalar functions.
  return FromPayload(ctx, typ, typ->OrvaneType(ctx), nullptr, path);
}

namespace {

// The wire value of a converted element, or an error added at `path`.
std::optional<ovtypes::Value> WireValueOf(const zestor::Context& ctx,
                                          const Converted<attr::AnyValue>& element,
                                          const path::Path& path, diag::Diagnostics& diags) {
  // Copied before the check, so the element's own errors, with their deeper paths, reach the
  // caller and no second error is added here.
  diags.Append(element.diagnostics);
  if (element.diagnostics.HasError()) return std::nullopt;
  // Covers a conversion that reported no error yet gave no value; without this the dereference
  // below would be invalid.
  if (!element.value) {
    AddConversionError(diags, path, kAttrToWirePrefix, "no value was built");
    return std::nullopt;
  }
  zestor::Result<ovtypes::Value> wire = element.value->ToOrvaneValue(ctx);
  if (!wire.ok()) {
    AddConversionError(diags, path, kAttrToWirePrefix, wire.error().Message());
    return std::nullopt;
  }
  return std::move(*wire);
}

}  // namespace

bool AppendWireValue(const zestor::Context& ctx, const Converted<attr::AnyValue>& element,
                     const path::Path& path, diag::Diagnostics& diags,
                     std::vector<ovtypes::Value>& wires) {
  std::optional<ovtypes::Value> wire = WireValueOf(ctx, element, path, diags);
  // On failure `wires` is left as it was and the error is already in `diags`, so the caller only
  // has to stop.
  if (!wire) return false;
  wires.push_back(std::move(*wire));
  return true;
}

bool InsertWireValue(const zestor::Context& ctx, const Converted<attr::AnyValue>& element,
                     const std::string& key, const path::Path& path, diag::Diagnostics& diags,
                     std::map<std::string, ovtypes::Value>& wires) {
  std::optional<ovtypes::Value> wire = WireValueOf(ctx, element, path, diags);
  if (!wire) return false;
  // emplace keeps the first entry for a key, so callers must pass distinct keys. FromMap takes
  // them from a map, and FromStruct from a field table whose names were checked for repeats.
  wires.emplace(key, std::move(*wire));
  return true;
}

// For a vector and a type without elements the text reads "cannot use type V as schema type S; S
// must be an attr.TypeWithElementType or attr.TypeWithElementTypes to hold V", with V and S the
// printed type names.
void AddSchemaMismatch(diag::Diagnostics& diags, const path::Path& path,
                       const std::string& native_type, const attr::AnyType& typ,
                       const char* needed_interface) {
  const std::string schema = TypeClassName(typ);
  AddConversionError(diags, path, kFromValuePrefix,
                     "cannot use type " + native_type + " as schema type " + schema + "; " +
                         schema + " must be an " + needed_interface + " to hold " + native_type);
}

}  // namespace reflect
