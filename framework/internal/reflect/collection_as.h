// Conversion of framework collection and object values into native targets:
// ElementsAs of ListValue, SetValue and MapValue and As of ObjectValue,
// offered here as free functions because they sit on top of Into. Each
// converts the value to its wire value and hands it to Into with the value's
// own type and the empty path.
#pragma once

#include <string>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/internal/reflect/detail_prefixes.h"
#include "framework/internal/reflect/into.h"
#include "framework/internal/reflect/options.h"
#include "framework/path/path.h"
#include "framework/types/basetypes/list_value.h"
#include "framework/types/basetypes/map_value.h"
#include "framework/types/basetypes/object_value.h"
#include "framework/types/basetypes/set_value.h"

namespace reflect {

struct ObjectAsOptions {
  // A null value that no hook handles becomes the target's empty value.
  bool UnhandledNullAsEmpty = false;
  // An unknown value that no hook handles becomes the target's empty value.
  bool UnhandledUnknownAsEmpty = false;
};

namespace collection_as_internal {

template <typename V, typename T>
diag::Diagnostics ValueInto(const zestor::Context& ctx, const V& value, T* target,
                            const Options& opts, const char* summary, const char* detail_prefix,
                            const char* error_prefix) {
  diag::Diagnostics diags;
  zestor::Result<ovtypes::Value> wire = value.ToOrvaneValue(ctx);
  if (!wire.ok()) {
    diags.AddError(summary, std::string(detail_prefix) + error_prefix + wire.error().Message());
    return diags;
  }
  diags.Append(Into(ctx, value.Type(ctx), *wire, target, opts, path::Path()));
  return diags;
}

}  // namespace collection_as_internal

// The list's elements into `target` (a std::vector of some kind, usually).
// `allow_unhandled` turns unhandled null and unknown values into empty ones.
template <typename T>
diag::Diagnostics ElementsAs(const zestor::Context& ctx, const basetypes::ListValue& value,
                             T* target, bool allow_unhandled) {
  return collection_as_internal::ValueInto(ctx, value, target,
                                           Options{allow_unhandled, allow_unhandled},
                                           kListElementsSummary, kListElementsDetailPrefix, "");
}

template <typename T>
diag::Diagnostics ElementsAs(const zestor::Context& ctx, const basetypes::SetValue& value,
                             T* target, bool allow_unhandled) {
  return collection_as_internal::ValueInto(ctx, value, target,
                                           Options{allow_unhandled, allow_unhandled},
                                           kSetElementsSummary, kSetElementsDetailPrefix, "");
}

template <typename T>
diag::Diagnostics ElementsAs(const zestor::Context& ctx, const basetypes::MapValue& value,
                             T* target, bool allow_unhandled) {
  return collection_as_internal::ValueInto(
      ctx, value, target, Options{allow_unhandled, allow_unhandled}, kMapSummary, kMapDetailPrefix,
      "error getting Orvane value for map: ");
}

// The object's attributes into `target` (a record with a field table,
// usually).
template <typename T>
diag::Diagnostics As(const zestor::Context& ctx, const basetypes::ObjectValue& value, T* target,
                     ObjectAsOptions opts) {
  return collection_as_internal::ValueInto(
      ctx, value, target, Options{opts.UnhandledNullAsEmpty, opts.UnhandledUnknownAsEmpty},
      kObjectSummary, kObjectDetailPrefix, "");
}

}  // namespace reflect
