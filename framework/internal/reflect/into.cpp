/*
 * Builds the message text that Into reports when its target pointer is null.
 */
#include "framework/internal/reflect/into.h"

namespace reflect {

std::string IntoTargetDetail(const path::Path& path, const std::string& cause) {
  return std::string(kIntoTargetPrefix) + "Path: " + path.String() + "\nError: " + cause;
}

}  // namespace reflect
