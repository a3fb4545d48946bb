/*
 * Converts framework diagnostics to protocol ones in a single ordered pass. Each entry is first
 * converted without a path, and then gets a wire path if its class carries one. Errors from
 * converting that path are placed in the list just before the diagnostic that caused them, so the
 * output can be longer than the input.
 */
#include "framework/internal/toproto6/diagnostics.h"

#include <memory>

#include "framework/diag/diagnostic.h"
#include "framework/internal/reflect/attribute_path.h"

namespace toproto6 {
namespace {

// Errors and warnings map one to one. Any other value becomes kInvalid, so a diagnostic is never
// dropped for its severity.
ovprotov6::DiagnosticSeverity Severity(diag::Severity severity) {
  switch (severity) {
    case diag::Severity::kError:
      return ovprotov6::DiagnosticSeverity::kError;
    case diag::Severity::kWarning:
      return ovprotov6::DiagnosticSeverity::kWarning;
    default:
      return ovprotov6::DiagnosticSeverity::kInvalid;
  }
}

ovprotov6::Diagnostic WithoutPath(const diag::Diagnostic& diagnostic) {
  return ovprotov6::Diagnostic{
      .Severity = Severity(diagnostic.Severity()),
      .Summary = diagnostic.Summary(),
      .Detail = diagnostic.Detail(),
      .Attribute = std::nullopt,
  };
}

}  // namespace

ovprotov6::Diagnostics Diagnostics(const zestor::Context& ctx,
                                   const diag::Diagnostics& diagnostics) {
  ovprotov6::Diagnostics out;
  // Only a starting size: null entries make the output shorter and path errors make it longer.
  out.reserve(diagnostics.size());
  for (const diag::DiagnosticPtr& diagnostic : diagnostics) {
    if (diagnostic == nullptr) continue;
    ovprotov6::Diagnostic converted = WithoutPath(*diagnostic);
    // The path is an optional capability found by the cast; a diagnostic without it keeps an
    // absent attribute.
    if (const auto* with_path = dynamic_cast<const diag::DiagnosticWithPath*>(diagnostic.get())) {
      reflect::ConvertedPath path = reflect::AttributePath(ctx, with_path->Path());
      if (path.diagnostics.HasError()) {
        // The path conversion's own diagnostics carry no path, so they are
        // converted without one; this keeps the conversion from recursing.
        for (const diag::DiagnosticPtr& path_diagnostic : path.diagnostics) {
          if (path_diagnostic != nullptr) out.emplace_back(WithoutPath(*path_diagnostic));
        }
      }
      // Also runs after a failed path conversion, so the diagnostic itself is still reported after
      // the path's errors.
      converted.Attribute = std::move(path.path);
    }
    out.emplace_back(std::move(converted));
  }
  return out;
}

}  // namespace toproto6
