/*
 * Turns a runtime type into the name that messages print for it. The lookup goes first to a table
 * built once, on the first call, and shared by later ones. A type that the table lacks gets its
 * demangled C++ name, with the string type and the namespace rewritten to match the table's style.
 */
#include "protocol/ovtypes/native_type_name.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/value.h"
#include "protocol/ovtypes/value_creator.h"

namespace ovtypes {
namespace {

using NameTable = std::map<std::type_index, std::string>;

template <typename T>
void AddKind(NameTable& table, const std::string& name) {
  // emplace keeps an existing entry, so if two spellings name one type on a platform, the name
  // added first stays.
  table.emplace(typeid(T), name);
  table.emplace(typeid(T*), name + "*");
}

// A kind, its optional form, and a pointer to each.
template <typename T>
void AddNullableKind(NameTable& table, const std::string& name) {
  AddKind<T>(table, name);
  AddKind<std::optional<T>>(table, "std::optional<" + name + ">");
}

const NameTable& Names() {
  static const NameTable table = [] {
    NameTable t;
    AddNullableKind<std::string>(t, "std::string");
    AddNullableKind<Number>(t, "ovtypes.Number");
    AddNullableKind<int8_t>(t, "int8_t");
    AddNullableKind<int16_t>(t, "int16_t");
    AddNullableKind<int32_t>(t, "int32_t");
    AddNullableKind<int64_t>(t, "int64_t");
    // Where int64_t is long, long long is a distinct type with its own type_index and needs its
    // own entry.
    AddNullableKind<long long>(t, "long long");
    AddNullableKind<uint8_t>(t, "uint8_t");
    AddNullableKind<uint16_t>(t, "uint16_t");
    AddNullableKind<uint32_t>(t, "uint32_t");
    AddNullableKind<uint64_t>(t, "uint64_t");
    AddNullableKind<unsigned long long>(t, "unsigned long long");
    AddNullableKind<double>(t, "double");
    AddNullableKind<float>(t, "float");
    AddNullableKind<bool>(t, "bool");
    AddNullableKind<std::vector<Value>>(t, "std::vector<ovtypes.Value>");
    AddNullableKind<std::map<std::string, Value>>(t, "std::map<std::string, ovtypes.Value>");
    AddKind<std::nullptr_t>(t, "std::nullptr_t");
    AddKind<ValueCreator>(t, "ovtypes.ValueCreator");
    AddKind<Value>(t, "ovtypes.Value");
    AddKind<Type>(t, "ovtypes.Type");
    return t;
  }();
  return table;
}

// Resumes the search behind each inserted text, so a replacement is not scanned again. The text
// searched for must not be empty, or the loop would never end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

std::string Demangled(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter. On failure the
  // mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string text = status == 0 && name ? name.get() : type.name();
  ReplaceAll(text,
             "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
             "std::string");
  ReplaceAll(text, "ovtypes::", "ovtypes.");
  return text;
}

}  // namespace

std::string NativeTypeName(const std::type_info& type) {
  const auto& names = Names();
  const auto it = names.find(std::type_index(type));
  if (it != names.end()) return it->second;
  return Demangled(type);
}

}  // namespace ovtypes
