// What the plug-in writes through its own standard output and standard
// error handles after the handshake reaches the host through StreamStdio,
// not descriptor 1.
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "tests/e2e/e2e_support.h"

namespace zestor::e2e {
namespace {

TEST(StdioTest, TextWrittenAfterTheHandshakeArrivesOnTheStdioStream) {
  host::SessionOptions options;
  options.executable = StdioProbeExecutable();
  options.auto_mtls = false;
  zestor::Result<std::unique_ptr<host::PluginSession>> started =
      host::PluginSession::Start(options);
  ASSERT_TRUE(started.ok()) << started.error().Message();
  host::PluginSession& session = **started;

  auto stdio = ::plugin::GRPCStdio::NewStub(session.channel());
  grpc::ClientContext context;
  SetDeadline(context);
  std::unique_ptr<grpc::ClientReader<::plugin::StdioData>> reader =
      stdio->StreamStdio(&context, google::protobuf::Empty());

  std::mutex mu;
  std::string out;
  std::string err;
  size_t largest_chunk = 0;
  std::atomic<bool> both{false};
  std::thread reading([&] {
    ::plugin::StdioData data;
    while (reader->Read(&data)) {
      std::lock_guard<std::mutex> lock(mu);
      largest_chunk = std::max(largest_chunk, data.data().size());
      if (data.channel() == ::plugin::StdioData::STDOUT) out += data.data();
      if (data.channel() == ::plugin::StdioData::STDERR) err += data.data();
      if (out.find("stdio probe on stdout") != std::string::npos &&
          err.find("stdio probe on stderr") != std::string::npos) {
        both = true;
      }
    }
  });
  // Writes that race the redirection land on the descriptors; keep asking
  // until the stream has carried both.
  for (int i = 0; i < 50 && !both; ++i) {
    ASSERT_FALSE(session.process().Signal(SIGUSR1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  context.TryCancel();
  reading.join();
  EXPECT_TRUE(both) << "stdout: " << out << " stderr: " << err;
  EXPECT_LE(largest_chunk, 1024u);
  // The handshake is the first line the host read on descriptor 1.
  EXPECT_EQ(session.process().Stdout().find("1|6|unix|"), 0u);

  zestor::Result<host::ExitStatus> status = session.Shutdown(kTimeout);
  ASSERT_TRUE(status.ok()) << status.error().Message();
  EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
}

}  // namespace
}  // namespace zestor::e2e
