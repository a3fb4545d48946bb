/*
 * Compares two name lists as sets and words the differences in each direction as sentences, using
 * JoinNames for the lists.
 */
#include "framework/internal/reflect/field_mismatch.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace reflect {

std::string JoinNames(const std::vector<std::string>& names) {
  if (names.size() == 1) return names[0];
  // Two names need their own case, as the loop below would give "a, and b". An empty list passes
  // through the loop and gives "".
  if (names.size() == 2) return names[0] + " and " + names[1];
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    if (i + 1 == names.size()) out += "and ";
    out += names[i];
  }
  return out;
}

std::string FieldMismatch(const std::vector<std::string>& struct_names,
                          const std::vector<std::string>& object_names) {
  // Sets drop duplicates and supply the sorted order that set_difference requires. Struct names
  // {b, a} and object names {c, a} leave b for the first sentence and c for the second.
  const std::set<std::string> in_struct(struct_names.begin(), struct_names.end());
  const std::set<std::string> in_object(object_names.begin(), object_names.end());
  std::vector<std::string> only_struct;
  std::vector<std::string> only_object;
  std::set_difference(in_struct.begin(), in_struct.end(), in_object.begin(), in_object.end(),
                      std::back_inserter(only_struct));
  std::set_difference(in_object.begin(), in_object.end(), in_struct.begin(), in_struct.end(),
                      std::back_inserter(only_object));
  std::string out;
  if (!only_struct.empty()) {
    out = "Struct defines fields not found in object: " + JoinNames(only_struct) + ".";
  }
  if (!only_object.empty()) {
    if (!out.empty()) out += " ";
    out += "Object defines fields not found in struct: " + JoinNames(only_object) + ".";
  }
  return out;
}

}  // namespace reflect
