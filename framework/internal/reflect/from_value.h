// FromValue: turns a native value into a framework value of a given
// framework type. Every failure is an error diagnostic at the path of the
// spot at fault; the result is absent when the conversion failed (a framework
// value handed in is returned even when its validation reports errors).
//
// Rules, first match wins:
//   1. a framework value class or attr::AnyValue: FromAttributeValue.
//   2. an ovtypes::ValueCreator: FromValueCreator.
//   3. an Unknownable: FromUnknownable.     4. a Nullable: FromNullable.
//   5. ovtypes::Number: FromBigFloat.
//   6. bool: FromBool; signed integers: FromInt; unsigned integers: FromUint;
//      float and double: FromFloat (NaN is refused); std::string: FromString;
//      std::map: FromMap; std::optional: FromPointer; std::vector: FromSlice;
//      a record with a field table: FromStruct; anything else: error.
// std::vector and std::map are never absent: an absent list or map is an
// empty std::optional, which gives the framework type's null value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "common/context.h"
#include "framework/attr/any_type.h"
#include "framework/attr/any_value.h"
#include "framework/attr/type.h"
#include "framework/attr/type_with_attribute_types.h"
#include "framework/attr/type_with_element_type.h"
#include "framework/attr/type_with_element_types.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"
#include "framework/internal/reflect/build_value.h"
#include "framework/internal/reflect/conversion_diagnostics.h"
#include "framework/internal/reflect/detail_prefixes.h"
#include "framework/internal/reflect/field_mismatch.h"
#include "framework/internal/reflect/field_table.h"
#include "framework/internal/reflect/framework_value_traits.h"
#include "framework/internal/reflect/native_type_name.h"
#include "framework/internal/reflect/nullable.h"
#include "framework/internal/reflect/target_kind.h"
#include "framework/internal/reflect/unknownable.h"
#include "framework/path/path.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/value.h"
#include "protocol/ovtypes/value_creator.h"

namespace reflect {

// Declared ahead of its definition because the container steps below call it for their elements
// while it calls them in turn. Nested values such as a list of maps are converted through this
// recursion.
template <typename T>
Converted<attr::AnyValue> FromValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                    const T& val, const path::Path& path);

// --- Steps that need no knowledge of the native kind ------------------------

// The framework type's value for `wire`, validated (the shared last steps).
Converted<attr::AnyValue> FromWireValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                        const ovtypes::Value& wire, const path::Path& path);
// The checked construction of a wire value of `wire_type` from `payload`,
// then FromWireValue.
Converted<attr::AnyValue> FromPayload(const zestor::Context& ctx, const attr::AnyType& typ,
                                      const ovtypes::Type& wire_type, ovtypes::Payload payload,
                                      const path::Path& path);

// Checks and validates an existing framework value instead of building a new one. The value must
// be present.
Converted<attr::AnyValue> FromAttributeValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                             const attr::AnyValue& value, const path::Path& path);
// Asks the creator for a payload and builds a value of the framework type's wire type from it; a
// failing creator becomes an error at `path`.
Converted<attr::AnyValue> FromValueCreator(const zestor::Context& ctx, const attr::AnyType& typ,
                                           const ovtypes::ValueCreator& creator,
                                           const path::Path& path);
// Builds an unknown value when the native one says it is unknown, otherwise a value from its
// payload.
Converted<attr::AnyValue> FromUnknownable(const zestor::Context& ctx, const attr::AnyType& typ,
                                          const Unknownable& value, const path::Path& path);
// Builds a null when the native value says it is null, otherwise a value from its payload.
Converted<attr::AnyValue> FromNullable(const zestor::Context& ctx, const attr::AnyType& typ,
                                       const Nullable& value, const path::Path& path);
// This and the other scalar functions fix the wire type from the native kind, so a framework type
// of another kind is refused while the value is being built and not before.
Converted<attr::AnyValue> FromBool(const zestor::Context& ctx, const attr::AnyType& typ, bool value,
                                   const path::Path& path);
Converted<attr::AnyValue> FromString(const zestor::Context& ctx, const attr::AnyType& typ,
                                     const std::string& value, const path::Path& path);
Converted<attr::AnyValue> FromInt(const zestor::Context& ctx, const attr::AnyType& typ,
                                  int64_t value, const path::Path& path);
// Takes the full unsigned range, which a detour through int64_t would wrap for values of 2^63 and
// above.
Converted<attr::AnyValue> FromUint(const zestor::Context& ctx, const attr::AnyType& typ,
                                   uint64_t value, const path::Path& path);
// NaN has no number: refused with an error diagnostic.
Converted<attr::AnyValue> FromFloat(const zestor::Context& ctx, const attr::AnyType& typ,
                                    double value, const path::Path& path);
Converted<attr::AnyValue> FromBigFloat(const zestor::Context& ctx, const attr::AnyType& typ,
                                       const ovtypes::Number& value, const path::Path& path);
// The framework type's null value.
Converted<attr::AnyValue> FromNull(const zestor::Context& ctx, const attr::AnyType& typ,
                                   const path::Path& path);

// Appends the wire value of `element` (converted at `path`) to `wires`;
// false after adding an error to `diags`.
bool AppendWireValue(const zestor::Context& ctx, const Converted<attr::AnyValue>& element,
                     const path::Path& path, diag::Diagnostics& diags,
                     std::vector<ovtypes::Value>& wires);
// Like AppendWireValue, but stores under `key`. An existing entry for that key is kept, so keys
// must be distinct.
bool InsertWireValue(const zestor::Context& ctx, const Converted<attr::AnyValue>& element,
                     const std::string& key, const path::Path& path, diag::Diagnostics& diags,
                     std::map<std::string, ovtypes::Value>& wires);

// The error for a native kind that the framework type cannot hold.
void AddSchemaMismatch(diag::Diagnostics& diags, const path::Path& path,
                       const std::string& native_type, const attr::AnyType& typ,
                       const char* needed_interface);

// --- Steps over native kinds -------------------------------------------------

template <typename T>
Converted<attr::AnyValue> FromPointer(const zestor::Context& ctx, const attr::AnyType& typ,
                                      const T& val, const path::Path& path) {
  // An optional adds no step to the path and keeps the same framework type: the content is
  // converted as if it stood there itself. For nested optionals, an empty one at either level
  // gives the same null.
  if (!val.has_value()) return FromNull(ctx, typ, path);
  return FromValue(ctx, typ, *val, path);
}

// Converts a vector for a framework type with one element type, or for a tuple type whose elements
// all share one type. Each element is converted to a framework value and back to a wire value, and
// the collected wire values then form one payload. The round trip lets the element type apply its
// own building and validation before the container exists.
template <typename T>
Converted<attr::AnyValue> FromSlice(const zestor::Context& ctx, const attr::AnyType& typ,
                                    const T& val, const path::Path& path) {
  Converted<attr::AnyValue> out;
  // Stays absent for a tuple type without elements. That is harmless there, because only an empty
  // vector gets past the check below and the loop then never uses it.
  attr::AnyType element_type;
  bool tuple = false;
  // Asked first, so a type offering both interfaces is treated as having a single element type,
  // and its paths use list steps.
  if (const auto* with_element = typ.As<attr::TypeWithElementType>()) {
    element_type = with_element->ElementType();
  } else if (const auto* with_elements = typ.As<attr::TypeWithElementTypes>()) {
    tuple = true;
    const std::vector<attr::AnyType> element_types = with_elements->ElementTypes();
    // An empty vector is allowed for a tuple without element types; only values with no type to
    // take them are refused.
    if (element_types.empty() && !val.empty()) {
      AddConversionError(out.diagnostics, path, kFromValuePrefix,
                         "cannot use type " + NativeTypeName<T>() + " as schema type " +
                             TypeClassName(typ) +
                             ", tuple type contained no element types but received values");
      return out;
    }
    // Every element of a vector has the same C++ type, so the tuple's types must agree as well. A
    // tuple of string, string passes, while string, number stops at the second entry. The loop
    // starts at entry 0, which lets the same test catch an absent first type.
    for (const attr::AnyType& each : element_types) {
      if (!each || !element_types[0] || !each->Equal(*element_types[0])) {
        AddConversionError(out.diagnostics, path, kFromValuePrefix,
                           "cannot use type " + NativeTypeName<T>() + " as schema type " +
                               TypeClassName(typ) +
                               ", reflection support for tuples is limited to multiple elements "
                               "of the same element type. Expected all element types to be " +
                               TypeClassName(element_types[0]));
        return out;
      }
    }
    if (!element_types.empty()) element_type = element_types[0];
  } else {
    AddSchemaMismatch(out.diagnostics, path, NativeTypeName<T>(), typ,
                      "attr.TypeWithElementType or attr.TypeWithElementTypes");
    return out;
  }
  std::vector<ovtypes::Value> wires;
  for (size_t i = 0; i < val.size(); ++i) {
    const auto index = static_cast<int64_t>(i);
    // Tuple and list positions are different kinds of path step, so a diagnostic at element 2 must
    // use the step that matches the schema type.
    const path::Path at = tuple ? path.AtTupleIndex(index) : path.AtListIndex(index);
    const Converted<attr::AnyValue> element = FromValue(ctx, element_type, val[i], at);
    // The first element that fails ends the conversion, so later elements are not examined and no
    // value is returned.
    if (!AppendWireValue(ctx, element, at, out.diagnostics, wires)) return out;
  }
  // The number of values is not compared with the number of tuple element types here: the checked
  // construction receives the full wire type and the full list together.
  return FromPayload(ctx, typ, typ->OrvaneType(ctx), std::move(wires), path);
}

// Converts a map entry by entry with one element type for all values. The framework type is
// checked before the key type, so a map with both problems reports the schema mismatch.
template <typename T>
Converted<attr::AnyValue> FromMap(const zestor::Context& ctx, const attr::AnyType& typ,
                                  const T& val, const path::Path& path) {
  using K = typename MapTraits<T>::Key;
  Converted<attr::AnyValue> out;
  const auto* with_element = typ.As<attr::TypeWithElementType>();
  if (with_element == nullptr) {
    AddSchemaMismatch(out.diagnostics, path, NativeTypeName<T>(), typ, "attr.TypeWithElementType");
    return out;
  }
  // Must be decided at compile time, because the other branch uses the key as a string and would
  // not compile for, say, integer keys. An empty map with such keys is refused too, since the key
  // type alone decides.
  if constexpr (!std::is_same_v<K, std::string>) {
    AddConversionError(out.diagnostics, path, kFromValuePrefix,
                       "map keys must be strings, got " + NativeTypeName<K>());
    return out;
  } else {
    const attr::AnyType element_type = with_element->ElementType();
    std::map<std::string, ovtypes::Value> wires;
    for (const auto& [key, entry] : val) {
      // The step carries the key, so an error in a nested value names the entry it came from.
      const path::Path at = path.AtMapKey(key);
      const Converted<attr::AnyValue> element = FromValue(ctx, element_type, entry, at);
      if (!InsertWireValue(ctx, element, key, at, out.diagnostics, wires)) return out;
    }
    return FromPayload(ctx, typ, typ->OrvaneType(ctx), std::move(wires), path);
  }
}

// Converts a record for a framework type with named attributes. The names of the field table and
// of the attributes must be the same set before any member is converted; after that, each member
// is converted with the type of its attribute and stored under its name.
template <typename T>
Converted<attr::AnyValue> FromStruct(const zestor::Context& ctx, const attr::AnyType& typ,
                                     const T& val, const path::Path& path) {
  Converted<attr::AnyValue> out;
  const auto* with_attributes = typ.As<attr::TypeWithAttributeTypes>();
  if (with_attributes == nullptr) {
    AddSchemaMismatch(out.diagnostics, path, NativeTypeName<T>(), typ,
                      "attr.TypeWithAttributeTypes");
    return out;
  }
  // Faults of the table itself, such as a repeated or invalid name, show up here. Passing this
  // check also means that no two members compete for one key in `wires`.
  zestor::Result<std::vector<std::string>> names = FieldNames<T>();
  if (!names.ok()) {
    AddConversionError(
        out.diagnostics, path, kFromValuePrefix,
        "error retrieving field names from the field table: " + names.error().Message());
    return out;
  }
  const std::map<std::string, attr::AnyType> attribute_types = with_attributes->AttributeTypes();
  std::vector<std::string> object_names;
  for (const auto& entry : attribute_types) object_names.push_back(entry.first);
  // Compared in both directions. With fields a and b against the attribute a alone, the text is
  // "Struct defines fields not found in object: b."; an empty text means that the sets agree.
  const std::string mismatch = FieldMismatch(*names, object_names);
  if (!mismatch.empty()) {
    out.diagnostics.AddAttributeError(
        path, kValueConversionErrorSummary,
        std::string(kFromStructPrefix) + "Mismatch between struct and object type: " + mismatch +
            "\nStruct: " + NativeTypeName<T>() + "\nObject type: " + typ->String());
    return out;
  }
  std::map<std::string, ovtypes::Value> wires;
  // Promoted fields of embedded records arrive under their own names, so they sit directly below
  // `path` with no step for the record that holds them. Returning false after a failed member ends
  // the walk.
  const bool complete = ForEachField(val, [&](std::string_view name, const auto& member) {
    const std::string key(name);
    const path::Path at = path.AtName(key);
    // at() finds an entry for each name visited, because the name sets were found equal above.
    // Moving this ahead of that check would let it throw for a field without an attribute.
    const Converted<attr::AnyValue> field = FromValue(ctx, attribute_types.at(key), member, at);
    return InsertWireValue(ctx, field, key, at, out.diagnostics, wires);
  });
  // Without this, a walk cut short would send an incomplete object on to FromPayload.
  if (!complete) return out;
  return FromPayload(ctx, typ, typ->OrvaneType(ctx), std::move(wires), path);
}

// --- FromValue -----------------------------------------------------------------

template <typename T>
Converted<attr::AnyValue> FromValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                    const T& val, const path::Path& path) {
  Converted<attr::AnyValue> out;
  // Needed before every branch, since the steps below call through `typ`. It also catches an
  // absent element type handed down from a list, map or attribute, and reports it at that
  // element's path.
  if (!typ) {
    AddConversionError(out.diagnostics, path, kFromValuePrefix,
                       "no framework type was given for " + NativeTypeName<T>());
    return out;
  }
  if constexpr (kIsGenericAttrValueHolder<T>) {
    // FromAttributeValue dereferences the value, so an empty holder has to be turned into an error
    // here.
    if (!val) {
      AddConversionError(out.diagnostics, path, kFromValuePrefix,
                         "cannot construct attr.Type from an absent attr.Value");
      return out;
    }
    return FromAttributeValue(ctx, typ, val, path);
  } else if constexpr (std::is_base_of_v<attr::Value, T>) {
    // A concrete framework value is wrapped in the holder, so both forms share the same comparison
    // and validation.
    return FromAttributeValue(ctx, typ, attr::AnyValue(val), path);
  } else if constexpr (kIsValueCreator<T>) {
    // The three interfaces are tested before the plain kinds, so a class that implements one and
    // also has a field table is converted through the interface and not member by member.
    return FromValueCreator(ctx, typ, val, path);
  } else if constexpr (kIsUnknownable<T>) {
    return FromUnknownable(ctx, typ, val, path);
  } else if constexpr (kIsNullable<T>) {
    return FromNullable(ctx, typ, val, path);
  } else if constexpr (kIsBigNumber<T>) {
    return FromBigFloat(ctx, typ, val, path);
  } else if constexpr (kIsBool<T>) {
    // Tested ahead of the integers, because bool is itself an integral type in C++ and must become
    // a boolean and not a number.
    return FromBool(ctx, typ, val, path);
  } else if constexpr (kIsSignedInteger<T>) {
    // Widening keeps the value for every signed type of up to 64 bits, so one function serves them
    // all; an int8_t of -1 arrives as -1.
    return FromInt(ctx, typ, static_cast<int64_t>(val), path);
  } else if constexpr (kIsUnsignedInteger<T>) {
    return FromUint(ctx, typ, static_cast<uint64_t>(val), path);
  } else if constexpr (kIsFloat<T>) {
    // Widening float to double is exact, but it makes the float's rounding visible: 0.1f arrives
    // as about 0.100000001490116, not as 0.1.
    return FromFloat(ctx, typ, static_cast<double>(val), path);
  } else if constexpr (kIsText<T>) {
    return FromString(ctx, typ, val, path);
  } else if constexpr (kIsMap<T>) {
    return FromMap(ctx, typ, val, path);
  } else if constexpr (kIsOptional<T>) {
    return FromPointer(ctx, typ, val, path);
  } else if constexpr (kIsList<T>) {
    return FromSlice(ctx, typ, val, path);
  } else if constexpr (Record<T>) {
    return FromStruct(ctx, typ, val, path);
  } else {
    // An unsupported type compiles and fails only when it is converted, so a record with such a
    // member gives an error at that member's path and not a build failure.
    AddConversionError(
        out.diagnostics, path, kFromValuePrefix,
        "cannot construct attr.Type from " + NativeTypeName<T>() + " (" + KindName<T>() + ")");
    return out;
  }
}

}  // namespace reflect
