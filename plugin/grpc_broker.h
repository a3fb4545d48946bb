// GRPCBroker: routes the host's broker messages to pending connection
// streams by service id. This system never opens broker connections itself,
// so the broker only accepts and sorts what the host sends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "plugin/grpc_broker_server.h"
#include "plugin/tls_config.h"
#include "plugin/unix_listener.h"

namespace zestor::plugin {

class GRPCBroker {
 public:
  // How long a pending client stream waits to be taken before it is dropped.
  static constexpr std::chrono::seconds kClientStreamTimeout{5};
  // At most this many pending streams of each side are kept; messages for
  // further service ids are dropped, so a flood cannot exhaust memory.
  static constexpr size_t kMaxPendingStreams = 4096;

  // `client_stream_timeout` is kClientStreamTimeout outside tests.
  GRPCBroker(std::shared_ptr<GRPCBrokerServer> streamer, std::shared_ptr<TLSConfig> tls,
             UnixSocketConfig unix_socket_config,
             std::chrono::steady_clock::duration client_stream_timeout = kClientStreamTimeout);
  // Closes the broker and waits for its tasks.
  ~GRPCBroker();
  GRPCBroker(const GRPCBroker&) = delete;
  GRPCBroker& operator=(const GRPCBroker&) = delete;

  // The run loop: sorts incoming messages until the stream server closes.
  void Run();
  // Closes the stream server, then the broker. Idempotent.
  void Close();
  // A new service id.
  uint32_t NextId();

  // The ConnInfo waiting in the pending server (knock) or client stream of
  // `id`, taken; nullopt when none waits.
  std::optional<::plugin::ConnInfo> TakeServerStream(uint32_t id);
  std::optional<::plugin::ConnInfo> TakeClientStream(uint32_t id);
  // Whether a pending client stream of `id` exists.
  bool HasClientStream(uint32_t id);

  const UnixSocketConfig& unix_socket_config() const { return unix_socket_config_; }

 private:
  // A stream waiting for its consumer: room for one ConnInfo.
  struct Pending {
    std::optional<::plugin::ConnInfo> ch;
    bool done = false;
  };
  struct Expiry {
    std::chrono::steady_clock::time_point when;
    uint32_t id;
    std::weak_ptr<Pending> pending;
  };

  void Route(::plugin::ConnInfo info);
  void ExpireLoop();
  std::optional<::plugin::ConnInfo> Take(std::map<uint32_t, std::shared_ptr<Pending>>& streams,
                                         uint32_t id);

  std::mutex id_mu_;
  uint32_t next_id_ = 0;
  std::shared_ptr<GRPCBrokerServer> streamer_;
  std::shared_ptr<TLSConfig> tls_;
  std::once_flag close_once_;
  UnixSocketConfig unix_socket_config_;
  std::chrono::steady_clock::duration client_stream_timeout_;

  std::mutex mu_;  // guards everything below
  std::condition_variable cv_;
  bool closed_ = false;  // the done signal
  std::map<uint32_t, std::shared_ptr<Pending>> client_streams_;
  std::map<uint32_t, std::shared_ptr<Pending>> server_streams_;
  std::deque<Expiry> expiries_;
  std::thread expire_task_;
};

}  // namespace zestor::plugin
