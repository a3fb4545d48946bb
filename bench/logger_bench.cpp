// The structured logger's costs: a record below the level, and a six-field
// JSON record including its single write to a pipe that another thread keeps
// drained, or handed to the batching sink that standard error uses.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "logging/batching_fd_output.h"
#include "logging/logger.h"

namespace {

// A pipe whose reading end is emptied by a thread for as long as it lives.
class DrainedPipe {
 public:
  DrainedPipe() {
    if (::pipe(fds_) != 0) std::abort();
    // A roomy pipe, so that the writer measures its own work rather than
    // waiting for the reader to be scheduled.
    (void)::fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20);
    reader_ = std::thread([this] {
      char buf[1 << 16];
      while (::read(fds_[0], buf, sizeof buf) > 0) {
      }
    });
  }
  ~DrainedPipe() {
    ::close(fds_[1]);
    reader_.join();
    ::close(fds_[0]);
  }
  int write_fd() const { return fds_[1]; }

 private:
  int fds_[2];
  std::thread reader_;
};

// The six-field record the protocol server writes at the end of a request,
// once per iteration.
void LogSixFieldRecords(benchmark::State& state, logging::Logger& log) {
  const std::string rpc = "CallFunction";
  const zestor::Error err = zestor::Error::New("downstream failed");
  for (auto _ : state) {
    log.Debug("Served request",
              {"ov_req_id", "5b1f0c7e-2d3a-4f4e-9a8b-1c2d3e4f5a6b", "ov_rpc", rpc,
               "ov_provider_addr", "registry.example/zestor/zestor", "ov_proto_version", "6.7",
               "ov_req_duration_ms", int64_t{12}, "error", err});
  }
}

void BM_RecordBelowLevel(benchmark::State& state) {
  auto log = logging::NewLogger({.Level = logging::Level::Info, .JSONFormat = true});
  const std::string rpc = "CallFunction";
  for (auto _ : state) {
    log->Trace("Received request",
               {"ov_rpc", rpc, "ov_req_id", "5b1f0c7e-2d3a-4f4e-9a8b-1c2d3e4f5a6b", "attempt", 3,
                "ok", true});
  }
}
BENCHMARK(BM_RecordBelowLevel);

void BM_SixFieldJSONRecordToPipe(benchmark::State& state) {
  DrainedPipe pipe;
  auto log = logging::NewLogger({.Name = "sdk.proto",
                                 .Level = logging::Level::Trace,
                                 .Output = std::make_shared<logging::FdOutput>(pipe.write_fd()),
                                 .JSONFormat = true});
  LogSixFieldRecords(state, *log);
}
BENCHMARK(BM_SixFieldJSONRecordToPipe);

void BM_SixFieldJSONRecordWithLocationToPipe(benchmark::State& state) {
  DrainedPipe pipe;
  auto log = logging::NewLogger({.Name = "sdk.proto",
                                 .Level = logging::Level::Trace,
                                 .Output = std::make_shared<logging::FdOutput>(pipe.write_fd()),
                                 .JSONFormat = true,
                                 .IncludeLocation = true})
                 ->With({"ov_req_id", "5b1f0c7e-2d3a-4f4e-9a8b-1c2d3e4f5a6b", "ov_rpc",
                         "CallFunction", "ov_provider_addr", "registry.example/zestor/zestor"});
  for (auto _ : state) {
    log->Trace("Received request",
               {"ov_proto_version", "6.7", "ov_req_duration_ms", int64_t{12}, "ok", true});
  }
}
BENCHMARK(BM_SixFieldJSONRecordWithLocationToPipe);

// A pipe emptied by a child process, so that the CPU time of this process
// is the logger's and its sink's alone.
class PipeDrainedByChild {
 public:
  PipeDrainedByChild() {
    if (::pipe(fds_) != 0) std::abort();
    (void)::fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20);
    child_ = ::fork();
    if (child_ < 0) std::abort();
    if (child_ == 0) {
      ::close(fds_[1]);
      char buf[1 << 16];
      while (::read(fds_[0], buf, sizeof buf) > 0) {
      }
      ::_exit(0);
    }
    ::close(fds_[0]);
  }
  ~PipeDrainedByChild() {
    ::close(fds_[1]);
    (void)::waitpid(child_, nullptr, 0);
  }
  int write_fd() const { return fds_[1]; }

 private:
  int fds_[2];
  pid_t child_ = -1;
};

// The record as the plug-in writes it to standard error: handed to the
// batching sink, whose thread writes it later together with others. The CPU
// time is the whole process's, the sink's thread included.
void BM_SixFieldJSONRecordToPipeBatched(benchmark::State& state) {
  PipeDrainedByChild pipe;
  auto sink = std::make_shared<logging::BatchingFdOutput>(pipe.write_fd(),
                                                          std::chrono::milliseconds(1));
  auto log = logging::NewLogger(
      {.Name = "sdk.proto", .Level = logging::Level::Trace, .Output = sink, .JSONFormat = true});
  LogSixFieldRecords(state, *log);
  (void)sink->Flush();  // the last batch's write counts too
}
BENCHMARK(BM_SixFieldJSONRecordToPipeBatched)->MeasureProcessCPUTime();

}  // namespace

namespace {

// The floor under the record benchmarks: one write(2) of a record-sized
// buffer to the same kind of pipe.
void BM_BareWriteToPipe(benchmark::State& state) {
  DrainedPipe pipe;
  const std::string record(330, 'x');
  for (auto _ : state) {
    if (::write(pipe.write_fd(), record.data(), record.size()) < 0) std::abort();
  }
}
BENCHMARK(BM_BareWriteToPipe);

// Formatting alone: the same record into a sink that keeps nothing.
class NullOutput : public logging::Output {
 public:
  zestor::Error Write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return {};
  }
};

void BM_SixFieldJSONRecordFormatOnly(benchmark::State& state) {
  auto log = logging::NewLogger({.Name = "sdk.proto",
                                 .Level = logging::Level::Trace,
                                 .Output = std::make_shared<NullOutput>(),
                                 .JSONFormat = true});
  LogSixFieldRecords(state, *log);
}
BENCHMARK(BM_SixFieldJSONRecordFormatOnly);

}  // namespace
