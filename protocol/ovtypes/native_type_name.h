// The names by which messages designate native C++ kinds (the %T of payload
// and target kinds). One table for the whole module:
//   std::string                      "std::string"
//   std::optional<std::string>       "std::optional<std::string>"
//   ovtypes::Number                  "ovtypes.Number"
//   std::optional<ovtypes::Number>   "std::optional<ovtypes.Number>"
//   int8_t ... int64_t, long long    "int8_t" ... "int64_t", "long long"
//   uint8_t ... uint64_t, unsigned long long   likewise
//   double, bool                     "double", "bool"
//   std::optional<X> of those        "std::optional<X>"
//   std::vector<ovtypes::Value>      "std::vector<ovtypes.Value>"
//   std::map<std::string, ovtypes::Value>   "std::map<std::string, ovtypes.Value>"
//   std::nullptr_t                   "std::nullptr_t"
//   ovtypes::ValueCreator            "ovtypes.ValueCreator"
// A pointer adds "*" ("std::string*"). Any other kind prints its demangled
// C++ name, with "ovtypes::" written as "ovtypes." and std::string shortened.
#pragma once

#include <string>
#include <typeinfo>

namespace ovtypes {

std::string NativeTypeName(const std::type_info& type);

}  // namespace ovtypes
