// GRPCLogRoute: sends the gRPC library's own log messages (for example a
// refused TLS handshake) through a structured logger instead of letting
// the library write plain lines into the standard error stream, where they
// would sit between the JSON records that the host reads.
#pragma once

#include <memory>

#include "logging/logger.h"

namespace zestor::plugin {

// While it lives, gRPC's messages become records of `logger` with the
// message "grpc library message" and the fields "grpc_message", "grpc_file"
// and "grpc_line". Afterwards they are written as plain lines on
// descriptor 2 again. One route at a time; a newer one replaces an older.
class GRPCLogRoute {
 public:
  explicit GRPCLogRoute(std::shared_ptr<logging::Logger> logger);
  ~GRPCLogRoute();
  GRPCLogRoute(const GRPCLogRoute&) = delete;
  GRPCLogRoute& operator=(const GRPCLogRoute&) = delete;

 private:
  std::shared_ptr<logging::Logger> logger_;
};

}  // namespace zestor::plugin
