// The texts that say how a record's attribute names differ from an object's.
#pragma once

#include <string>
#include <vector>

namespace reflect {

// One name alone, two joined by " and ", three or more joined by ", " with
// "and " before the last ("a, b, and c").
std::string JoinNames(const std::vector<std::string>& names);

// Empty when both name lists hold the same names. Otherwise
// "Struct defines fields not found in object: %s." for names only in the
// record, "Object defines fields not found in struct: %s." for names only in
// the object, or both joined by a blank. Names are listed in ascending order.
std::string FieldMismatch(const std::vector<std::string>& struct_names,
                          const std::vector<std::string>& object_names);

}  // namespace reflect
