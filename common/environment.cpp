#include "common/environment.h"

#include <cstdlib>
#include <cstring>

namespace zestor {
namespace {

class ProcessEnvironmentImpl final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override {
    // getenv wants a terminated name; the names read per request are short,
    // so they are terminated on the stack.
    char buffer[64];
    std::string long_name;
    const char* key = buffer;
    if (name.size() < sizeof buffer) {
      std::memcpy(buffer, name.data(), name.size());
      buffer[name.size()] = '\0';
    } else {
      long_name.assign(name);
      key = long_name.c_str();
    }
    const char* value = std::getenv(key);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

const Environment& ProcessEnvironment() {
  static const ProcessEnvironmentImpl* const environment = new ProcessEnvironmentImpl();
  return *environment;
}

std::optional<std::string> MapEnvironment::Get(std::string_view name) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return std::nullopt;
  return it->second;
}

}  // namespace zestor
