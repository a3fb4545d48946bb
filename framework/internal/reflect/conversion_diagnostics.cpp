/*
 * Turns conversion failures into diagnostics tied to a path and runs the validation hooks on built
 * values. The Add functions append to the caller's list and return nothing, so stopping after an
 * error is up to the caller. The Detail functions only compose text and report nothing themselves.
 */
#include "framework/internal/reflect/conversion_diagnostics.h"

#include <memory>

#include "framework/attr/type.h"
#include "framework/attr/value.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/attr/xattr/validateable_attribute.h"
#include "framework/diag/with_path.h"
#include "framework/internal/reflect/detail_prefixes.h"
#include "framework/internal/reflect/diag_into_incompatible_type.h"

namespace reflect {

// The prefix must not be null, as a std::string is built from it, and it has to bring its own
// separator because the cause is joined straight on.
void AddConversionError(diag::Diagnostics& diags, const path::Path& path, const char* prefix,
                        const std::string& cause) {
  diags.AddAttributeError(path, kValueConversionErrorSummary, std::string(prefix) + cause);
}

// DiagIntoIncompatibleType holds no path itself, so WithPath supplies it around the shared,
// immutable diagnostic.
void AddIncompatibleType(diag::Diagnostics& diags, const path::Path& path,
                         const ovtypes::Value& val, NativeType target, zestor::Error cause) {
  diags.Append(diag::WithPath(path, std::make_shared<const DiagIntoIncompatibleType>(
                                        val, std::move(target), std::move(cause))));
}

// Wraps the text in an Error and uses the overload above, so both forms compare equal when their
// messages match.
void AddIncompatibleType(diag::Diagnostics& diags, const path::Path& path,
                         const ovtypes::Value& val, NativeType target, const std::string& cause) {
  AddIncompatibleType(diags, path, val, std::move(target), zestor::Error::New(cause));
}

std::string UnhandledUnknownDetail(const path::Path& path, const std::string& target_type,
                                   const std::string& suggested_type) {
  return std::string(kBuildPrefix) + kUnhandledUnknownSentence + "Path: " + path.String() +
         "\nTarget Type: " + target_type + "\nSuggested Type: " + suggested_type;
}

// Also suggests a pointer, which can stand for null: a target_type of "string" gives "*string".
std::string UnhandledNullDetail(const path::Path& path, const std::string& target_type,
                                const std::string& suggested_type) {
  return std::string(kBuildPrefix) + kUnhandledNullSentence + "Path: " + path.String() +
         "\nTarget Type: " + target_type + "\nSuggested `types` Type: " + suggested_type +
         "\nSuggested Pointer Type: *" + target_type;
}

std::string DynamicTypeDetail(const path::Path& path, const std::string& target_type,
                              const std::string& suggested_type) {
  return std::string(kBuildPrefix) + kDynamicSentence + "Path: " + path.String() +
         "\nTarget Type: " + target_type + "\nSuggested `types` Type: " + suggested_type;
}

// Goes through the value that the type hands out, because the type's own name would be that of the
// type class.
std::string SuggestedValueClass(const zestor::Context& ctx, const attr::AnyType& typ) {
  if (!typ) return "<absent>";
  const attr::AnyValue value = typ->ValueType(ctx);
  return value ? value->TypeName() : std::string("<absent>");
}

diag::Diagnostics ValidateBuiltValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                     const attr::AnyValue& value, const ovtypes::Value& wire,
                                     const path::Path& path) {
  // The value's own hook wins: the type's Validate is not run after it, even when it reports
  // nothing.
  if (const auto* self = value.As<xattr::ValidateableAttribute>()) {
    xattr::ValidateAttributeResponse response;
    self->ValidateAttribute(ctx, xattr::ValidateAttributeRequest{path}, &response);
    return response.Diagnostics;
  }
  // This hook is given the wire value, not the built one.
  if (const auto* validating = typ.As<xattr::TypeWithValidate>()) {
    return validating->Validate(ctx, wire, path);
  }
  return {};
}

std::string TypeClassName(const attr::AnyType& typ) {
  return typ ? typ->TypeName() : std::string("<absent>");
}

}  // namespace reflect
