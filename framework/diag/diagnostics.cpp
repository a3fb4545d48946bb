/*
 * Builds and queries the ordered diagnostic list. The Add helpers and the collection overloads all
 * funnel into the single-pointer Append, which is where absent and duplicate entries are refused.
 * The constructor and the severity filters write to the list directly, so duplicates survive
 * there. None of these paths stores a null pointer, which lets the queries dereference members
 * unchecked.
 */
#include "framework/diag/diagnostics.h"

#include "framework/diag/error_diagnostic.h"
#include "framework/diag/warning_diagnostic.h"
#include "framework/diag/with_path.h"

namespace diag {

Diagnostics::Diagnostics(std::vector<DiagnosticPtr> diagnostics) {
  diagnostics_.reserve(diagnostics.size());
  for (DiagnosticPtr& diagnostic : diagnostics) {
    if (diagnostic) diagnostics_.push_back(std::move(diagnostic));
  }
}

void Diagnostics::Append(DiagnosticPtr diagnostic) {
  // The null test must come first because Contains takes a reference. The members already held are
  // the ones asked, so an asymmetric Equal is decided by the earlier entry.
  if (!diagnostic || Contains(*diagnostic)) return;
  diagnostics_.push_back(std::move(diagnostic));
}

void Diagnostics::Append(const Diagnostics& diagnostics) {
  // Copy first: appending a collection to itself must not read a growing list.
  const std::vector<DiagnosticPtr> incoming = diagnostics.diagnostics_;
  Append(incoming);
}

void Diagnostics::Append(const std::vector<DiagnosticPtr>& diagnostics) {
  // Goes one at a time, so an entry appended earlier in this loop can suppress a later one.
  for (const DiagnosticPtr& diagnostic : diagnostics) Append(diagnostic);
}

void Diagnostics::AddError(std::string summary, std::string detail) {
  Append(NewErrorDiagnostic(std::move(summary), std::move(detail)));
}

void Diagnostics::AddWarning(std::string summary, std::string detail) {
  Append(NewWarningDiagnostic(std::move(summary), std::move(detail)));
}

void Diagnostics::AddAttributeError(path::Path path, std::string summary, std::string detail) {
  Append(NewAttributeErrorDiagnostic(std::move(path), std::move(summary), std::move(detail)));
}

void Diagnostics::AddAttributeWarning(path::Path path, std::string summary, std::string detail) {
  Append(NewAttributeWarningDiagnostic(std::move(path), std::move(summary), std::move(detail)));
}

bool Diagnostics::Contains(const Diagnostic& diagnostic) const {
  for (const DiagnosticPtr& member : diagnostics_) {
    if (member->Equal(diagnostic)) return true;
  }
  return false;
}

bool Diagnostics::Equal(const Diagnostics& other) const {
  // Equal sizes keep the index below valid for both lists.
  if (diagnostics_.size() != other.diagnostics_.size()) return false;
  for (size_t i = 0; i < diagnostics_.size(); ++i) {
    if (!diagnostics_[i]->Equal(*other.diagnostics_[i])) return false;
  }
  return true;
}

bool Diagnostics::HasError() const { return ErrorsCount() > 0; }

Diagnostics Diagnostics::Errors() const {
  Diagnostics out;
  for (const DiagnosticPtr& member : diagnostics_) {
    if (member->Severity() == Severity::kError) out.diagnostics_.push_back(member);
  }
  return out;
}

Diagnostics Diagnostics::Warnings() const {
  Diagnostics out;
  for (const DiagnosticPtr& member : diagnostics_) {
    if (member->Severity() == Severity::kWarning) out.diagnostics_.push_back(member);
  }
  return out;
}

// Builds the filtered list just to measure it. A member of severity kInvalid is in neither count,
// so the two counts may sum to less than size().
size_t Diagnostics::ErrorsCount() const { return Errors().size(); }
size_t Diagnostics::WarningsCount() const { return Warnings().size(); }

}  // namespace diag
