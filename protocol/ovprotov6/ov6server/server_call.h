// Server::Call: the steps every handler shares, from the request context to
// "Served request". Private to the server's sources.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "common/call_scope.h"
#include "common/cancel_set.h"
#include "common/context.h"
#include "protocol/ovprotov6/dynamic_value.h"
#include "protocol/ovprotov6/ov6server/server.h"

namespace ov6server {

class Server::Call {
 public:
  // Builds the request context (logging; a stop cancels it unless
  // `stoppable` is false) and logs "Received request".
  Call(const Server& server, const grpc::ServerContext* grpc_context, std::string_view rpc,
       TypeField type_field, std::string_view type_name, bool stoppable = true);
  // Logs "Served request", then ends the call's contexts.
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  const zestor::Context& ctx() const { return scope_->ctx(); }

  // Protocol data files for the request's and the response's fields.
  void RequestData(std::string_view field,
                   const std::optional<ovprotov6::DynamicValue>& value) const;
  void RequestPrivateData(std::string_view field, std::string_view data) const;
  void ResponseData(std::string_view field, const std::optional<ovprotov6::DynamicValue>& value,
                    std::string_view message = "Response") const;
  void ResponsePrivateData(std::string_view field, std::string_view data,
                           std::string_view message = "Response") const;

  // Records the start time and logs "Sending request downstream"; the
  // returned context is the one to call downstream with.
  zestor::Context SendingDownstream();
  // Logs "Error from downstream" and gives the call's status for `error`.
  grpc::Status DownstreamError(const zestor::Error& error) const;

 private:
  const Server& server_;
  std::string_view rpc_;
  // Ends the context of the host's deadline, when there is one.
  zestor::CancelFunc deadline_cancel_;
  // The stop queue current when the call started; null when no stop ends
  // the call.
  std::shared_ptr<zestor::CancelSet> stop_queue_;
  // Set for the whole call.
  std::optional<zestor::CallScope> scope_;
};

// The gRPC layer always supplies the request; an absent one reads as the
// empty message.
template <typename Message>
const Message& Or(const Message* message) {
  return message != nullptr ? *message : Message::default_instance();
}

}  // namespace ov6server
