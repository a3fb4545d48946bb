// The standard-stream service under faults, with a plug-in whose writer
// task floods the program's standard output and error handles: a host that
// never reads them leaves the writer blocked but the plug-in serving and
// able to end; a stream dropped in the middle hands over to the next one
// without reordering or corrupting what the writer wrote.
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "plugin/internal/plugin/grpc_stdio.grpc.pb.h"
#include "tests/load/flood_text.h"
#include "tests/load/load_support.h"
#include "tools/host/temp_dir.h"

namespace zestor::load {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool WaitForFileText(const std::string& path, const std::string& text,
                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct StreamText {
  std::string out;
  std::string err;
};

class StdioFaultTest : public ::testing::Test {
 protected:
  void Start(size_t flood_bytes) {
    zestor::Result<host::TempDir> dir = host::TempDir::Make("zestor-flood-");
    ASSERT_TRUE(dir.ok()) << dir.error().Message();
    dir_.emplace(std::move(dir).value());
    progress_ = dir_->path() + "/progress";
    host::SessionOptions options;
    options.executable = StdioFloodExecutable();
    options.timeout = kTimeout;
    options.env.extra = {{"ZESTOR_FLOOD_BYTES", std::to_string(flood_bytes)},
                         {"ZESTOR_FLOOD_PROGRESS", progress_}};
    zestor::Result<std::unique_ptr<host::PluginSession>> started =
        host::PluginSession::Start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error().Message();
    session_ = std::move(started).value();
  }

  // Asks the writer task to write, and waits until it has begun.
  void Flood() {
    ASSERT_FALSE(session_->process().Signal(SIGUSR1));
    ASSERT_TRUE(WaitForFileText(progress_, "writing", kTimeout));
  }

  bool WriterDone() const { return ReadFile(progress_).find("done") != std::string::npos; }

  void TearDown() override {
    PrintStderrTailOnFailure(session_.get());
    session_.reset();
  }

  // Reads a new stream until the writer is done and nothing more has come
  // for a second.
  StreamText ReadUntilTheWriterIsDone() {
    StreamText text;
    auto stdio = ::plugin::GRPCStdio::NewStub(session_->channel());
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + 120s);
    auto reader = stdio->StreamStdio(&context, google::protobuf::Empty());
    std::mutex mu;
    std::thread reading([&] {
      ::plugin::StdioData data;
      while (reader->Read(&data)) {
        std::lock_guard<std::mutex> lock(mu);
        (data.channel() == ::plugin::StdioData::STDERR ? text.err : text.out) += data.data();
      }
    });
    size_t seen = 0;
    auto quiet_since = std::chrono::steady_clock::now();
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      std::lock_guard<std::mutex> lock(mu);
      const size_t now = text.out.size() + text.err.size();
      if (now != seen) {
        seen = now;
        quiet_since = std::chrono::steady_clock::now();
      } else if (WriterDone() && std::chrono::steady_clock::now() - quiet_since > 1s) {
        break;
      }
    }
    context.TryCancel();
    reading.join();
    (void)reader->Finish();
    return text;
  }

  std::optional<host::TempDir> dir_;
  std::string progress_;
  std::unique_ptr<host::PluginSession> session_;
};

// The host never calls StreamStdio, or calls it and never reads: the writer
// stays blocked on the full pipe, every call is still answered rightly, and
// Shutdown ends the process with status 0.
TEST_F(StdioFaultTest, AHostThatNeverReadsTheStandardStreams) {
  for (const bool open_stream : {false, true}) {
    SCOPED_TRACE(open_stream ? "stream opened, never read" : "no stream");
    // An open stream takes in what the plug-in's transport lets through
    // before flow control stops it; the flood must be well beyond that.
    ASSERT_NO_FATAL_FAILURE(Start(open_stream ? 32 << 20 : 1 << 20));
    grpc::ClientContext context;
    std::unique_ptr<grpc::ClientReader<::plugin::StdioData>> reader;
    if (open_stream) {
      reader = ::plugin::GRPCStdio::NewStub(session_->channel())
                   ->StreamStdio(&context, google::protobuf::Empty());
    }
    ASSERT_NO_FATAL_FAILURE(Flood());
    std::this_thread::sleep_for(500ms);
    // What the test is about: the writer cannot finish.
    if (WriterDone()) {
      context.TryCancel();
      FAIL() << "the writer was not blocked";
    }

    ExpectServing(session_->channel());
    ExpectServing(NewConnection(*session_));
    EXPECT_FALSE(WriterDone());

    ShutdownAndExpectCleanEnd(*session_);
    if (reader) {
      // Finish waits for unread messages otherwise.
      context.TryCancel();
      (void)reader->Finish();
    }
    if (HasFailure()) return;
    session_.reset();
  }
}

// Reads `reader` until its standard output text reaches `out_limit` bytes
// or both texts reach `both_limit`, whichever is asked for.
void ReadInto(grpc::ClientReader<::plugin::StdioData>& reader, StreamText& text, size_t out_limit,
              size_t both_limit) {
  ::plugin::StdioData data;
  while ((text.out.size() < out_limit) &&
         (text.out.size() < both_limit || text.err.size() < both_limit) && reader.Read(&data)) {
    (data.channel() == ::plugin::StdioData::STDERR ? text.err : text.out) += data.data();
    EXPECT_LE(data.data().size(), 1024u);
    EXPECT_FALSE(data.data().empty());
  }
}

// A first stream is cancelled after 64 KiB of the writer's standard output;
// a second one carries the rest. What the first got is the start of the
// text and what the second got is its end, nothing out of order or changed;
// the standard error text, written after the first stream was gone, arrives
// whole; and the writer, blocked until then, finishes.
TEST_F(StdioFaultTest, AStreamDroppedInTheMiddleHandsOverToTheNext) {
  constexpr size_t kFlood = 4 << 20;
  ASSERT_NO_FATAL_FAILURE(Start(kFlood));
  auto stdio = ::plugin::GRPCStdio::NewStub(session_->channel());
  const std::string want = FloodText(kFlood);

  StreamText first;
  {
    grpc::ClientContext context;
    auto reader = stdio->StreamStdio(&context, google::protobuf::Empty());
    ASSERT_NO_FATAL_FAILURE(Flood());
    ReadInto(*reader, first, 64 << 10, SIZE_MAX);
    context.TryCancel();
    EXPECT_EQ(reader->Finish().error_code(), grpc::StatusCode::CANCELLED);
  }
  ASSERT_GE(first.out.size(), 64u << 10);
  EXPECT_TRUE(first.err.empty());
  EXPECT_EQ(want.compare(0, first.out.size(), first.out), 0) << "first stream's text is not "
                                                                "the start of what was written";
  EXPECT_FALSE(WriterDone());
  ExpectServing(session_->channel());

  const StreamText second = ReadUntilTheWriterIsDone();
  ASSERT_LE(first.out.size() + second.out.size(), kFlood);
  EXPECT_FALSE(second.out.empty());
  EXPECT_EQ(want.compare(kFlood - second.out.size(), second.out.size(), second.out), 0)
      << "second stream's text is not the end of what was written";
  EXPECT_EQ(second.err.size(), kFlood);
  EXPECT_TRUE(second.err == want) << "standard error text changed on the way";
  EXPECT_TRUE(WaitForFileText(progress_, "done", kTimeout));
  std::cout << "stdout: first stream " << first.out.size() << " bytes, second " << second.out.size()
            << ", lost with the cancelled stream " << kFlood - first.out.size() - second.out.size()
            << "\n";
  ShutdownAndExpectCleanEnd(*session_);
}

// A host killed while it reads the standard streams (its connection goes,
// not just its stream): the next stream carries on from where the writer
// is, with the end of each text intact, and the writer finishes.
TEST_F(StdioFaultTest, AHostKilledWhileReadingHandsOverToTheNext) {
  constexpr size_t kFlood = 16 << 20;
  ASSERT_NO_FATAL_FAILURE(Start(kFlood));
  const std::string want = FloodText(kFlood);
  zestor::Result<std::unique_ptr<host::PluginProcess>> dropping = StartDroppingHost(*session_);
  ASSERT_TRUE(dropping.ok()) << dropping.error().Message();
  ASSERT_NO_FATAL_FAILURE(Flood());
  std::this_thread::sleep_for(100ms);
  (*dropping)->Kill();
  EXPECT_FALSE(WriterDone());
  ExpectServing(session_->channel());

  const StreamText rest = ReadUntilTheWriterIsDone();
  EXPECT_FALSE(rest.out.empty());
  EXPECT_EQ(want.compare(kFlood - rest.out.size(), rest.out.size(), rest.out), 0)
      << "standard output text after the host went is not the end of what was written";
  EXPECT_EQ(want.compare(kFlood - rest.err.size(), rest.err.size(), rest.err), 0)
      << "standard error text after the host went is not the end of what was written";
  EXPECT_TRUE(WriterDone());
  std::cout << "after the killed host: stdout " << rest.out.size() << " of " << kFlood
            << " bytes, stderr " << rest.err.size() << "\n";
  ShutdownAndExpectCleanEnd(*session_);
}

}  // namespace
}  // namespace zestor::load
