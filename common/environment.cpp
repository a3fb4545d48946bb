#include "common/environment.h"

#include <cstdlib>

namespace zestor {
namespace {

class ProcessEnvironmentImpl final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override {
    std::string key(name);
    const char* value = std::getenv(key.c_str());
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
