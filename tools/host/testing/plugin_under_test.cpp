#include "tools/host/testing/plugin_under_test.h"

#include <cstdio>
#include <cstdlib>

namespace zestor::host {

std::optional<std::string> PluginOverride() {
  const char* value = std::getenv(kTestPluginVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  if (*value != '/') {
    std::fprintf(stderr, "%s must be an absolute path, not \"%s\"\n", kTestPluginVariable, value);
    std::exit(2);
  }
  return std::string(value);
}

std::string PluginUnderTest() {
  // Set by the build: the orvane-provider-zestor of this build tree.
  return PluginOverride().value_or(ZESTOR_PROVIDER_EXECUTABLE);
}

}  // namespace zestor::host
