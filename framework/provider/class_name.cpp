/*
 * Turns a type's runtime name into readable form, falling back to the raw name when demangling
 * fails.
 */
#include "framework/provider/class_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace provider {

std::string ClassName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns malloc'd memory, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled != nullptr ? std::string(demangled.get())
                                             : std::string(type.name());
}

}  // namespace provider
