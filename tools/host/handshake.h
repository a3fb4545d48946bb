// Handshake: the one line a plug-in prints on standard output when it starts
// serving, "core|app|network|address|protocol|cert[|true]", and its parts.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace zestor::host {

struct Handshake {
  int core_protocol_version = 0;
  int app_protocol_version = 0;
  std::string network;   // "unix"
  std::string address;   // the socket path
  std::string protocol;  // "grpc"
  // The plug-in's server certificate, base64 of its DER bytes without
  // padding; empty when the plug-in serves without TLS.
  std::string server_cert_base64;
  // Whether a seventh field ("true": stream multiplexing) was present.
  bool multiplex = false;
};

// Parses one handshake line; a trailing line end is allowed.
zestor::Result<Handshake> ParseHandshake(std::string_view line);

}  // namespace zestor::host
