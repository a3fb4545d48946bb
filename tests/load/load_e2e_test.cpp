// Many concurrent callers over several connections against the built
// plug-in, with StopProvider sent all along, then Shutdown: every answer is
// checked against the one its call must get, the process ends with status 0
// and leaves no socket, and its memory stays flat once warmed up.
//
// The number of calls is ZESTOR_LOAD_CALLS when set, else
// ZESTOR_LOAD_DEFAULT_CALLS (set by the build, 20000 unless configured
// otherwise, so that the test command stays short); the full run is
// ZESTOR_LOAD_CALLS=200000.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/load/load_support.h"
#include "tests/load/mixed_calls.h"
#include "tests/load/process_status.h"

namespace zestor::load {
namespace {

constexpr int kCallers = 64;
constexpr int kConnections = 8;
constexpr std::chrono::milliseconds kStopEvery{250};
// One call in this many is a GetFunctions rather than a CallFunction.
constexpr long kGetFunctionsEvery = 500;

long CallCount() {
  if (const char* text = std::getenv("ZESTOR_LOAD_CALLS")) {
    const long count = std::strtol(text, nullptr, 10);
    if (count > 0) return count;
  }
  return ZESTOR_LOAD_DEFAULT_CALLS;
}

// Sockets the process holds open: its listener and one per connection.
long OpenSockets(pid_t pid) {
  long sockets = 0;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ++sockets;
  }
  return sockets;
}

struct Figures {
  std::atomic<long> started{0};
  std::atomic<long> answered{0};
  std::atomic<long> right{0};
  std::atomic<long> stops{0};
  std::mutex mu;
  std::vector<std::string> wrong;  // the first few wrong answers

  void Wrong(std::string what) {
    std::lock_guard<std::mutex> lock(mu);
    if (wrong.size() < 20) wrong.push_back(std::move(what));
  }
};

class LoadTest : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override {
    PrintStderrTailOnFailure(session_.get());
  }

  std::unique_ptr<host::PluginSession> session_;
};

TEST_P(LoadTest, MixedCallsWithStopsThenShutdown) {
  // Log records at warn and above only, as a host runs the plug-in by
  // default; a host reading trace records of 200000 calls would be measuring
  // its own reading.
  zestor::Result<std::unique_ptr<host::PluginSession>> started =
      StartPlugin(ProviderExecutable(), GetParam(), "warn");
  ASSERT_TRUE(started.ok()) << started.error().Message();
  session_ = std::move(started).value();
  const pid_t pid = session_->process().pid();

  std::vector<std::shared_ptr<grpc::Channel>> channels;
  for (int i = 0; i < kConnections; ++i) {
    channels.push_back(NewConnection(*session_));
    ASSERT_NE(channels.back(), nullptr);
    ASSERT_TRUE(channels.back()->WaitForConnected(std::chrono::system_clock::now() + kTimeout));
  }
  EXPECT_GE(OpenSockets(pid), kConnections + 1);

  const long total = CallCount();
  const std::vector<MixedCall>& calls = MixedCalls();
  Figures figures;
  std::atomic<bool> callers_done{false};

  auto caller = [&](int id) {
    auto provider = ovplugin6::Provider::NewStub(channels[id % kConnections]);
    for (;;) {
      const long n = figures.started.fetch_add(1);
      if (n >= total) return;
      std::string wrong;
      if (n % kGetFunctionsEvery == kGetFunctionsEvery - 1) {
        wrong = CheckGetFunctions(*provider, 60s);
      } else {
        const MixedCall& call = calls[static_cast<size_t>(n * 7 + id) % calls.size()];
        wrong = CallAndCheck(*provider, call, 60s);
        if (!wrong.empty()) wrong = call.label + ": " + wrong;
      }
      ++figures.answered;
      if (wrong.empty()) {
        ++figures.right;
      } else {
        figures.Wrong(std::move(wrong));
      }
    }
  };

  // StopProvider all along, on a connection of its own; each answers with
  // an empty error and leaves the plug-in serving.
  std::thread stopper([&] {
    std::shared_ptr<grpc::Channel> channel = NewConnection(*session_);
    if (!channel) return;
    auto provider = ovplugin6::Provider::NewStub(channel);
    while (!callers_done) {
      std::this_thread::sleep_for(kStopEvery);
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      ovplugin6::StopProvider_Response response;
      const grpc::Status status =
          provider->StopProvider(&context, ovplugin6::StopProvider_Request(), &response);
      if (!status.ok() || !response.error().empty()) {
        figures.Wrong("StopProvider: " + status.error_message() + " " + response.error());
      }
      ++figures.stops;
    }
  });

  // Memory: resident size once a fifth of the calls is done, then the
  // highest seen from there to the end.
  std::optional<ProcessStatus> warm;
  long peak_after_warm_kib = 0;
  std::thread monitor([&] {
    while (!callers_done) {
      std::this_thread::sleep_for(50ms);
      std::optional<ProcessStatus> now = ReadProcessStatus(pid);
      if (!now) continue;
      if (!warm && figures.answered >= total / 5) warm = now;
      if (warm) peak_after_warm_kib = std::max(peak_after_warm_kib, now->rss_kib);
    }
  });

  const auto begin = std::chrono::steady_clock::now();
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) callers.emplace_back(caller, i);
  for (std::thread& t : callers) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  callers_done = true;
  stopper.join();
  monitor.join();

  const std::optional<ProcessStatus> end = ReadProcessStatus(pid);
  ASSERT_TRUE(end.has_value());
  ASSERT_TRUE(warm.has_value());

  std::cout << "calls: " << figures.answered << " right: " << figures.right
            << " wrong: " << figures.answered - figures.right << " stops: " << figures.stops
            << " seconds: " << seconds << " calls/s: " << figures.answered / seconds << "\n"
            << "VmRSS after warm-up: " << warm->rss_kib
            << " KiB, highest after: " << peak_after_warm_kib
            << " KiB, at the end: " << end->rss_kib << " KiB, VmHWM: " << end->hwm_kib
            << " KiB, threads at the end: " << end->threads << "\n";
  RecordProperty("calls", std::to_string(figures.answered.load()));
  RecordProperty("wrong", std::to_string(figures.answered - figures.right));
  RecordProperty("stops", std::to_string(figures.stops.load()));
  RecordProperty("vmhwm_kib", std::to_string(end->hwm_kib));

  EXPECT_EQ(figures.answered, total);
  EXPECT_EQ(figures.right, total);
  for (const std::string& wrong : figures.wrong) ADD_FAILURE() << wrong;
  EXPECT_GT(figures.stops, 0);
  // Flat: after the warm-up the resident size moves by allocator noise
  // (up to about 11 MiB seen over 200000 calls, no more over 600000), not
  // by a per-call leak: one of 200 bytes a call would add some 30 MiB over
  // the last 160000 of 200000 calls. Under AddressSanitizer the quarantine
  // of freed memory makes the size grow for a long while; there the
  // sanitizer's own leak check at the plug-in's exit, which would change
  // its exit status, takes this one's place.
#if !defined(__SANITIZE_ADDRESS__)
  const long allowed_kib = 16 * 1024 + warm->rss_kib / 10;
  EXPECT_LE(end->rss_kib - warm->rss_kib, allowed_kib)
      << "warm " << warm->rss_kib << " KiB, end " << end->rss_kib << " KiB";
  EXPECT_LE(peak_after_warm_kib - warm->rss_kib, allowed_kib)
      << "warm " << warm->rss_kib << " KiB, peak " << peak_after_warm_kib << " KiB";
#endif

  ShutdownAndExpectCleanEnd(*session_);
}

INSTANTIATE_TEST_SUITE_P(PlainAndMutualTLS, LoadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AutoMTLS" : "Plain";
                         });

}  // namespace
}  // namespace zestor::load
