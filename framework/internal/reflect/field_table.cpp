/*
 * Checks attribute names with plain character comparisons.
 */
#include "framework/internal/reflect/field_table.h"

namespace reflect {

bool IsValidAttributeName(std::string_view name) {
  // The first character has a stricter rule: "_a" and "1a" fail here, though the loop would accept
  // them.
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace reflect
