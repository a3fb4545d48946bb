#include "plugin/grpc_stdio_server.h"

#include <optional>
#include <utility>

namespace zestor::plugin {

GRPCStdioServer::GRPCStdioServer(std::shared_ptr<logging::Logger> logger,
                                 std::unique_ptr<ByteReader> stdout_reader,
                                 std::unique_ptr<ByteReader> stderr_reader)
    : logger_(std::move(logger)),
      stdout_reader_(std::move(stdout_reader)),
      stderr_reader_(std::move(stderr_reader)) {
  stdout_task_ = std::thread([this] { CopyLoop(*stdout_reader_, stdout_ch_); });
  stderr_task_ = std::thread([this] { CopyLoop(*stderr_reader_, stderr_ch_); });
}

GRPCStdioServer::~GRPCStdioServer() {
  Close();
  stdout_task_.join();
  stderr_task_.join();
}

void GRPCStdioServer::Close() {
  std::lock_guard<std::mutex> lock(hub_->mu);
  stdout_ch_.CloseLocked();
  stderr_ch_.CloseLocked();
}

void GRPCStdioServer::CopyLoop(ByteReader& reader, Handoff<std::string>& queue) {
  for (;;) {
    std::string chunk(kChunkSize, '\0');
    zestor::Result<size_t> n = reader.Read(chunk.data(), chunk.size());
    if (!n.ok()) {
      logger_->Warn("error copying stdio data, stopping copy", {"err", n.error()});
      return;
    }
    if (n.value() == 0) {
      logger_->Debug("stdio EOF, exiting copy loop");
      return;
    }
    chunk.resize(n.value());
    // After Close nobody takes chunks any more; keep reading so that writers
    // never block on a full pipe, until the end of the input.
    (void)queue.Put(std::move(chunk));
  }
}

grpc::Status GRPCStdioServer::StreamStdio(grpc::ServerContext* context,
                                          const google::protobuf::Empty*,
                                          grpc::ServerWriter<::plugin::StdioData>* writer) {
  for (;;) {
    ::plugin::StdioData data;
    {
      std::unique_lock<std::mutex> lock(hub_->mu);
      std::optional<std::string> chunk;
      for (;;) {
        // Cancellation first: a call that has ended must not take a chunk
        // that it can no longer deliver.
        if (context->IsCancelled() || stdout_ch_.ClosedLocked()) return grpc::Status::OK;
        if (!returned_.empty()) {
          data = std::move(returned_.front());
          returned_.pop_front();
          break;
        }
        if ((chunk = stderr_ch_.TryTakeLocked())) {
          data.set_channel(::plugin::StdioData::STDERR);
          break;
        }
        if ((chunk = stdout_ch_.TryTakeLocked())) {
          data.set_channel(::plugin::StdioData::STDOUT);
          break;
        }
        hub_->Wait(lock);
      }
      if (chunk) {
        if (chunk->empty()) continue;
        data.set_data(std::move(*chunk));
      }
    }
    if (!writer->Write(data)) {
      // The call has ended under us: keep the chunk for the next call
      // rather than lose it.
      std::lock_guard<std::mutex> lock(hub_->mu);
      returned_.push_front(std::move(data));
      hub_->cv.notify_all();
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "stdio stream send failed");
    }
  }
}

}  // namespace zestor::plugin
