// The plug-in executable that the executable tests start: the one named by
// ZESTOR_TEST_PLUGIN when that is set (an absolute path: a release build, or
// a wrapper that runs one under an emulator), else the one this build made.
// Only orvane-provider-zestor is replaced this way; the probe plug-ins built
// for single tests are always the built ones.
#pragma once

#include <optional>
#include <string>

namespace zestor::host {

inline constexpr char kTestPluginVariable[] = "ZESTOR_TEST_PLUGIN";

// ZESTOR_TEST_PLUGIN when set and not empty. A relative path is a mistake of
// the caller's (the tests run in directories of ctest's choosing), so it
// ends the process with a message instead of starting something else.
std::optional<std::string> PluginOverride();

// PluginOverride(), else the built executable.
std::string PluginUnderTest();

}  // namespace zestor::host
