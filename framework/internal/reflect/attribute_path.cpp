/*
 * Turns framework attribute paths into wire paths through a chain of three functions:
 * AttributePaths calls AttributePath for each path, and that calls AttributePathStep for each
 * step. A step that cannot be converted comes back as an error Result. AttributePath turns it into
 * one diagnostic that quotes the whole path, and AttributePaths then stops, keeping the paths
 * finished earlier. The set value step is the only kind with an error return, because it has to
 * convert a framework value.
 */
#include "framework/internal/reflect/attribute_path.h"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "framework/attr/value.h"
#include "framework/internal/reflect/detail_prefixes.h"

namespace reflect {

zestor::Result<ovtypes::AttributePathStep> AttributePathStep(const zestor::Context& ctx,
                                                             const path::PathStep& step) {
  return std::visit(
      [&](const auto& s) -> zestor::Result<ovtypes::AttributePathStep> {
        using S = std::decay_t<decltype(s)>;
        // The last branch names no type, so a kind added to the variant lands there and compiles
        // only if it has a suitable `value` member.
        if constexpr (std::is_same_v<S, path::PathStepAttributeName>) {
          return ovtypes::AttributePathStep(ovtypes::AttributeName(s.name));
        } else if constexpr (std::is_same_v<S, path::PathStepElementKeyInt>) {
          return ovtypes::AttributePathStep(ovtypes::ElementKeyInt(s.index));
        } else if constexpr (std::is_same_v<S, path::PathStepElementKeyString>) {
          return ovtypes::AttributePathStep(ovtypes::ElementKeyString(s.key));
        } else {
          // A default-constructed set value step holds no value; this test must come before the
          // dereferences below.
          if (!s.value) {
            return zestor::Error::New("unable to convert an absent attr.Value to ovtypes.Value");
          }
          zestor::Result<ovtypes::Value> wire = s.value->ToOrvaneValue(ctx);
          if (!wire.ok()) {
            return zestor::Error::Wrap("unable to convert attr.Value (" + s.value->String() +
                                           ") to ovtypes.Value: " + wire.error().Message(),
                                       wire.error());
          }
          return ovtypes::AttributePathStep(ovtypes::ElementKeyValue(std::move(*wire)));
        }
      },
      step.variant());
}

ConvertedPath AttributePath(const zestor::Context& ctx, const path::Path& path) {
  ConvertedPath out;
  std::vector<ovtypes::AttributePathStep> steps;
  steps.reserve(path.size());
  for (const path::PathStep& step : path.Steps()) {
    zestor::Result<ovtypes::AttributePathStep> converted = AttributePathStep(ctx, step);
    if (!converted.ok()) {
      out.diagnostics.AddError(kPathConversionSummary,
                               std::string(kPathConversionDetailPrefix) +
                                   "Attribute Path: " + path.String() + "\n" +
                                   "Original Error: " + converted.error().Message());
      // Leaves out.path absent and drops the steps converted so far, so a caller never sees a
      // truncated path.
      return out;
    }
    steps.push_back(std::move(*converted));
  }
  // Set even when there were no steps: the empty path converts to a present, empty wire path.
  out.path = ovtypes::AttributePath(std::move(steps));
  return out;
}

ConvertedPaths AttributePaths(const zestor::Context& ctx,
                              const std::optional<std::vector<path::Path>>& paths) {
  ConvertedPaths out;
  if (!paths) return out;
  // From here on the list is present, so an empty input gives an empty list rather than an absent
  // one.
  out.paths.emplace();
  for (const path::Path& path : *paths) {
    ConvertedPath converted = AttributePath(ctx, path);
    if (converted.diagnostics.HasError()) {
      out.diagnostics = std::move(converted.diagnostics);
      return out;
    }
    out.diagnostics.Append(converted.diagnostics);
    // The dereference relies on AttributePath setting `path` whenever it reports no error.
    out.paths->push_back(std::move(*converted.path));
  }
  return out;
}

}  // namespace reflect
