/*
 * Turns an error into the gRPC status a call returns: the empty error gives OK, cancellation is
 * tested before an expired deadline, and other errors become UNKNOWN with their text kept.
 */
#include "protocol/ovprotov6/ov6server/status.h"

#include "common/context.h"
#include "protocol/ovprotov6/ov6server/valid_utf8.h"

namespace ov6server {

grpc::Status StatusFromError(const zestor::Error& error) {
  if (!error) return grpc::Status::OK;
  std::string message = ValidUTF8(error.Message());
  if (error.Is(zestor::ContextCanceled())) {
    return grpc::Status(grpc::StatusCode::CANCELLED, message);
  }
  if (error.Is(zestor::ContextDeadlineExceeded())) {
    return grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, message);
  }
  return grpc::Status(grpc::StatusCode::UNKNOWN, message);
}

}  // namespace ov6server
