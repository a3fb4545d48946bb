/*
 * Sorts the connection messages arriving from the host into per-id slots, where callers pick them
 * up without waiting. Run receives and routes on its caller's thread, while a thread owned by the
 * broker expires client streams. Both maps, the expiry list and closed_ are shared under mu_.
 * Close ends both loops.
 */
#include "plugin/grpc_broker.h"

#include <utility>

namespace zestor::plugin {

GRPCBroker::GRPCBroker(std::shared_ptr<GRPCBrokerServer> streamer, std::shared_ptr<TLSConfig> tls,
                       UnixSocketConfig unix_socket_config,
                       std::chrono::steady_clock::duration client_stream_timeout)
    : streamer_(std::move(streamer)),
      tls_(std::move(tls)),
      unix_socket_config_(std::move(unix_socket_config)),
      client_stream_timeout_(client_stream_timeout) {
  // Started in the body, when all members the loop uses are constructed.
  expire_task_ = std::thread([this] { ExpireLoop(); });
}

GRPCBroker::~GRPCBroker() {
  // Must precede the join, as ExpireLoop returns only once closed_ is set. The thread inside Run
  // is not joined here.
  Close();
  expire_task_.join();
}

void GRPCBroker::Close() {
  std::call_once(close_once_, [this] {
    streamer_->Close();
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    cv_.notify_all();
  });
}

uint32_t GRPCBroker::NextId() {
  // A separate lock, so taking an id never waits for routing or expiry.
  std::lock_guard<std::mutex> lock(id_mu_);
  return ++next_id_;
}

void GRPCBroker::Run() {
  for (;;) {
    zestor::Result<::plugin::ConnInfo> info = streamer_->Recv();
    if (!info.ok()) return;
    Route(std::move(info).value());
  }
}

void GRPCBroker::Route(::plugin::ConnInfo info) {
  // A knock without an ack goes to the server side; an acknowledged knock, or a message with no
  // knock, goes to the client side.
  const bool server_side = info.has_knock() && info.knock().knock() && !info.knock().ack();
  std::lock_guard<std::mutex> lock(mu_);
  auto& streams = server_side ? server_streams_ : client_streams_;
  auto it = streams.find(info.service_id());
  if (it == streams.end()) {
    // The limit stops new ids only; an id already in the map still gets through.
    if (streams.size() >= kMaxPendingStreams) return;
    it = streams.emplace(info.service_id(), std::make_shared<Pending>()).first;
  }
  std::shared_ptr<Pending> pending = it->second;
  if (!server_side) {
    if (expiries_.size() >= kMaxPendingStreams) return;
    expiries_.push_back(
        {std::chrono::steady_clock::now() + client_stream_timeout_, info.service_id(), pending});
    cv_.notify_all();
  }
  // Never wait: when the stream already holds a message this one is dropped.
  if (!pending->ch.has_value()) pending->ch = std::move(info);
}

void GRPCBroker::ExpireLoop() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!closed_) {
    const auto now = std::chrono::steady_clock::now();
    // Each client message waits for its stream's done signal or its time-out,
    // then removes its id's client stream.
    for (auto it = expiries_.begin(); it != expiries_.end();) {
      std::shared_ptr<Pending> pending = it->pending.lock();
      if (it->when <= now || pending == nullptr || pending->done) {
        client_streams_.erase(it->id);
        it = expiries_.erase(it);
      } else {
        ++it;
      }
    }
    if (expiries_.empty()) {
      cv_.wait(lock);
    } else {
      // Every entry gets the same time-out and is appended under the lock, so the front one is due
      // first.
      cv_.wait_until(lock, expiries_.front().when);
    }
  }
}

std::optional<::plugin::ConnInfo> GRPCBroker::Take(
    std::map<uint32_t, std::shared_ptr<Pending>>& streams, uint32_t id) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = streams.find(id);
  if (it == streams.end() || !it->second->ch.has_value()) return std::nullopt;
  std::optional<::plugin::ConnInfo> info = std::move(it->second->ch);
  // Moving from an optional leaves it engaged; without the reset, Route would see a full slot and
  // drop the next message.
  it->second->ch.reset();
  return info;
}

std::optional<::plugin::ConnInfo> GRPCBroker::TakeServerStream(uint32_t id) {
  return Take(server_streams_, id);
}

std::optional<::plugin::ConnInfo> GRPCBroker::TakeClientStream(uint32_t id) {
  return Take(client_streams_, id);
}

bool GRPCBroker::HasClientStream(uint32_t id) {
  std::lock_guard<std::mutex> lock(mu_);
  return client_streams_.count(id) != 0;
}

}  // namespace zestor::plugin
