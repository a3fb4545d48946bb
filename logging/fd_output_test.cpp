// A descriptor sink written by many threads at once: records handed over
// while another thread writes are written by that thread, whole, in order,
// and never pile up without bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

// One logger shared by every thread (one lock, as the request loggers share
// theirs) and loggers with locks of their own, on one sink; plain writes of
// whole lines from another thread go through the same sink.
TEST(FdOutputSharingTest, EveryRecordArrivesWholeInEachThreadsOrder) {
  DrainedPipe pipe;
  pipe.StartReading();
  auto sink = std::make_shared<FdOutput>(pipe.write_fd());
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
TEST(FdOutputSharingTest, QueueStaysBoundedWhileNobodyReads) {
  DrainedPipe pipe;
  auto sink = std::make_shared<FdOutput>(pipe.write_fd());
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

}  // namespace
}  // namespace logging
