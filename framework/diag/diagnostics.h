// Diagnostics: an ordered collection of diagnostics. Append skips absent
// diagnostics and those equal (by a member's Equal) to one already held; the
// order never changes and nothing is removed. A plain value: copying copies
// the list of shared diagnostics.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/diag/diagnostic.h"
#include "framework/path/path.h"

namespace diag {

class Diagnostics {
 public:
  using const_iterator = std::vector<DiagnosticPtr>::const_iterator;

  Diagnostics() = default;
  // A collection holding `diagnostics` exactly as given, duplicates included
  // (absent ones are dropped). For producers whose result lists every finding
  // even when two read the same.
  explicit Diagnostics(std::vector<DiagnosticPtr> diagnostics);

  // Adds each diagnostic in order, skipping absent ones and those some
  // member already answers Equal to (earlier ones of the same call included).
  void Append(DiagnosticPtr diagnostic);
  void Append(const Diagnostics& diagnostics);
  void Append(const std::vector<DiagnosticPtr>& diagnostics);
  // Append of a copy of a concrete diagnostic (ErrorDiagnostic, ...).
  template <typename T>
  requires std::derived_from<std::remove_cvref_t<T>, Diagnostic>
  void Append(T&& diagnostic) {
    Append(
        DiagnosticPtr(std::make_shared<const std::remove_cvref_t<T>>(std::forward<T>(diagnostic))));
  }

  void AddError(std::string summary, std::string detail);
  void AddWarning(std::string summary, std::string detail);
  void AddAttributeError(path::Path path, std::string summary, std::string detail);
  void AddAttributeWarning(path::Path path, std::string summary, std::string detail);

  // Whether some member answers Equal with true.
  bool Contains(const Diagnostic& diagnostic) const;
  // Same length, and each member equal (asked of this collection's member)
  // to the other's member at the same place.
  bool Equal(const Diagnostics& other) const;
  bool HasError() const;
  // New collections of the error / warning members, in order.
  Diagnostics Errors() const;
  Diagnostics Warnings() const;
  size_t ErrorsCount() const;
  size_t WarningsCount() const;

  size_t size() const { return diagnostics_.size(); }
  bool empty() const { return diagnostics_.empty(); }
  const DiagnosticPtr& operator[](size_t index) const { return diagnostics_[index]; }
  const_iterator begin() const { return diagnostics_.begin(); }
  const_iterator end() const { return diagnostics_.end(); }
  const std::vector<DiagnosticPtr>& list() const { return diagnostics_; }

 private:
  std::vector<DiagnosticPtr> diagnostics_;
};

}  // namespace diag
