// Per-request logging costs: a six-field "proto" record on a context built by
// the protocol server's request loggers, written as JSON to a pipe that another
// thread keeps drained; a record below the subsystem's level; and building the
// request's logging context itself.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/environment.h"
#include "logging/output.h"
#include "protocol/internal/logging/protocol_context.h"

namespace {

// A pipe whose reading end is emptied by a thread for as long as it lives.
class DrainedPipe {
 public:
  DrainedPipe() {
    if (::pipe(fds_) != 0) std::abort();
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

// The protocol server's request loggers, writing to `output`.
std::unique_ptr<protocol_logging::RequestLoggers> Loggers(
    const std::shared_ptr<logging::Output>& output, const zestor::Environment& env,
    protocol_logging::RequestLoggers::Making making) {
  return std::make_unique<protocol_logging::RequestLoggers>(
      ovsdklog::Options{ovsdklog::WithOutput(output)},
      ovsdklog::Options{ovsdklog::WithOutput(output), ovsdklog::WithLogName("zestor"),
                        ovsdklog::WithLevelFromEnv("OV_LOG_PROVIDER", {"zestor"}, env)},
      std::vector<std::string>{"OV_LOG_SDK", "OV_LOG_SDK_PROTO", "OV_LOG_PROVIDER_ZESTOR"}, env,
      making);
}

zestor::Context RequestContext(const protocol_logging::RequestLoggers& loggers) {
  zestor::Context ctx = loggers.Init(
      zestor::Context(),
      {.address = "registry.orvane.io/acme/zestor", .rpc = "CallFunction", .version = "6.7"});
  // What the protocol server derives on top: the stoppable context and the
  // start time.
  auto [stoppable, cancel] = ctx.WithCancel();
  return stoppable.WithValue("request-start", std::chrono::steady_clock::now());
}

zestor::Context RequestContext(const std::shared_ptr<logging::Output>& output,
                               const zestor::Environment& env) {
  return RequestContext(
      *Loggers(output, env, protocol_logging::RequestLoggers::Making::kPerRequest));
}

// Four fields from the context (ov_req_id, ov_rpc, ov_provider_addr,
// ov_proto_version) and two from the call.
void BM_ProtoRecordSixFieldsToPipe(benchmark::State& state) {
  DrainedPipe pipe;
  zestor::MapEnvironment env;
  zestor::Context ctx = RequestContext(std::make_shared<logging::FdOutput>(pipe.write_fd()), env);
  for (auto _ : state) {
    protocol_logging::ProtocolTrace(ctx, "Received downstream response",
                                    {"diagnostic_error_count", 0, "ov_req_duration_ms", 12});
  }
}
BENCHMARK(BM_ProtoRecordSixFieldsToPipe);

// The same record handed to an output that discards it: the cost of the
// context lookups, field merging and formatting without the system call.
class DiscardOutput final : public logging::Output {
 public:
  zestor::Error Write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return zestor::Error();
  }
};

void BM_ProtoRecordSixFieldsDiscarded(benchmark::State& state) {
  zestor::MapEnvironment env;
  zestor::Context ctx = RequestContext(std::make_shared<DiscardOutput>(), env);
  for (auto _ : state) {
    protocol_logging::ProtocolTrace(ctx, "Received downstream response",
                                    {"diagnostic_error_count", 0, "ov_req_duration_ms", 12});
  }
}
BENCHMARK(BM_ProtoRecordSixFieldsDiscarded);

// A bare write of a record-sized buffer to the same kind of pipe, for scale.
void BM_BareRecordSizedWriteToPipe(benchmark::State& state) {
  DrainedPipe pipe;
  const std::string bytes(330, 'x');
  for (auto _ : state) {
    benchmark::DoNotOptimize(::write(pipe.write_fd(), bytes.data(), bytes.size()));
  }
}
BENCHMARK(BM_BareRecordSizedWriteToPipe);

// "OV_LOG_SDK_PROTO" at warn: a trace record is dropped by the subsystem level.
void BM_ProtoRecordBelowSubsystemLevel(benchmark::State& state) {
  DrainedPipe pipe;
  zestor::MapEnvironment env({{"OV_LOG_SDK_PROTO", "warn"}});
  zestor::Context ctx = RequestContext(std::make_shared<logging::FdOutput>(pipe.write_fd()), env);
  for (auto _ : state) {
    protocol_logging::ProtocolTrace(ctx, "Received downstream response",
                                    {"diagnostic_error_count", 0, "ov_req_duration_ms", 12});
  }
}
BENCHMARK(BM_ProtoRecordBelowSubsystemLevel);

// "OV_LOG_SDK" at off and no level of the subsystem's own: dropped by the
// subsystem logger's level after the context lookup.
void BM_ProtoRecordBelowLoggerLevel(benchmark::State& state) {
  DrainedPipe pipe;
  zestor::MapEnvironment env({{"OV_LOG_SDK", "off"}});
  zestor::Context ctx = RequestContext(std::make_shared<logging::FdOutput>(pipe.write_fd()), env);
  for (auto _ : state) {
    protocol_logging::ProtocolTrace(ctx, "Received downstream response",
                                    {"diagnostic_error_count", 0, "ov_req_duration_ms", 12});
  }
}
BENCHMARK(BM_ProtoRecordBelowLoggerLevel);

// Building one request's logging context with the loggers made for it
// (three loggers, request id, fields).
void BM_BuildRequestContext(benchmark::State& state) {
  DrainedPipe pipe;
  zestor::MapEnvironment env;
  auto loggers = Loggers(std::make_shared<logging::FdOutput>(pipe.write_fd()), env,
                         protocol_logging::RequestLoggers::Making::kPerRequest);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RequestContext(*loggers));
  }
}
BENCHMARK(BM_BuildRequestContext);

// The same as the protocol server builds it: the loggers made once, the
// request fields set in one derivation.
void BM_BuildRequestContextLoggersMadeOnce(benchmark::State& state) {
  DrainedPipe pipe;
  zestor::MapEnvironment env;
  auto loggers = Loggers(std::make_shared<logging::FdOutput>(pipe.write_fd()), env,
                         protocol_logging::RequestLoggers::Making::kOnce);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RequestContext(*loggers));
  }
}
BENCHMARK(BM_BuildRequestContextLoggersMadeOnce);

}  // namespace
