// Errors as the call's gRPC status.
#pragma once

#include <grpcpp/support/status.h>

#include "common/error.h"

namespace ov6server {

// OK for the empty error; CANCELLED or DEADLINE_EXCEEDED when the error is
// (or wraps) a context's cancellation or deadline; UNKNOWN otherwise. The
// message is the error's text, repaired to valid UTF-8.
grpc::Status StatusFromError(const zestor::Error& error);

}  // namespace ov6server
