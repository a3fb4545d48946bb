// Building blocks shared by the conversions in both directions: the
// "Value Conversion Error" diagnostics and their detail texts, and the
// validation hooks run on every value a framework type builds.
#pragma once

#include <string>

#include "common/context.h"
#include "common/error.h"
#include "framework/attr/any_type.h"
#include "framework/attr/any_value.h"
#include "framework/diag/diagnostics.h"
#include "framework/internal/reflect/native_type.h"
#include "framework/path/path.h"
#include "protocol/ovtypes/value.h"

namespace reflect {

// An error at `path`: summary "Value Conversion Error", detail `prefix` and
// `cause`.
void AddConversionError(diag::Diagnostics& diags, const path::Path& path, const char* prefix,
                        const std::string& cause);

// DiagIntoIncompatibleType wrapped with `path`.
void AddIncompatibleType(diag::Diagnostics& diags, const path::Path& path,
                         const ovtypes::Value& val, NativeType target, zestor::Error cause);
void AddIncompatibleType(diag::Diagnostics& diags, const path::Path& path,
                         const ovtypes::Value& val, NativeType target, const std::string& cause);

// The details of the unhandled unknown, unhandled null and dynamic-type
// refusals (the build prefix included).
std::string UnhandledUnknownDetail(const path::Path& path, const std::string& target_type,
                                   const std::string& suggested_type);
std::string UnhandledNullDetail(const path::Path& path, const std::string& target_type,
                                const std::string& suggested_type);
std::string DynamicTypeDetail(const path::Path& path, const std::string& target_type,
                              const std::string& suggested_type);

// The class name of the framework type's values ("basetypes.StringValue").
std::string SuggestedValueClass(const zestor::Context& ctx, const attr::AnyType& typ);

// The validation hooks for `value`, which `typ` built from `wire`: the value's
// own ValidateAttribute when it offers one, else the type's Validate when it
// offers one, else nothing.
diag::Diagnostics ValidateBuiltValue(const zestor::Context& ctx, const attr::AnyType& typ,
                                     const attr::AnyValue& value, const ovtypes::Value& wire,
                                     const path::Path& path);

// The type name of a framework type as %T prints it; "<absent>" when absent.
std::string TypeClassName(const attr::AnyType& typ);

}  // namespace reflect
