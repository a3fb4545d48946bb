// GRPCStdioServer: the plugin.GRPCStdio service, which hands the host what
// the process writes to its standard output and standard error handles.
//
// Two copy tasks, started by the constructor, read the two pipe readers in
// chunks of at most 1024 bytes and hand each chunk to one StreamStdio call;
// until a call takes it the copy task waits (and the pipe fills).
#pragma once

#include <grpcpp/grpcpp.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "logging/logger.h"
#include "plugin/byte_reader.h"
#include "plugin/handoff.h"
#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"

namespace zestor::plugin {

class GRPCStdioServer final : public ::plugin::GRPCStdio::Service {
 public:
  static constexpr size_t kChunkSize = 1024;

  GRPCStdioServer(std::shared_ptr<logging::Logger> logger,
                  std::unique_ptr<ByteReader> stdout_reader,
                  std::unique_ptr<ByteReader> stderr_reader);
  // Closes the service, then waits for the copy tasks, which end at the end
  // of their input: the pipes' writing ends must be closed by then.
  ~GRPCStdioServer() override;

  grpc::Status StreamStdio(grpc::ServerContext* context, const google::protobuf::Empty* request,
                           grpc::ServerWriter<::plugin::StdioData>* writer) override;

  // Ends waiting StreamStdio calls and drops chunks that no call took.
  void Close();

 private:
  void CopyLoop(ByteReader& reader, Handoff<std::string>& queue);

  std::shared_ptr<logging::Logger> logger_;
  std::unique_ptr<ByteReader> stdout_reader_;
  std::unique_ptr<ByteReader> stderr_reader_;
  std::shared_ptr<WaitHub> hub_ = std::make_shared<WaitHub>();
  Handoff<std::string> stdout_ch_{hub_};
  Handoff<std::string> stderr_ch_{hub_};
  // Chunks whose send failed, oldest first, for the next call to deliver.
  std::deque<::plugin::StdioData> returned_;
  std::thread stdout_task_;
  std::thread stderr_task_;
};

}  // namespace zestor::plugin
