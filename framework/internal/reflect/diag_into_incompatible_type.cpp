/*
 * Builds the message for a failed read of a wire value and decides when two such failures count as
 * the same.
 */
#include "framework/internal/reflect/diag_into_incompatible_type.h"

#include "framework/internal/reflect/detail_prefixes.h"

namespace reflect {

std::string DiagIntoIncompatibleType::Detail() const {
  return "An unexpected error was encountered trying to convert ovtypes.Value into " +
         TargetType.name +
         ". This is always an error in the provider. Please report the following to the provider "
         "developer:\n\n" +
         Err.Message();
}

bool DiagIntoIncompatibleType::Equal(const diag::Diagnostic& other) const {
  const auto* o = dynamic_cast<const DiagIntoIncompatibleType*>(&other);
  // The null check must come first, as a diagnostic of another class fails the cast. Causes
  // compare by message, so separately created errors can match.
  return o != nullptr && Val.Equal(o->Val) && TargetType == o->TargetType &&
         Err.Message() == o->Err.Message();
}

std::string DiagIntoIncompatibleType::Summary() const { return kValueConversionErrorSummary; }

}  // namespace reflect
