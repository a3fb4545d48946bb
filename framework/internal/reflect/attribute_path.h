// Conversion of framework attribute paths into wire attribute paths, used
// when diagnostics travel to the host. Steps map one to one: attribute name
// to AttributeName, list or tuple index to ElementKeyInt, map key to
// ElementKeyString, set value to ElementKeyValue of the value's wire value.
#pragma once

#include <optional>
#include <vector>

#include "common/context.h"
#include "common/result.h"
#include "framework/diag/diagnostics.h"
#include "framework/path/path.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/attribute_path_step.h"

namespace reflect {

struct ConvertedPath {
  // Absent when a step could not be converted.
  std::optional<ovtypes::AttributePath> path;
  diag::Diagnostics diagnostics;
};

struct ConvertedPaths {
  // Absent for an absent list; otherwise the paths converted before the
  // first failure (all of them when none failed).
  std::optional<std::vector<ovtypes::AttributePath>> paths;
  diag::Diagnostics diagnostics;
};

// A failing step gives one "Unable to Convert Attribute Path" error.
ConvertedPath AttributePath(const zestor::Context& ctx, const path::Path& path);

zestor::Result<ovtypes::AttributePathStep> AttributePathStep(const zestor::Context& ctx,
                                                             const path::PathStep& step);

// Converts each path in order and stops at the first one that fails.
ConvertedPaths AttributePaths(const zestor::Context& ctx,
                              const std::optional<std::vector<path::Path>>& paths);

}  // namespace reflect
