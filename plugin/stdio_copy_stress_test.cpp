// The standard-stream copy tasks and the handoff they pass chunks through,
// from many threads at once and without a gRPC call in the way. Meant to run
// under the thread checker too.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/logger.h"
#include "logging/output.h"
#include "plugin/byte_reader.h"
#include "plugin/grpc_stdio_server.h"
#include "plugin/handoff.h"

namespace zestor::plugin {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;

// Producers hand values to takers while some producers give up after a
// while: a Put that reports success was taken exactly once, and a value
// whose Put gave up was never taken.
TEST(HandoffStressTest, DeliveredValuesAreTakenOnceAndWithdrawnOnesNever) {
  constexpr int kProducers = 4;
  constexpr int kTakers = 3;
  constexpr int kValuesPerProducer = 300;
  Handoff<int> handoff(std::make_shared<WaitHub>());
  std::vector<std::vector<char>> delivered(kProducers, std::vector<char>(kValuesPerProducer, 0));

  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kValuesPerProducer; ++i) {
        // Every other producer is impatient: its Put may give up before a
        // taker comes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        StopFn stop = nullptr;
        if (p % 2 == 1) stop = [deadline] { return std::chrono::steady_clock::now() >= deadline; };
        delivered[p][i] = handoff.Put(p * kValuesPerProducer + i, stop) ? 1 : 0;
      }
    });
  }
  std::mutex taken_mu;
  std::map<int, int> taken;
  std::vector<std::thread> takers;
  for (int t = 0; t < kTakers; ++t) {
    takers.emplace_back([&] {
      while (std::optional<int> value = handoff.Take()) {
        std::lock_guard<std::mutex> lock(taken_mu);
        ++taken[*value];
      }
    });
  }
  for (std::thread& producer : producers) producer.join();
  handoff.Close();
  for (std::thread& taker : takers) taker.join();

  int patient_delivered = 0;
  for (int p = 0; p < kProducers; ++p) {
    for (int i = 0; i < kValuesPerProducer; ++i) {
      const int value = p * kValuesPerProducer + i;
      const auto it = taken.find(value);
      const int times = it == taken.end() ? 0 : it->second;
      SCOPED_TRACE(value);
      EXPECT_EQ(times, delivered[p][i]);
      if (p % 2 == 0) patient_delivered += delivered[p][i];
    }
  }
  // Patient producers never give up while takers are there.
  EXPECT_EQ(patient_delivered, (kProducers + 1) / 2 * kValuesPerProducer);
}

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() { CloseWriter(); }
  void CloseWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  // The reading end, handed over to whoever closes it.
  std::unique_ptr<ByteReader> TakeReader() { return std::make_unique<FdReader>(fds[0]); }
  bool WriteAll(size_t bytes) const {
    const std::string block(4096, 'z');
    while (bytes > 0) {
      const size_t n = std::min(bytes, block.size());
      const ssize_t written = ::write(fds[1], block.data(), n);
      if (written <= 0) return false;
      bytes -= static_cast<size_t>(written);
    }
    return true;
  }
  int fds[2] = {-1, -1};
};

// The stdio service closes while its copy tasks wait to hand chunks over and
// the program keeps writing far more than a pipe holds: the copy tasks go on
// draining, so no writer stays blocked, and the service's end waits for both
// tasks once the writing ends close.
TEST(StdioCopyStressTest, ClosingWhileChunksWaitKeepsThePipesDraining) {
  auto log = logging::NewLogger({.Level = logging::Level::Off,
                                 .Output = std::make_shared<logging::MemoryOutput>()});
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Pipe out;
    Pipe err;
    auto server = std::make_unique<GRPCStdioServer>(log, out.TakeReader(), err.TakeReader());
    auto write_out = std::async(std::launch::async, [&] { return out.WriteAll(300 * 1024); });
    auto write_err = std::async(std::launch::async, [&] { return err.WriteAll(300 * 1024); });
    // Close at different moments: before any chunk, while the first waits,
    // while the pipes are full.
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
    std::thread closer([&] { server->Close(); });
    closer.join();
    ASSERT_EQ(write_out.wait_for(kPatience), std::future_status::ready) << "stdout writer blocked";
    ASSERT_EQ(write_err.wait_for(kPatience), std::future_status::ready) << "stderr writer blocked";
    EXPECT_TRUE(write_out.get());
    EXPECT_TRUE(write_err.get());
    out.CloseWriter();
    err.CloseWriter();
    server.reset();
  }
}

}  // namespace
}  // namespace zestor::plugin
