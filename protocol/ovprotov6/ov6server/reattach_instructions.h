// The managed-debug output: the reattach configuration of the running
// plug-in as JSON, and the text a user pastes into a POSIX shell so that a
// host attaches to the plug-in instead of starting one.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace ov6server {

// The environment variable through which the host learns of running plug-ins.
inline constexpr char kReattachProvidersVariable[] = "OV_REATTACH_PROVIDERS";

struct reattachConfigAddr {
  std::string Network;  // "unix"
  std::string String;   // the socket path
};

struct reattachConfig {
  std::string Protocol;  // "grpc"
  int ProtocolVersion = 0;
  int Pid = 0;
  bool Test = false;
  reattachConfigAddr Addr;
};

// {"<name>":{"Protocol":...,"ProtocolVersion":...,"Pid":...,"Test":...,
// "Addr":{"Network":...,"String":...}}}, compact, members in that order.
// Texts use standard JSON escaping with "<", ">" and "&" escaped too.
zestor::Result<std::string> ReattachString(std::string_view provider_name,
                                           const reattachConfig& config);

// The four lines: the "Provider started." sentence, an empty line, the
// shell assignment with every single quote of `reattach_json` written as
// '"'"', and an empty line.
std::string ReattachInstructions(std::string_view reattach_json);

}  // namespace ov6server
