// Into: fills a native variable from a wire value and the framework type that
// describes it; IsGenericAttrValue: whether a target holds a framework value
// of any class, which callers fill with the value itself.
//
// A target is always passed by pointer. A null pointer is refused with the
// "target must be a pointer" error. The variable is written only when the
// conversion reports no error; otherwise it keeps its previous content.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "common/context.h"
#include "common/text.h"
#include "framework/attr/any_type.h"
#include "framework/diag/diagnostics.h"
#include "framework/internal/reflect/build_value.h"
#include "framework/internal/reflect/detail_prefixes.h"
#include "framework/internal/reflect/framework_value_traits.h"
#include "framework/internal/reflect/native_type_name.h"
#include "framework/internal/reflect/options.h"
#include "framework/path/path.h"
#include "protocol/ovtypes/value.h"

namespace reflect {

// The detail of a refused target: the Into prefix, then "Path: %s\nError: %s".
std::string IntoTargetDetail(const path::Path& path, const std::string& cause);

// A value the caller gives up (an rvalue) is moved from where it can be.
template <typename T, typename V>
requires std::same_as<std::remove_cvref_t<V>, ovtypes::Value> diag::Diagnostics Into(
    const zestor::Context& ctx, const attr::AnyType& typ, V&& val, T* target, const Options& opts,
    const path::Path& path) {
  diag::Diagnostics diags;
  if (target == nullptr) {
    diags.AddAttributeError(
        path, kValueConversionErrorSummary,
        IntoTargetDetail(path, "target must be a pointer, got " + NativeTypeName<T*>() +
                                   ", which is a null pointer"));
    return diags;
  }
  Converted<T> built = BuildValue<T>(ctx, typ, std::forward<V>(val), opts, path);
  if (!built.diagnostics.HasError()) *target = std::move(built.value);
  return built.diagnostics;
}

template <typename T>
bool IsGenericAttrValue(const zestor::Context& /*ctx*/, T* /*target*/) {
  return kIsGenericAttrValueHolder<std::remove_cv_t<T>>;
}

}  // namespace reflect
