// BuildValue: builds a native value of kind T from a wire value and the
// framework type that describes it. The recursive worker behind Into; every
// failure is an error diagnostic at the path of the spot at fault.
//
// Rules, first match wins:
//   1. std::nullptr_t, the kind of no target: "invalid target".
//   2. a framework value class: NewAttributeValue; attr::AnyValue, the holder
//      of a framework value of any class, takes whatever class is built.
//   3. an ovtypes::ValueConverter: NewValueConverter.
//   4. an Unknownable: NewUnknownable; done when the value is unknown.
//   5. a Nullable: NewNullable (on the Unknownable result for a type that is
//      both); done when the value is null.
//   6. an unknown value: the empty T with UnhandledUnknownAsEmpty, else error.
//   7. a null value: the empty T for std::optional, std::vector, std::map and
//      std::any or with UnhandledNullAsEmpty, else error.
//   8. a framework type whose wire type is DynamicPseudoType: error.
//   9. ovtypes::Number, integers and floats: Number.
//  10. bool and std::string: Primitive; std::vector: List; std::map from
//      std::string: Map; std::optional: Pointer; a record with a field
//      table: Struct; anything else: "don't know how to reflect".
// T must be default-constructible and movable.
#pragma once

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/context.h"
#include "common/text.h"
#include "framework/attr/type.h"
#include "framework/attr/type_with_attribute_types.h"
#include "framework/attr/type_with_element_type.h"
#include "framework/attr/type_with_element_types.h"
#include "framework/attr/value.h"
#include "framework/diag/diagnostics.h"
#include "framework/diag/with_path.h"
#include "framework/internal/reflect/conversion_diagnostics.h"
#include "framework/internal/reflect/detail_prefixes.h"
#include "framework/internal/reflect/diag_new_attribute_value_into_wrong_type.h"
#include "framework/internal/reflect/field_mismatch.h"
#include "framework/internal/reflect/field_table.h"
#include "framework/internal/reflect/framework_value_traits.h"
#include "framework/internal/reflect/native_type.h"
#include "framework/internal/reflect/native_type_name.h"
#include "framework/internal/reflect/number_conversion.h"
#include "framework/internal/reflect/options.h"
#include "framework/internal/reflect/target_kind.h"
#include "framework/path/path.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"

namespace reflect {

// A built value and the diagnostics of building it. The value is meaningful
// only when the diagnostics hold no error.
template <typename T>
struct Converted {
  // The braces value-initialise T, so an integer starts at 0 and a bool at false. This is the
  // empty T that is returned for a tolerated null or unknown value.
  T value{};
  // May hold entries that are not errors beside a usable value, so test HasError() rather than
  // emptiness.
  diag::Diagnostics diagnostics;
};

// A value the caller gives up (an rvalue) hands a text target its text
// instead of a copy; any other value is only read.
template <typename T, typename V>
requires std::same_as<std::remove_cvref_t<V>, ovtypes::Value> Converted<T> BuildValue(
    const zestor::Context& ctx, const attr::AnyType& typ, V&& val, const Options& opts,
    const path::Path& path);

// --- The kind-specific steps --------------------------------------------------

// A framework value class: the framework type builds the value; null and
// unknown arrive unchanged.
template <typename T>
Converted<T> NewAttributeValue(const zestor::Context& ctx, const attr::AnyType& typ,
                               const ovtypes::Value& val, const path::Path& path) {
  Converted<T> out;
  zestor::Result<attr::AnyValue> produced = typ->ValueFromOrvane(ctx, val);
  if (!produced.ok()) {
    AddConversionError(out.diagnostics, path, kFromWirePrefix, produced.error().Message());
    return out;
  }
  // A successful Result can still carry an empty holder; this must be caught before `*produced` is
  // dereferenced below.
  if (!produced->has_value()) {
    AddConversionError(out.diagnostics, path, kFromWirePrefix,
                       TypeClassName(typ) + " built no value");
    return out;
  }
  // Validation sees both the built value and the wire value it came from. Entries that are not
  // errors stay in the result, and an error ends the build before the value is stored.
  out.diagnostics.Append(ValidateBuiltValue(ctx, typ, *produced, val, path));
  if (out.diagnostics.HasError()) return out;
  if constexpr (kIsGenericAttrValueHolder<T>) {
    // The holder of any class takes whatever the framework type built.
    out.value = std::move(*produced);
    return out;
  }
  const attr::Value& built = **produced;
  // Compares the exact dynamic class, so even a class derived from T is refused. The static_cast
  // below depends on this check.
  if (typeid(built) != typeid(T)) {
    out.diagnostics.Append(
        diag::WithPath(path, std::make_shared<const DiagNewAttributeValueIntoWrongType>(
                                 NativeType{std::type_index(typeid(built)), built.TypeName()},
                                 NativeType::Of<T>(), typ)));
    return out;
  }
  // The return in the holder branch does not keep the rest of the body from being instantiated for
  // a holder T, for which this cast makes no sense. The second compile-time test removes it there.
  if constexpr (!kIsGenericAttrValueHolder<T>) out.value = static_cast<const T&>(built);
  return out;
}

// A target that converts itself.
template <typename T>
Converted<T> NewValueConverter(const ovtypes::Value& val, const path::Path& path) {
  Converted<T> out;
  // An Error converts to true when it holds a failure. The hook gets the wire value as it is, null
  // and unknown included, since BuildValue comes here before its own checks for them.
  if (zestor::Error err = out.value.FromOrvane5Value(val)) {
    AddConversionError(out.diagnostics, path, kIntoValuePrefix,
                       "reflection error: " + err.Message());
  }
  return out;
}

// Tells `target` whether the value is unknown.
template <typename T>
Converted<T> NewUnknownable(const zestor::Context& ctx, const ovtypes::Value& val,
                            const path::Path& path, T target) {
  Converted<T> out{std::move(target), {}};
  // Called for known values too, with false, so the target can clear its flag. The target is moved
  // in and handed back so that what the hook stored reaches the next step.
  if (zestor::Error err = out.value.SetUnknown(ctx, !val.IsKnown())) {
    AddConversionError(out.diagnostics, path, kIntoValuePrefix,
                       "reflection error: " + err.Message());
  }
  return out;
}

// Tells `target` whether the value is null.
template <typename T>
Converted<T> NewNullable(const zestor::Context& ctx, const ovtypes::Value& val,
                         const path::Path& path, T target) {
  Converted<T> out{std::move(target), {}};
  // Called with false for a value that is not null. For a type with both hooks, `target` already
  // carries what SetUnknown left in it.
  if (zestor::Error err = out.value.SetNull(ctx, val.IsNull())) {
    AddConversionError(out.diagnostics, path, kIntoValuePrefix,
                       "reflection error: " + err.Message());
  }
  return out;
}

// bool and std::string: copied, or a given-up value's text moved.
template <typename T, typename V>
Converted<T> Primitive(V&& val, const path::Path& path) {
  Converted<T> out;
  zestor::Error err;
  if constexpr (kIsText<T> && !std::is_lvalue_reference_v<V>) {
    err = std::move(val).TakeText(&out.value);
  } else {
    err = val.As(&out.value);
  }
  if (err) AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(), err);
  return out;
}

// ovtypes::Number receives the number itself; integers and floats take it
// when they can hold it.
template <typename T>
Converted<T> Number(const ovtypes::Value& val, const path::Path& path) {
  Converted<T> out;
  // Each numeric target goes through ovtypes::Number first, which keeps "not a number" apart from
  // "a number that T cannot hold": the two are reported differently.
  ovtypes::Number number;
  if (zestor::Error err = val.As(&number)) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(), err);
    return out;
  }
  if constexpr (kIsBigNumber<T>) {
    out.value = number;
  } else {
    // An empty result means the number has no acceptable form in T. The error then quotes the
    // number and the native type, and nothing is stored.
    std::optional<T> stored = NumberToNative<T>(number);
    if (!stored) {
      AddConversionError(out.diagnostics, path, kToNumberPrefix,
                         "cannot store " + number.GeneralText() + " in " + NativeTypeName<T>());
      return out;
    }
    out.value = *stored;
  }
  return out;
}

// std::optional<E> for a value that is neither null nor unknown.
template <typename T>
Converted<T> Pointer(const zestor::Context& ctx, const attr::AnyType& typ,
                     const ovtypes::Value& val, const Options& opts, const path::Path& path) {
  using E = typename OptionalTraits<T>::Element;
  // The same type, value and path go down unchanged, because an optional adds no level to the
  // data. Null was already answered in BuildValue, so a std::optional<std::string> gets here only
  // with a known string to hold.
  Converted<E> element = BuildValue<E>(ctx, typ, val, opts, path);
  Converted<T> out;
  // The diagnostics are moved first and then tested in their new place; on an error the optional
  // stays empty.
  out.diagnostics = std::move(element.diagnostics);
  if (!out.diagnostics.HasError()) out.value = std::move(element.value);
  return out;
}

// std::vector<E>, element by element; the first error stops.
template <typename T>
Converted<T> List(const zestor::Context& ctx, const attr::AnyType& typ, const ovtypes::Value& val,
                  const Options& opts, const path::Path& path) {
  using E = typename VectorTraits<T>::Element;
  Converted<T> out;
  std::vector<ovtypes::Value> elements;
  if (zestor::Error err = val.As(&elements)) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(), err);
    return out;
  }
  // Shared by the collection and tuple branches, which differ only in the element type and in how
  // an element's path is made. An error leaves the elements built before it in out.value, so
  // callers must check the diagnostics first.
  const auto build_each = [&](const attr::AnyType& element_type, auto element_path) {
    for (size_t i = 0; i < elements.size(); ++i) {
      std::optional<path::Path> at = element_path(i);
      // No path means that `element_path` has already recorded its error, so the loop just ends.
      if (!at) return;
      Converted<E> element = BuildValue<E>(ctx, element_type, elements[i], opts, *at);
      out.diagnostics.Append(element.diagnostics);
      if (out.diagnostics.HasError()) return;
      out.value.push_back(std::move(element.value));
    }
  };
  if (const auto* with_element = typ.As<attr::TypeWithElementType>()) {
    const attr::AnyType element_type = with_element->ElementType();
    // Sets are read through the same interface as lists, but their elements are addressed by
    // value, so the kind has to be asked for here.
    const bool is_set = typ->OrvaneType(ctx).Is(ovtypes::SetKind());
    // For a list of "x" and "y" the paths end in the indexes 0 and 1; for a set of the same they
    // end in the values "x" and "y".
    build_each(element_type, [&](size_t i) -> std::optional<path::Path> {
      if (!is_set) return path.AtListIndex(static_cast<int64_t>(i));
      // This framework value serves only to form the path. BuildValue starts again from the wire
      // element, so each set element passes through the framework type here even when E is a plain
      // native type.
      zestor::Result<attr::AnyValue> element = element_type->ValueFromOrvane(ctx, elements[i]);
      if (!element.ok()) {
        // Reported at the path of the set itself, since without the value there is no path for the
        // element.
        AddConversionError(out.diagnostics, path, kFromWirePrefix, element.error().Message());
        return std::nullopt;
      }
      return path.AtSetValue(*element);
    });
    return out;
  }
  // Tuples describe one type per position, while a std::vector has a single E, so the branch
  // accepts only tuples whose element types are all equal.
  if (const auto* with_elements = typ.As<attr::TypeWithElementTypes>()) {
    const std::vector<attr::AnyType> element_types = with_elements->ElementTypes();
    // Handled apart because element_types[0] is read below. An empty tuple gives an empty vector,
    // while values without any type to describe them are an error.
    if (element_types.empty()) {
      if (!elements.empty()) {
        AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(),
                            "cannot reflect " + val.Type().String() +
                                " using type information provided by " + TypeClassName(typ) +
                                ", tuple type contained no element types but received values");
      }
      return out;
    }
    // Each type is compared with the first, which is also compared with itself. Two strings pass;
    // a string followed by a number stops at the second type, before any element is built.
    for (const attr::AnyType& element_type : element_types) {
      if (!element_type || !element_types[0] || !element_type->Equal(*element_types[0])) {
        AddIncompatibleType(
            out.diagnostics, path, val, NativeType::Of<T>(),
            "cannot reflect " + val.Type().String() + " using type information provided by " +
                TypeClassName(typ) +
                ", reflection support for tuples is limited to multiple elements of the same "
                "element type. Expected all element types to be " +
                TypeClassName(element_types[0]));
        return out;
      }
    }
    build_each(element_types[0], [&](size_t i) -> std::optional<path::Path> {
      return path.AtTupleIndex(static_cast<int64_t>(i));
    });
    return out;
  }
  // Reached when the framework type describes no elements in either way, so there is no type to
  // pass down to BuildValue.
  AddConversionError(out.diagnostics, path, kBuildPrefix,
                     "cannot reflect " + val.Type().String() +
                         " using type information provided by " + TypeClassName(typ) + ", " +
                         TypeClassName(typ) +
                         " must be an attr.TypeWithElementType or attr.TypeWithElementTypes");
  return out;
}

// std::map<std::string, E>, entry by entry in ascending key order; the first
// error stops.
template <typename T>
Converted<T> Map(const zestor::Context& ctx, const attr::AnyType& typ, const ovtypes::Value& val,
                 const Options& opts, const path::Path& path) {
  using E = typename MapTraits<T>::Element;
  Converted<T> out;
  // The kind is checked before As because Struct reads objects into the same std::map form. As
  // alone would not tell an object from a map.
  if (!val.Type().Is(ovtypes::MapKind())) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(),
                        "cannot reflect " + val.Type().String() + " into a map, must be a map");
    return out;
  }
  const auto* with_element = typ.As<attr::TypeWithElementType>();
  if (with_element == nullptr) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(),
                        "cannot reflect map using type information provided by " +
                            TypeClassName(typ) + ", " + TypeClassName(typ) +
                            " must be an attr.TypeWithElementType");
    return out;
  }
  std::map<std::string, ovtypes::Value> entries;
  if (zestor::Error err = val.As(&entries)) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(), err);
    return out;
  }
  const attr::AnyType element_type = with_element->ElementType();
  for (const auto& [key, entry] : entries) {
    // The key becomes part of the path, so an error inside an entry points at that entry and not
    // at the whole map.
    Converted<E> element = BuildValue<E>(ctx, element_type, entry, opts, path.AtMapKey(key));
    out.diagnostics.Append(element.diagnostics);
    if (out.diagnostics.HasError()) return out;
    // Keys come from a std::map and are unique, so each emplace inserts.
    out.value.emplace(key, std::move(element.value));
  }
  return out;
}

// A record with a field table, attribute by attribute into `target`.
template <typename T>
Converted<T> Struct(const zestor::Context& ctx, const attr::AnyType& typ, const ovtypes::Value& val,
                    const Options& opts, const path::Path& path, T target) {
  // Fields are written into the target that was passed in, which keeps whatever the hooks stored
  // there before.
  Converted<T> out{std::move(target), {}};
  if (!val.Type().Is(ovtypes::ObjectKind())) {
    AddIncompatibleType(
        out.diagnostics, path, val, NativeType::Of<T>(),
        "cannot reflect " + val.Type().String() + " into a struct, must be an object");
    return out;
  }
  const auto* with_attributes = typ.As<attr::TypeWithAttributeTypes>();
  if (with_attributes == nullptr) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(),
                        "cannot reflect object using type information provided by " +
                            TypeClassName(typ) + ", " + TypeClassName(typ) +
                            " must be an attr.TypeWithAttributeTypes");
    return out;
  }
  // The names come from T alone, so a failure here concerns the field table and not the value
  // received.
  zestor::Result<std::vector<std::string>> names = FieldNames<T>();
  if (!names.ok()) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(),
                        zestor::Error::WrapPrefix(
                            "error retrieving field names from the field table", names.error()));
    return out;
  }
  std::map<std::string, ovtypes::Value> attributes;
  if (zestor::Error err = val.As(&attributes)) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(), err);
    return out;
  }
  std::vector<std::string> object_names;
  // Iterating the std::map yields the attribute names in ascending order.
  for (const auto& entry : attributes) object_names.push_back(entry.first);
  // Names are compared before any member is written, so a mismatch leaves the target's fields
  // untouched. An empty text means that the two sides agree.
  const std::string mismatch = FieldMismatch(*names, object_names);
  if (!mismatch.empty()) {
    AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(),
                        "mismatch between struct and object: " + mismatch);
    return out;
  }
  const std::map<std::string, attr::AnyType> attribute_types = with_attributes->AttributeTypes();
  // The callback returns false once an error is recorded and true to go on. M is the member's own
  // type, so each field gets its own BuildValue instantiation, nested records included.
  ForEachField(out.value, [&](std::string_view name, auto& member) {
    using M = std::remove_reference_t<decltype(member)>;
    const std::string key(name);
    const auto type_it = attribute_types.find(key);
    // The names agreed with the wire object, but the framework type is a separate source and may
    // lack an entry or hold an empty one.
    if (type_it == attribute_types.end() || !type_it->second) {
      AddIncompatibleType(out.diagnostics, path, val, NativeType::Of<T>(),
                          "cannot reflect attribute " + zestor::Quote(key) + ": " +
                              TypeClassName(typ) + " has no attribute type for it");
      return false;
    }
    // `at` throws for a missing key, so this lookup depends on the name comparison above. For a
    // field "tags" holding a list, an error in its second element is reported under the name
    // "tags" and then index 1.
    Converted<M> field =
        BuildValue<M>(ctx, type_it->second, attributes.at(key), opts, path.AtName(key));
    out.diagnostics.Append(field.diagnostics);
    if (out.diagnostics.HasError()) return false;
    // Assigned only after the error check, so a failing field keeps its earlier content while the
    // fields before it are already written.
    member = std::move(field.value);
    return true;
  });
  return out;
}

// --- BuildValue ----------------------------------------------------------------

template <typename T, typename V>
requires std::same_as<std::remove_cvref_t<V>, ovtypes::Value> Converted<T> BuildValue(
    const zestor::Context& ctx, const attr::AnyType& typ, V&& val, const Options& opts,
    const path::Path& path) {
  static_assert(!std::is_const_v<T> && !std::is_reference_v<T>, "targets are mutable values");
  static_assert(std::is_default_constructible_v<T>, "targets must be default-constructible");
  Converted<T> out;
  if constexpr (kIsInvalidTarget<T>) {
    AddConversionError(out.diagnostics, path, kBuildPrefix, "invalid target");
    return out;
  } else {
    if (!typ) {
      AddConversionError(out.diagnostics, path, kBuildPrefix,
                         "no framework type describes the value");
      return out;
    }
    if constexpr (kIsFrameworkValueClass<T> || kIsGenericAttrValueHolder<T>) {
      return NewAttributeValue<T>(ctx, typ, val, path);
    } else if constexpr (kIsValueConverter<T>) {
      return NewValueConverter<T>(val, path);
    } else {
      T start{};
      if constexpr (kIsUnknownable<T>) {
        Converted<T> hooked = NewUnknownable<T>(ctx, val, path, std::move(start));
        if (hooked.diagnostics.HasError() || !val.IsKnown()) return hooked;
        start = std::move(hooked.value);
      }
      if constexpr (kIsNullable<T>) {
        Converted<T> hooked = NewNullable<T>(ctx, val, path, std::move(start));
        if (hooked.diagnostics.HasError() || val.IsNull()) return hooked;
        start = std::move(hooked.value);
      }
      if (!val.IsKnown()) {
        if (!opts.UnhandledUnknownAsEmpty) {
          out.diagnostics.AddAttributeError(
              path, kValueConversionErrorSummary,
              UnhandledUnknownDetail(path, NativeTypeName<T>(), SuggestedValueClass(ctx, typ)));
        }
        return out;
      }
      if (val.IsNull()) {
        if (!kCanBeAbsent<T> && !opts.UnhandledNullAsEmpty) {
          out.diagnostics.AddAttributeError(
              path, kValueConversionErrorSummary,
              UnhandledNullDetail(path, NativeTypeName<T>(), SuggestedValueClass(ctx, typ)));
        }
        return out;
      }
      if (typ->OrvaneType(ctx).Is(ovtypes::DynamicPseudoType())) {
        out.diagnostics.AddAttributeError(
            path, kValueConversionErrorSummary,
            DynamicTypeDetail(path, NativeTypeName<T>(), SuggestedValueClass(ctx, typ)));
        return out;
      }
      if constexpr (kIsBigNumber<T> || kIsSignedInteger<T> || kIsUnsignedInteger<T> ||
                    kIsFloat<T>) {
        return Number<T>(val, path);
      } else if constexpr (kIsBool<T> || kIsText<T>) {
        return Primitive<T>(std::forward<V>(val), path);
      } else if constexpr (kIsList<T>) {
        return List<T>(ctx, typ, val, opts, path);
      } else if constexpr (kIsTextMap<T>) {
        return Map<T>(ctx, typ, val, opts, path);
      } else if constexpr (kIsOptional<T>) {
        return Pointer<T>(ctx, typ, val, opts, path);
      } else if constexpr (Record<T>) {
        return Struct<T>(ctx, typ, val, opts, path, std::move(start));
      } else {
        AddConversionError(
            out.diagnostics, path, kBuildPrefix,
            "don't know how to reflect " + val.Type().String() + " into " + NativeTypeName<T>());
        return out;
      }
    }
  }
}

}  // namespace reflect
