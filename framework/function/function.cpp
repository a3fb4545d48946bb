/*
 * Supplies the default type name of a function object: the readable name of its dynamic class.
 */
#include "framework/function/function.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace function {

std::string Function::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so std::free has to release it. If demangling
  // fails, the mangled name is returned instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled != nullptr ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace function
