// Descriptor sinks written by many threads at once: records handed over are
// written whole, in order, and never pile up without bound; the batching sink
// writes a burst of records together, soon, and before the process ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "logging/batching_fd_output.h"
#include "logging/logger.h"
#include "logging/output.h"
#include "logging/test_json.h"

namespace logging {
namespace {

using testing::JsonReader;

// A pipe whose read end is drained into a string by a thread, once started.
class DrainedPipe {
 public:
  DrainedPipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~DrainedPipe() {
    CloseWriteEnd();
    if (reader_.joinable()) reader_.join();
    ::close(fds_[0]);
  }
  int write_fd() const { return fds_[1]; }
  void StartReading() {
    reader_ = std::thread([this] {
      char buf[8192];
      ssize_t n;
      while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) {
        received_.append(buf, static_cast<size_t>(n));
      }
    });
  }
  // Everything written, once every writer is done.
  const std::string& Finish() {
    CloseWriteEnd();
    if (reader_.joinable()) reader_.join();
    return received_;
  }

 private:
  void CloseWriteEnd() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
  std::thread reader_;
  std::string received_;
};

struct Line {
  int64_t thread;
  int64_t seq;
  size_t data_size;
};

// Parses every line as one JSON record; a torn record fails the test.
std::vector<Line> ParseLines(const std::string& received) {
  std::vector<Line> lines;
  for (size_t start = 0; start < received.size();) {
    const size_t end = received.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "last record has no line end";
    if (end == std::string::npos) break;
    const auto json = JsonReader::Parse(std::string_view(received).substr(start, end - start));
    EXPECT_TRUE(json.has_value()) << "record " << lines.size() << " is torn";
    if (!json) break;
    lines.push_back({std::stoll(json->Find("t")->text), std::stoll(json->Find("seq")->text),
                     json->Find("data")->text.size()});
    start = end + 1;
  }
  return lines;
}

template <typename Sink>
std::shared_ptr<Sink> MakeSink(int fd);
template <>
std::shared_ptr<FdOutput> MakeSink(int fd) {
  return std::make_shared<FdOutput>(fd);
}
template <>
std::shared_ptr<BatchingFdOutput> MakeSink(int fd) {
  return std::make_shared<BatchingFdOutput>(fd, std::chrono::milliseconds(1));
}

template <typename Sink>
class FdOutputSharingTest : public ::testing::Test {};
using SinkTypes = ::testing::Types<FdOutput, BatchingFdOutput>;
TYPED_TEST_SUITE(FdOutputSharingTest, SinkTypes);

// One logger shared by every thread (one lock, as the request loggers share
// theirs) and loggers with locks of their own, on one sink; plain writes of
// whole lines from another thread go through the same sink.
TYPED_TEST(FdOutputSharingTest, EveryRecordArrivesWholeInEachThreadsOrder) {
  DrainedPipe pipe;
  pipe.StartReading();
  auto sink = MakeSink<TypeParam>(pipe.write_fd());
  auto shared = NewLogger({.Output = sink, .JSONFormat = true});
  constexpr int kThreads = 8;
  constexpr int kRecords = 600;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto own = NewLogger({.Output = sink, .JSONFormat = true});
      Logger& log = t % 2 == 0 ? *shared : *own;
      // Sizes around and above a pipe's atomic write size.
      const std::string data(static_cast<size_t>(t) * 1500, 'x');
      for (int i = 0; i < kRecords; ++i) log.Info("record", {"t", t, "seq", i, "data", data});
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kRecords; ++i) {
      (void)sink->Write("{\"t\":" + std::to_string(kThreads) + ",\"seq\":" + std::to_string(i) +
                        ",\"data\":\"\"}\n");
    }
  });
  for (auto& th : threads) th.join();
  ASSERT_FALSE(sink->Flush());

  const std::vector<Line> lines = ParseLines(pipe.Finish());
  ASSERT_EQ(lines.size(), static_cast<size_t>((kThreads + 1) * kRecords));
  std::map<int64_t, int64_t> next;
  for (const Line& line : lines) {
    ASSERT_EQ(line.seq, next[line.thread]) << "thread " << line.thread << " out of order";
    ++next[line.thread];
    if (line.thread < kThreads) {
      EXPECT_EQ(line.data_size, static_cast<size_t>(line.thread) * 1500);
    }
  }
}

// Nobody reads: writers must come to wait instead of queueing every record,
// and once the reader starts, nothing handed over is missing.
TYPED_TEST(FdOutputSharingTest, QueueStaysBoundedWhileNobodyReads) {
  DrainedPipe pipe;
  auto sink = MakeSink<TypeParam>(pipe.write_fd());
  auto log = NewLogger({.Output = sink, .JSONFormat = true});
  constexpr int kThreads = 4;
  constexpr int kRecords = 1000;
  const std::string data(4000, 'y');
  std::atomic<int> logged{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRecords; ++i) {
        log->Info("record", {"t", t, "seq", i, "data", data});
        logged.fetch_add(1);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The pipe holds 64 KiB (1 MiB at most), the queue a quarter of a MiB more.
  constexpr int kRecordSize = 4050;
  EXPECT_LT(logged.load(), (2 * (1 << 20) + kThreads * kRecordSize) / kRecordSize + kThreads);

  EXPECT_FALSE(sink->FlushWithin(std::chrono::milliseconds(20)))
      << "a bounded flush must give up while the reader is away";

  std::atomic<bool> flushed{false};
  std::thread flusher([&] {
    (void)sink->Flush();
    flushed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(flushed.load()) << "Flush returned while records were still unwritten";

  pipe.StartReading();
  for (auto& th : threads) th.join();
  flusher.join();
  ASSERT_FALSE(sink->Flush());
  EXPECT_TRUE(sink->FlushWithin(std::chrono::milliseconds(0)));
  const std::vector<Line> lines = ParseLines(pipe.Finish());
  EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kRecords));
}


// A socket pair of datagrams keeps each write(2) one message, so the messages
// read show how the sink batched its records.
class MessageSocket {
 public:
  MessageSocket() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0); }
  ~MessageSocket() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int write_fd() const { return fds_[1]; }
  // The next message, or nullopt when none comes within `timeout`.
  std::optional<std::string> Next(std::chrono::milliseconds timeout) {
    pollfd p{fds_[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    std::string message(1 << 20, '\0');
    const ssize_t n = ::recv(fds_[0], message.data(), message.size(), 0);
    if (n < 0) return std::nullopt;
    message.resize(static_cast<size_t>(n));
    return message;
  }

 private:
  int fds_[2] = {-1, -1};
};

std::shared_ptr<Logger> JsonLogger(std::shared_ptr<Output> sink) {
  return NewLogger({.Output = std::move(sink), .JSONFormat = true});
}

TEST(BatchingFdOutputTest, BurstGoesOutInOneWriteAfterTheDelay) {
  MessageSocket socket;
  auto sink = std::make_shared<BatchingFdOutput>(socket.write_fd(), std::chrono::milliseconds(300));
  auto log = JsonLogger(sink);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 7; ++i) log->Info("record", {"seq", i});
  EXPECT_FALSE(socket.Next(std::chrono::milliseconds(100)).has_value())
      << "the first record of a burst went out before its delay";
  const std::optional<std::string> batch = socket.Next(std::chrono::seconds(10));
  ASSERT_TRUE(batch.has_value()) << "a lone burst was never written";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  std::vector<int64_t> seqs;
  for (size_t from = 0; from < batch->size();) {
    const size_t end = batch->find('\n', from);
    ASSERT_NE(end, std::string::npos) << *batch;
    const auto json = JsonReader::Parse(std::string_view(*batch).substr(from, end - from));
    ASSERT_TRUE(json.has_value()) << *batch;
    seqs.push_back(std::stoll(json->Find("seq")->text));
    from = end + 1;
  }
  EXPECT_EQ(seqs, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(socket.Next(std::chrono::milliseconds(50)).has_value());
}

// Records queued before a plain write go out before its bytes, and the write
// returns only once both are out, without waiting for the delay.
TEST(BatchingFdOutputTest, PlainWriteFollowsQueuedRecordsAndIsOutOnReturn) {
  MessageSocket socket;
  auto sink = std::make_shared<BatchingFdOutput>(socket.write_fd(), std::chrono::seconds(30));
  auto log = JsonLogger(sink);
  log->Info("queued first");
  ASSERT_FALSE(sink->Write("plain line\n"));
  const std::optional<std::string> first = socket.Next(std::chrono::milliseconds(0));
  const std::optional<std::string> second = socket.Next(std::chrono::milliseconds(0));
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_NE(first->find("queued first"), std::string::npos) << *first;
  EXPECT_EQ(*second, "plain line\n");
}

TEST(BatchingFdOutputTest, FlushAndDestructionWriteWithoutWaitingForTheDelay) {
  MessageSocket socket;
  auto sink = std::make_shared<BatchingFdOutput>(socket.write_fd(), std::chrono::seconds(30));
  auto log = JsonLogger(sink);
  log->Info("flushed");
  EXPECT_TRUE(sink->FlushWithin(std::chrono::seconds(10)));
  const std::optional<std::string> flushed = socket.Next(std::chrono::milliseconds(0));
  ASSERT_TRUE(flushed.has_value());
  EXPECT_NE(flushed->find("flushed"), std::string::npos);

  log->Info("left at the end");
  log.reset();
  sink.reset();
  const std::optional<std::string> last = socket.Next(std::chrono::milliseconds(0));
  ASSERT_TRUE(last.has_value()) << "the destructor dropped a queued record";
  EXPECT_NE(last->find("left at the end"), std::string::npos);
}

// Records the default sink (standard error) still holds are written when the
// process exits or panics right after logging them.
TEST(BatchingFdOutputTest, StandardErrorRecordsSurviveExitAndPanic) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        NewLogger({.Name = "ending"})->Info("last words before exit");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "last words before exit");
  EXPECT_DEATH(
      {
        NewLogger({.Name = "ending"})->Info("last words before panic");
        zestor::Panic("gone");
      },
      "last words before panic(.|\n)*panic: gone");
}

}  // namespace
}  // namespace logging
