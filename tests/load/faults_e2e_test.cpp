// Faults against the built plug-in: hosts that vanish in the middle of
// calls and streams, streams opened and dropped, a host that never reads the
// standard streams, Shutdown while calls are in flight, and interrupt
// signals. Each test ends with Shutdown and checks that the process exited
// with status 0 and removed its socket, and that calls made along the way
// got their right answers.
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "plugin/internal/plugin/grpc_broker.grpc.pb.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "tests/load/load_support.h"
#include "tests/load/mixed_calls.h"
#include "tests/load/msgpack_builder.h"
#include "tests/load/process_status.h"
#include "tools/host/temp_dir.h"

namespace zestor::load {
namespace {

// Callers that keep making calls from the table until told to stop, and
// count what they got.
class BackgroundCallers {
 public:
  BackgroundCallers(const std::shared_ptr<grpc::Channel>& channel, int callers) {
    for (int i = 0; i < callers; ++i) {
      threads_.emplace_back([this, channel, i] {
        auto provider = ovplugin6::Provider::NewStub(channel);
        const std::vector<MixedCall>& calls = MixedCalls();
        for (size_t n = static_cast<size_t>(i); !stop_; n += 3) {
          const MixedCall& call = calls[n % calls.size()];
          grpc::ClientContext context;
          context.set_deadline(std::chrono::system_clock::now() + kTimeout);
          ovplugin6::CallFunction_Response response;
          const grpc::Status status = provider->CallFunction(&context, call.request, &response);
          Count(call, status, response);
        }
      });
    }
  }
  ~BackgroundCallers() { Stop(); }

  void Stop() {
    stop_ = true;
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

  // Lets every answer that came back with an OK status through only when it
  // is right; calls that failed at the transport level are counted apart,
  // with their codes.
  void Count(const MixedCall& call, const grpc::Status& status,
             const ovplugin6::CallFunction_Response& response) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!status.ok()) {
      ++failed_[status.error_code()];
      return;
    }
    const std::string wrong = Mismatch(call, status, response);
    if (wrong.empty()) {
      ++right_;
    } else if (wrong_.size() < 10) {
      wrong_.push_back(call.label + ": " + wrong);
    }
  }

  long right() const {
    std::lock_guard<std::mutex> lock(mu_);
    return right_;
  }
  std::vector<std::string> wrong() const {
    std::lock_guard<std::mutex> lock(mu_);
    return wrong_;
  }
  std::map<grpc::StatusCode, long> failed() const {
    std::lock_guard<std::mutex> lock(mu_);
    return failed_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
  mutable std::mutex mu_;
  long right_ = 0;
  std::vector<std::string> wrong_;
  std::map<grpc::StatusCode, long> failed_;
};

std::string Codes(const std::map<grpc::StatusCode, long>& failed) {
  std::ostringstream out;
  for (const auto& [code, count] : failed) out << "code " << code << ": " << count << "; ";
  return out.str();
}

// Calls from 24 callers for half a second, so that gRPC's pool of serving
// threads has grown to what it keeps; a thread count taken after this is
// the one the plug-in returns to once its calls end.
void WarmThreadPool(const std::shared_ptr<grpc::Channel>& channel) {
  BackgroundCallers callers(channel, 24);
  std::this_thread::sleep_for(500ms);
  callers.Stop();
  for (const std::string& wrong : callers.wrong()) ADD_FAILURE() << wrong;
  std::this_thread::sleep_for(200ms);
}

class FaultTest : public ::testing::TestWithParam<bool> {
 protected:
  void Start(const std::string& executable, const std::map<std::string, std::string>& env = {}) {
    host::SessionOptions options;
    options.executable = executable;
    options.auto_mtls = GetParam();
    options.timeout = kTimeout;
    options.env.extra = env;
    zestor::Result<std::unique_ptr<host::PluginSession>> started =
        host::PluginSession::Start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error().Message();
    session_ = std::move(started).value();
  }

  void TearDown() override { PrintStderrTailOnFailure(session_.get()); }

  std::unique_ptr<host::PluginSession> session_;
};

// Three hosts, one after another, each killed (SIGKILL) while it has calls
// in flight, 8 MiB arguments half sent, a StreamStdio stream open and a
// broker stream carrying messages. The plug-in goes on serving, its threads
// return to about where they were, and it ends cleanly.
TEST_P(FaultTest, HostsKilledInTheMiddleOfCallsAndStreams) {
  ASSERT_NO_FATAL_FAILURE(
      Start(ProviderExecutable(), {{"OV_LOG_SDK", "warn"}, {"OV_LOG_PROVIDER_ZESTOR", "warn"}}));
  const pid_t pid = session_->process().pid();
  ExpectServing(session_->channel());
  WarmThreadPool(session_->channel());
  const std::optional<ProcessStatus> before = ReadProcessStatus(pid);
  ASSERT_TRUE(before.has_value());

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    zestor::Result<std::unique_ptr<host::PluginProcess>> dropping = StartDroppingHost(*session_);
    ASSERT_TRUE(dropping.ok()) << dropping.error().Message();
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 150 * round));
    (*dropping)->Kill();
    // The plug-in answers rightly while and after the connection goes.
    ExpectServing(session_->channel());
  }

  // The tasks of the dropped calls and streams end: the thread count
  // settles near where it was (a few threads may come and go; two
  // stream tasks left behind by each host would be six).
  const std::optional<ProcessStatus> after = WaitForThreadsAtMost(pid, before->threads + 5);
  ASSERT_TRUE(after.has_value());
  std::cout << "threads before: " << before->threads << " after: " << after->threads
            << ", VmRSS before: " << before->rss_kib << " KiB after: " << after->rss_kib
            << " KiB, VmHWM: " << after->hwm_kib << " KiB\n";
  EXPECT_LE(after->threads, before->threads + 5);
  ExpectServing(session_->channel());
  ShutdownAndExpectCleanEnd(*session_);
}

// Standard-stream and broker streams opened, used and dropped from this
// host many times, by cancelling them and by ending them from the host's
// side; the plug-in keeps serving and its threads do not pile up.
TEST_P(FaultTest, StreamsOpenedAndDroppedManyTimes) {
  ASSERT_NO_FATAL_FAILURE(Start(ProviderExecutable()));
  const pid_t pid = session_->process().pid();
  WarmThreadPool(session_->channel());
  const std::optional<ProcessStatus> before = ReadProcessStatus(pid);
  ASSERT_TRUE(before.has_value());
  auto stdio = ::plugin::GRPCStdio::NewStub(session_->channel());
  auto broker = ::plugin::GRPCBroker::NewStub(session_->channel());
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      auto reader = stdio->StreamStdio(&context, google::protobuf::Empty());
      std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
      context.TryCancel();
      ::plugin::StdioData data;
      EXPECT_FALSE(reader->Read(&data));
      EXPECT_EQ(reader->Finish().error_code(), grpc::StatusCode::CANCELLED);
    }
    {
      grpc::ClientContext context;
      // A stream the plug-in failed to end runs into this deadline.
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      auto stream = broker->StartStream(&context);
      for (uint32_t id = 0; id < 4; ++id) {
        ::plugin::ConnInfo info;
        info.set_service_id(static_cast<uint32_t>(round) * 4 + id);
        if (id % 2 == 0) info.mutable_knock()->set_knock(true);
        ASSERT_TRUE(stream->Write(info));
      }
      if (round % 2 == 0) {
        context.TryCancel();
        EXPECT_EQ(stream->Finish().error_code(), grpc::StatusCode::CANCELLED);
      } else {
        // The host closes its side; the plug-in's receive loop sees the end
        // of the stream and ends the call.
        ASSERT_TRUE(stream->WritesDone());
        ::plugin::ConnInfo reply;
        EXPECT_FALSE(stream->Read(&reply));
        const grpc::Status status = stream->Finish();
        EXPECT_NE(status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
      }
    }
    if (round % 20 == 19) ExpectServing(session_->channel());
  }
  const std::optional<ProcessStatus> after = WaitForThreadsAtMost(pid, before->threads + 8);
  ASSERT_TRUE(after.has_value());
  EXPECT_LE(after->threads, before->threads + 8)
      << "before " << before->threads << " after " << after->threads;
  ShutdownAndExpectCleanEnd(*session_);
}

// Shutdown from one thread while 32 others are in the middle of calls, some
// with 8 MiB arguments: every call that is answered is answered rightly, the
// others fail at the transport level (never by running into their
// deadline), and the process ends with status 0 at once.
TEST_P(FaultTest, ShutdownWhileCallsAreInFlight) {
  ASSERT_NO_FATAL_FAILURE(Start(ProviderExecutable()));
  const std::shared_ptr<grpc::Channel> channel = NewConnection(*session_);
  ASSERT_NE(channel, nullptr);
  BackgroundCallers callers(channel, 32);
  std::atomic<bool> stop_big{false};
  std::atomic<int> big_right{0};
  std::thread big_caller([&] {
    auto provider = ovplugin6::Provider::NewStub(session_->channel());
    ovplugin6::CallFunction_Request request;
    request.set_name("not_empty");
    request.add_arguments()->set_msgpack(MsgPackStr(std::string(8 << 20, 'x')));
    while (!stop_big) {
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      ovplugin6::CallFunction_Response response;
      const grpc::Status status = provider->CallFunction(&context, request, &response);
      EXPECT_NE(status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
      if (status.ok()) {
        EXPECT_EQ(response.result().msgpack(), kMsgPackTrue) << response.error().text();
        ++big_right;
      }
    }
  });
  // Shut down once a big call has gone through, so that the next ones are
  // on their way.
  for (int i = 0; i < 400 && big_right == 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_GT(big_right, 0);
  std::this_thread::sleep_for(100ms);
  const auto begin = std::chrono::steady_clock::now();
  ShutdownAndExpectCleanEnd(*session_);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  callers.Stop();
  stop_big = true;
  big_caller.join();

  std::cout << "answered rightly: " << callers.right() << ", failed: " << Codes(callers.failed())
            << "shutdown took " << seconds << " s\n";
  EXPECT_GT(callers.right(), 0);
  for (const std::string& wrong : callers.wrong()) ADD_FAILURE() << wrong;
  EXPECT_EQ(callers.failed().count(grpc::StatusCode::DEADLINE_EXCEEDED), 0u)
      << Codes(callers.failed());
  EXPECT_LT(seconds, 5.0);
}

// The "count" field of each interrupt record on standard error.
std::vector<int> InterruptCounts(const std::string& stderr_text) {
  std::vector<int> counts;
  std::istringstream lines(stderr_text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(R"("@message":"plugin received interrupt signal, ignoring")") ==
        std::string::npos) {
      continue;
    }
    const size_t at = line.find(R"("count":)");
    if (at != std::string::npos) counts.push_back(std::atoi(line.c_str() + at + 8));
  }
  return counts;
}

// The plug-in installs its interrupt handler just after it prints the
// handshake line, so a host can be connected before that; an interrupt in
// between would end the process. Waits until the handler is there.
bool WaitForInterruptHandler(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    const std::optional<ProcessStatus> status = ReadProcessStatus(pid);
    if (!status) return false;
    if (status->caught_signals & (uint64_t{1} << (SIGINT - 1))) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A burst of interrupts while calls run: the plug-in ignores them, logs one
// trace record each with a growing count, and every call is answered
// rightly.
TEST_P(FaultTest, ManyInterruptsWhileServingAreIgnored) {
  ASSERT_NO_FATAL_FAILURE(
      Start(ProviderExecutable(), {{"OV_LOG_SDK", "warn"}, {"OV_LOG_PROVIDER_ZESTOR", "warn"}}));
  ASSERT_TRUE(WaitForInterruptHandler(session_->process().pid()));
  {
    BackgroundCallers callers(session_->channel(), 8);
    for (int i = 0; i < 200; ++i) {
      ASSERT_FALSE(session_->process().Signal(SIGINT));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(
        session_->process().WaitForStderr("plugin received interrupt signal, ignoring", kTimeout));
    std::this_thread::sleep_for(200ms);
    callers.Stop();
    EXPECT_GT(callers.right(), 0);
    for (const std::string& wrong : callers.wrong()) ADD_FAILURE() << wrong;
    EXPECT_TRUE(callers.failed().empty()) << Codes(callers.failed());
  }
  ExpectServing(session_->channel());

  // Signals that arrive close together may be delivered as one, so there
  // are at most as many records as signals; the counts run 1, 2, 3, ...
  const std::vector<int> counts = InterruptCounts(session_->process().Stderr());
  ASSERT_FALSE(counts.empty());
  EXPECT_LE(counts.size(), 200u);
  for (size_t i = 0; i < counts.size(); ++i) ASSERT_EQ(counts[i], static_cast<int>(i) + 1);
  std::cout << "interrupts sent: 200, logged: " << counts.size() << "\n";
  ShutdownAndExpectCleanEnd(*session_);
}

// Waits until `pid` has ended, without reaping it: until it is reaped its
// id cannot go to another process, so signals sent meanwhile reach nobody
// else.
bool WaitForEndWithoutReaping(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Interrupts that go on all through Shutdown, as when a user keeps pressing
// the interrupt key while the host ends its plug-ins: the plug-in still ends
// with status 0, not by the signal.
TEST_P(FaultTest, InterruptsAllThroughShutdown) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(
        Start(ProviderExecutable(), {{"OV_LOG_SDK", "warn"}, {"OV_LOG_PROVIDER_ZESTOR", "warn"}}));
    ExpectServing(session_->channel());
    const pid_t pid = session_->process().pid();
    ASSERT_TRUE(WaitForInterruptHandler(pid));
    const std::string socket = session_->handshake().address;
    std::atomic<bool> stop{false};
    std::thread interrupter([&] {
      while (!stop) {
        ::kill(pid, SIGINT);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    std::this_thread::sleep_for(50ms);
    {
      auto controller = ::plugin::GRPCController::NewStub(session_->channel());
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      ::plugin::Empty response;
      (void)controller->Shutdown(&context, ::plugin::Empty(), &response);
    }
    const bool ended = WaitForEndWithoutReaping(pid, kTimeout);
    stop = true;
    interrupter.join();
    ASSERT_TRUE(ended);
    const std::optional<host::ExitStatus> status = session_->process().Wait(kTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0) << status->ToString();
    EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
    if (HasFailure()) return;
    session_.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndMutualTLS, FaultTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AutoMTLS" : "Plain";
                         });

}  // namespace
}  // namespace zestor::load
