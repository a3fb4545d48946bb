// MixedCalls: a table of CallFunction requests over many check functions,
// each with the one response the plug-in must give for it, so that a load
// test can check every answer it gets and not just count them.
#pragma once

#include <grpcpp/grpcpp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"

namespace zestor::load {

struct ExpectedResponse {
  // The result's MessagePack; nullopt when the response holds no result.
  std::optional<std::string> result;
  // The function error's text; nullopt when there is none. When
  // `error_is_prefix` is set, the text only has to begin with it.
  std::optional<std::string> error;
  bool error_is_prefix = false;
  std::optional<int64_t> error_argument;
};

struct MixedCall {
  std::string label;
  ovplugin6::CallFunction_Request request;
  ExpectedResponse expected;
};

// Successes and function errors over most of the catalogue, with arguments
// in MessagePack and in JSON.
const std::vector<MixedCall>& MixedCalls();

// Empty when `status` is OK and `response` is exactly the expected one;
// otherwise what differs.
std::string Mismatch(const MixedCall& call, const grpc::Status& status,
                     const ovplugin6::CallFunction_Response& response);

// Runs `call` on `provider` with a deadline of `timeout`; empty when the
// answer is right, else what was wrong.
std::string CallAndCheck(ovplugin6::Provider::Stub& provider, const MixedCall& call,
                         std::chrono::milliseconds timeout);

}  // namespace zestor::load
