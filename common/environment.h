// Environment: read access to environment variables behind a small interface,
// so code that reads the environment can be tested without touching the
// process's real environment.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zestor {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value, or nullopt when it is not set (set but empty gives
  // an empty text).
  virtual std::optional<std::string> Get(std::string_view name) const = 0;
};

// The process's environment. The process must not change its environment
// while other threads read it.
const Environment& ProcessEnvironment();

// A fixed set of variables, for tests.
class MapEnvironment final : public Environment {
 public:
  MapEnvironment() = default;
  MapEnvironment(std::initializer_list<std::pair<const std::string, std::string>> variables)
      : variables_(variables) {}

  void Set(std::string name, std::string value) { variables_[std::move(name)] = std::move(value); }
  void Unset(std::string_view name) {
    auto it = variables_.find(name);
    if (it != variables_.end()) variables_.erase(it);
  }
  std::optional<std::string> Get(std::string_view name) const override;

 private:
  std::map<std::string, std::string, std::less<>> variables_;
};

}  // namespace zestor
