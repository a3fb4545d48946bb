// The plug-in benchmarks: the executable driven the way a host drives it,
// side by side with the floor server, in interleaved pairs of runs (ours,
// floor, ours, floor ...). Each figure is printed as ours, floor and the
// median of the per-pair ratios.
//
//   plugin_bench --plugin PATH --floor PATH [--sessions N] [--calls N]
//                [--rounds N] [--seconds S] [--growth-calls N]
//                [--phases session,sequential,load] [--functions between,regex]
//
// "--phases large" measures the server's peak resident memory for one large
// string argument instead, above the idle process (`--large-mib N`, 200 by
// default; `--rounds` pairs):
//
//   plugin_bench --plugin PATH --floor PATH --phases large [--large-mib N]
//
// The start-up phase compares two builds of the plug-in instead (the static
// release executable against a dynamic build), with the same session timer:
//
//   plugin_bench --plugin PATH --baseline PATH --phases startup [--sessions N]
//
// "--phases compare" measures a change: the sequential calls of two builds of
// the plug-in (`--plugin` the new one, `--baseline` the old one) and the
// floor, rotated round by round in one run; each round gives a p50 and a CPU
// time per call (user + system of the server), and the new build's medians
// are set against the old build's own spread over its rounds:
//
//   plugin_bench --plugin NEW --baseline OLD --floor PATH --phases compare
//                [--calls N] [--rounds N]
//
// Run it under taskset so that the driver and both servers share the same
// cores (bench/run.sh and bench/startup.sh do).
#include <grpcpp/grpcpp.h>
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/channel.h"
#include "tools/host/client_certificate.h"
#include "tools/host/host_environment.h"
#include "tools/host/plugin_process.h"
#include "tools/host/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using zestor::host::ClientCertificate;

struct Options {
  std::string plugin;
  std::string floor;
  std::string baseline;  // another build of the plug-in, for "startup"
  int sessions = 30;
  int calls = 20000;
  int rounds = 5;
  double seconds = 2.0;
  int growth_calls = 200000;
  // Which benchmarks run: any of "session", "sequential", "load", "startup",
  // "large".
  std::string phases = "session,sequential,load";
  // Which functions the sequential phase calls: "between", "regex" or both.
  std::string functions = "between,regex";
  int large_mib = 200;
};

// Ends the whole driver with status 1, also when one of Load's caller threads runs into it. Being
// noreturn, it lets callers use a result's value straight after the ok() check.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "plugin_bench: %s\n", what.c_str());
  std::exit(1);
}

// Takes the values by copy because it sorts them. The caller's vector keeps its order, which
// MedianRatio needs to match up pairs. An empty input gives 0.
double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Picks the nearest rank and does not interpolate. For 30 values and q = 0.9, 0.9 * 29 + 0.5 =
  // 26.6 is cut to index 26, the 27th smallest.
  size_t index = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}
double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }

// The conversion to double keeps fractions of a microsecond, so 1500 ns gives 1.5.
double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Which server a run starts, and how its logging is set.
struct Target {
  std::string name;
  std::string executable;
  // Launch copies these over the host environment's extra variables. The canned directory variable
  // is set after that, so it wins over an entry of the same name here.
  std::map<std::string, std::string> extra_env;
};

// Used for the second target built from our executable, so that SequentialBench can compare one
// binary under two environments.
std::map<std::string, std::string> LoggingOff() {
  return {{"OV_LOG_SDK", "off"},
          {"OV_LOG_SDK_PROTO", "off"},
          {"OV_LOG_SDK_FRAMEWORK", "off"},
          {"OV_LOG_PROVIDER_ZESTOR", "off"}};
}

// One started server with its socket directory and channel.
struct Running {
  // Declared first so that it goes last, after the process.
  std::unique_ptr<zestor::host::TempDir> dir;
  std::unique_ptr<zestor::host::PluginProcess> process;
  // Channel takes the socket address and the server's certificate from here, so it has to be
  // filled before a channel is made.
  zestor::host::Handshake handshake;
  std::shared_ptr<grpc::Channel> channel;
  // Runs from just before the process is started until its handshake line has been read.
  // Connecting and the first call are not part of it.
  Clock::duration to_handshake{};
};

// Declared ahead of its definition because Launch needs it. It returns an empty string until
// SaveCanned has finished.
std::string CannedDir();  // set once the plug-in's listing answers are saved

// Starts the target in a fresh socket directory and returns once the handshake is in. It opens no
// channel: callers pass the result to Channel, and later to Shutdown. A failure on the way ends
// the driver.
Running Launch(const Target& target, const ClientCertificate& client) {
  Running run;
  zestor::Result<zestor::host::TempDir> dir = zestor::host::TempDir::Make("zestor-bench-");
  if (!dir.ok()) Fail(dir.error().Message());
  // Held by pointer so that a Running can start out empty, as in the arrays of the sequential and
  // load benchmarks, and be assigned later.
  run.dir = std::make_unique<zestor::host::TempDir>(std::move(dir).value());
  zestor::host::HostEnvironment env;
  env.socket_dir = run.dir->path();
  env.client_cert_pem = client.cert_pem;
  env.extra = target.extra_env;
  // Empty only for the launch made by SaveCanned itself. Later launches set the variable for our
  // plug-in as well as for the floor, so both start with the same addition to their environment.
  if (!CannedDir().empty()) env.extra["ZESTOR_FLOOR_CANNED_DIR"] = CannedDir();
  // The clock starts after the temporary directory is made, so creating it does not count.
  // Building the environment, in the next statement, does.
  const Clock::time_point start = Clock::now();
  auto process = zestor::host::PluginProcess::Start({target.executable, {}, env.Build()});
  if (!process.ok()) Fail(process.error().Message());
  run.process = std::move(process).value();
  auto handshake = run.process->ReadHandshake(std::chrono::milliseconds(20000));
  if (!handshake.ok()) Fail(target.name + ": " + handshake.error().Message());
  run.to_handshake = Clock::now() - start;
  run.handshake = handshake.value();
  return run;
}

// Opens a mutual TLS connection with the certificate the server announced and the client pair
// whose certificate Launch put in the environment. It returns only when connected, so the TLS
// handshake never falls into the first timed call. LoadBench passes ids 0 to 3 to get four
// separate connections.
std::shared_ptr<grpc::Channel> Channel(const Running& run, const ClientCertificate& client,
                                       int id) {
  // The handshake line carries the certificate as base64 DER, while gRPC's credentials options
  // take PEM.
  zestor::Result<std::string> server_pem =
      zestor::host::CertificatePemFromBase64Der(run.handshake.server_cert_base64);
  if (!server_pem.ok()) Fail(server_pem.error().Message());
  grpc::SslCredentialsOptions ssl;
  // The server's own certificate is the sole trust root, so the connection succeeds only with a
  // server that proves itself against it.
  ssl.pem_root_certs = server_pem.value();
  ssl.pem_cert_chain = client.cert_pem;
  ssl.pem_private_key = client.key_pem;
  grpc::ChannelArguments args;
  args.SetMaxReceiveMessageSize(zestor::host::kMaxMessageSize);
  args.SetMaxSendMessageSize(zestor::host::kMaxMessageSize);
  // The target is a socket path, which is no host name a certificate could carry. The name check
  // is therefore made against "localhost".
  args.SetSslTargetNameOverride("localhost");
  // A distinct argument gives each channel its own connection.
  args.SetInt("zestor.bench.connection", id);
  auto channel =
      grpc::CreateCustomChannel("unix:" + run.handshake.address, grpc::SslCredentials(ssl), args);
  // gRPC channels connect lazily. This call starts the connection and waits up to 20 seconds for
  // it.
  if (!channel->WaitForConnected(std::chrono::system_clock::now() + std::chrono::seconds(20))) {
    Fail("no connection to " + run.handshake.address);
  }
  return channel;
}

// Waits up to 20 s for the process to end, without reaping it, so that the
// launcher's own wait (which polls every 10 ms) finds it ended at its first
// look and the time of the exit is not rounded up to that poll's period.
void AwaitExit(pid_t pid) {
  const int fd = pidfd_open(pid, 0);
  if (fd < 0) Fail("pidfd_open: " + std::string(std::strerror(errno)));
  pollfd ended{fd, POLLIN, 0};
  int n;
  while ((n = poll(&ended, 1, 20000)) < 0 && errno == EINTR) {
  }
  close(fd);
  if (n < 0) Fail("poll: " + std::string(std::strerror(errno)));
  if (n == 0) Fail("server did not exit");
}

// Asks the server to stop, waits for its exit and requires status 0.
void Shutdown(Running& run, const std::shared_ptr<grpc::Channel>& channel) {
  auto controller = plugin::GRPCController::NewStub(channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  plugin::Empty request, response;
  (void)controller->Shutdown(&context, request, &response);
  AwaitExit(run.process->pid());
  std::optional<zestor::host::ExitStatus> status =
      run.process->Wait(std::chrono::milliseconds(20000));
  if (!status) Fail("server did not exit");
  if (!status->exited || status->code != 0) Fail("server ended with " + status->ToString());
}

// MessagePack forms of the arguments.
std::string PackInt(int value) { return std::string(1, static_cast<char>(value)); }
// Writes the MessagePack short string form, whose first byte is 0xa0 plus the length. The length
// has five bits, so the text may have at most 31 bytes. "server-42" has 9 bytes and gets 0xa9; the
// pattern in Regex has 15 and gets 0xaf.
std::string PackString(const std::string& text) {
  return std::string(1, static_cast<char>(0xa0 | text.size())) + text;
}

ovplugin6::CallFunction_Request Between() {
  ovplugin6::CallFunction_Request request;
  request.set_name("between");
  // MessagePack writes the integers 0 to 127 as a single byte of the same value, so these
  // arguments are the bytes 0x01, 0x0a and 0x05. PackInt covers just that range.
  for (int value : {1, 10, 5}) request.add_arguments()->set_msgpack(PackInt(value));
  return request;
}
// The text matches the pattern, as Call accepts no answer but true: "server", a hyphen, then "42".
ovplugin6::CallFunction_Request Regex() {
  ovplugin6::CallFunction_Request request;
  request.set_name("regex");
  request.add_arguments()->set_msgpack(PackString("^[a-z]+-[0-9]+$"));
  request.add_arguments()->set_msgpack(PackString("server-42"));
  return request;
}
ovplugin6::CallFunction_Request Positive() {
  ovplugin6::CallFunction_Request request;
  request.set_name("positive");
  request.add_arguments()->set_msgpack(PackInt(7));
  return request;
}

// One checked round trip. The context is made anew each time because gRPC allows a ClientContext
// to serve one call only.
void Call(ovplugin6::Provider::Stub& stub, const ovplugin6::CallFunction_Request& request) {
  grpc::ClientContext context;
  ovplugin6::CallFunction_Response response;
  grpc::Status status = stub.CallFunction(&context, request, &response);
  if (!status.ok()) Fail("CallFunction failed: " + status.error_message());
  // 0xc3 is MessagePack's true. The check is made on the timed calls too and costs the same for
  // each server, so requests used with Call must be ones whose answer is true.
  if (response.result().msgpack() != "\xc3") Fail("CallFunction did not answer true");
}

// CPU time (user + system) of a process, in microseconds.
double CpuMicros(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses, and it may itself hold spaces or
  // parentheses. Searching for the last one finds its real end; skipping two characters then lands
  // on field 3.
  size_t close = text.rfind(')');
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  // Counting starts at 3 to follow the numbering of proc(5), where utime is field 14 and stime
  // field 15.
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) {
      stime = std::stod(field);
      break;
    }
  }
  // The kernel reports clock ticks. At 100 ticks a second, 150 user and 50 system ticks give
  // 2,000,000 us, and one tick is 10,000 us, so differences over short runs are coarse.
  return (utime + stime) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A "VmHWM" or "VmRSS" figure of /proc/PID/status, in KiB.
double StatusKiB(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // Tests for the key at the start of the line, colon included. std::stod skips the blanks
    // before the number and stops at the "kB" after it.
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
  }
  return 0;
}

// Written once, at the end of SaveCanned, and read by Launch. The directory belongs to main, which
// keeps it until the benchmarks are over.
std::string canned_dir;
std::string CannedDir() { return canned_dir; }

// Saves the plug-in's listing answers for the floor to serve.
void SaveCanned(const Target& ours, const ClientCertificate& client, zestor::host::TempDir& dir) {
  // Has to run before the floor is first launched, because the floor loads its canned answers as
  // it starts.
  Running run = Launch(ours, client);
  auto channel = Channel(run, client, 0);
  auto stub = ovplugin6::Provider::NewStub(channel);
  // Writes raw serialized bytes. The names passed in must be the ones the floor server looks for.
  // The temporary stream is closed at the end of the statement, so the file is complete by then.
  auto save = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() + "/" + name, std::ios::binary) << bytes;
  };
  {
    grpc::ClientContext context;
    ovplugin6::GetProviderSchema_Response response;
    if (!stub->GetProviderSchema(&context, {}, &response).ok()) Fail("GetProviderSchema");
    save("GetProviderSchema.bin", response.SerializeAsString());
  }
  {
    grpc::ClientContext context;
    ovplugin6::GetFunctions_Response response;
    if (!stub->GetFunctions(&context, {}, &response).ok()) Fail("GetFunctions");
    save("GetFunctions.bin", response.SerializeAsString());
  }
  {
    grpc::ClientContext context;
    ovplugin6::GetMetadata_Response response;
    if (!stub->GetMetadata(&context, {}, &response).ok()) Fail("GetMetadata");
    save("GetMetadata.bin", response.SerializeAsString());
  }
  Shutdown(run, channel);
  // Set last, so the launch above runs without the variable and later ones have the full set of
  // files.
  canned_dir = dir.path();
}

void PrintRow(const std::string& what, double ours, double floor, double ratio,
              const std::string& unit) {
  std::printf("%-44s %12.1f %12.1f %8.3f  %s\n", what.c_str(), ours, floor, ratio, unit.c_str());
  std::fflush(stdout);
}
void PrintHeader(const std::string& title, const std::string& first = "ours",
                 const std::string& second = "floor") {
  std::printf("\n== %s\n%-44s %12s %12s %8s\n", title.c_str(), "", first.c_str(), second.c_str(),
              "ratio");
}

// Per pair: our value over the floor's; the median of those.
double MedianRatio(const std::vector<double>& ours, const std::vector<double>& floor) {
  std::vector<double> ratios;
  // Element i of both vectors must come from the same pair. With ours 10, 12, 40 and floor 5, 10,
  // 20 the ratios are 2, 1.2 and 2, with median 2, while the ratio of the medians would be 12 / 10
  // = 1.2.
  for (size_t i = 0; i < ours.size() && i < floor.size(); ++i) ratios.push_back(ours[i] / floor[i]);
  return Median(ratios);
}

// What a timed session does after the handshake, and how its figures print.
struct SessionKind {
  std::string title;
  bool schema = true;  // GetProviderSchema before the call
  std::string run_label = "whole session";
  int warmup = 0;  // pairs run first and left out of the figures
};

struct SessionFigures {
  std::vector<double> handshake[2], total[2];
};

// Whole sessions in interleaved pairs: exec, handshake, connect,
// [GetProviderSchema,] one CallFunction, Shutdown, exit with status 0.
SessionFigures SessionBench(const Target& first, const Target& second, const SessionKind& kind,
                            const ClientCertificate& client, int sessions) {
  SessionFigures figures;
  const Target* targets[2] = {&first, &second};
  for (int i = -kind.warmup; i < sessions; ++i) {
    for (int k = 0; k < 2; ++k) {
      // Alternate which side goes first in a pair.
      const int side = (i % 2 == 0) ? k : 1 - k;
      const Clock::time_point start = Clock::now();
      Running run = Launch(*targets[side], client);
      auto channel = Channel(run, client, 0);
      auto stub = ovplugin6::Provider::NewStub(channel);
      if (kind.schema) {
        grpc::ClientContext context;
        ovplugin6::GetProviderSchema_Response response;
        if (!stub->GetProviderSchema(&context, {}, &response).ok()) Fail("GetProviderSchema");
      }
      Call(*stub, Between());
      Shutdown(run, channel);
      if (i < 0) continue;
      figures.total[side].push_back(Micros(Clock::now() - start));
      figures.handshake[side].push_back(Micros(run.to_handshake));
    }
  }
  const std::vector<double>* hs = figures.handshake;
  const std::vector<double>* total = figures.total;
  PrintHeader(kind.title + " (" + std::to_string(sessions) + " pairs, us)", first.name,
              second.name);
  PrintRow("exec to handshake p50", Median(hs[0]), Median(hs[1]), MedianRatio(hs[0], hs[1]), "");
  PrintRow("exec to handshake p90", Quantile(hs[0], 0.9), Quantile(hs[1], 0.9),
           Quantile(hs[0], 0.9) / Quantile(hs[1], 0.9), "");
  PrintRow(kind.run_label + " p50", Median(total[0]), Median(total[1]),
           MedianRatio(total[0], total[1]), "");
  PrintRow(kind.run_label + " p90", Quantile(total[0], 0.9), Quantile(total[1], 0.9),
           Quantile(total[0], 0.9) / Quantile(total[1], 0.9), "");
  return figures;
}

// The start-up targets of the static release executable against a dynamic
// build, on the median of the per-pair ratios.
void PrintStartupVerdict(const SessionFigures& figures) {
  struct Goal {
    const char* what;
    const std::vector<double>* values;
    double limit;
  };
  const Goal goals[] = {{"exec to handshake p50", figures.handshake, 0.70},
                        {"whole run p50", figures.total, 0.85}};
  for (const Goal& goal : goals) {
    const double ratio = MedianRatio(goal.values[0], goal.values[1]);
    std::printf("%-44s %8.3f  target <= %.2f: %s\n", goal.what, ratio, goal.limit,
                ratio <= goal.limit ? "met" : "missed");
  }
}

// Three servers, each with one connection, for the sequential phases.
struct ThreeServers {
  Running runs[3];
  std::shared_ptr<grpc::Channel> channels[3];
  std::unique_ptr<ovplugin6::Provider::Stub> stubs[3];

  ThreeServers(const Target* const (&targets)[3], const ClientCertificate& client) {
    for (int k = 0; k < 3; ++k) {
      runs[k] = Launch(*targets[k], client);
      channels[k] = Channel(runs[k], client, 0);
      stubs[k] = ovplugin6::Provider::NewStub(channels[k]);
    }
  }
  void ShutdownAll() {
    for (int k = 0; k < 3; ++k) Shutdown(runs[k], channels[k]);
  }
};

struct SequentialFunction {
  std::string name;
  ovplugin6::CallFunction_Request request;
};
std::vector<SequentialFunction> SequentialFunctions(const std::string& wanted) {
  std::vector<SequentialFunction> functions;
  for (SequentialFunction function :
       {SequentialFunction{"between", Between()}, SequentialFunction{"regex", Regex()}}) {
    if (wanted.find(function.name) != std::string::npos) functions.push_back(std::move(function));
  }
  return functions;
}

// One round on one server: 200 warm-up calls, then `calls` timed ones.
struct RoundFigures {
  double p50 = 0;
  double p99 = 0;
  double cpu_per_call = 0;  // user + system of the server, us
};
RoundFigures SequentialRound(ovplugin6::Provider::Stub& stub, pid_t pid,
                             const ovplugin6::CallFunction_Request& request, int calls) {
  for (int w = 0; w < 200; ++w) Call(stub, request);
  std::vector<double> latencies;
  latencies.reserve(calls);
  const double cpu_before = CpuMicros(pid);
  for (int c = 0; c < calls; ++c) {
    const Clock::time_point start = Clock::now();
    Call(stub, request);
    latencies.push_back(Micros(Clock::now() - start));
  }
  RoundFigures figures;
  figures.cpu_per_call = (CpuMicros(pid) - cpu_before) / calls;
  figures.p50 = Quantile(latencies, 0.5);
  figures.p99 = Quantile(std::move(latencies), 0.99);
  return figures;
}

// The rounds of one function on three servers, rotated so that each takes
// each place in turn: figures[k][round].
void RotatedRounds(ThreeServers& servers, const ovplugin6::CallFunction_Request& request,
                   int rounds, int per_round, std::vector<RoundFigures> (&figures)[3]) {
  for (int round = 0; round < rounds; ++round) {
    for (int j = 0; j < 3; ++j) {
      const int k = (round + j) % 3;
      figures[k].push_back(
          SequentialRound(*servers.stubs[k], servers.runs[k].process->pid(), request, per_round));
    }
  }
}

std::vector<double> Column(const std::vector<RoundFigures>& rounds, double RoundFigures::*field) {
  std::vector<double> values;
  for (const RoundFigures& round : rounds) values.push_back(round.*field);
  return values;
}

// 2. Sequential round trips on one connection, in rounds that alternate the
// three servers: ours with default logging, the floor, ours with logging off.
void SequentialBench(const Target& ours, const Target& ours_quiet, const Target& floor,
                     const ClientCertificate& client, int calls, int rounds,
                     const std::string& functions) {
  ThreeServers servers({&ours, &floor, &ours_quiet}, client);
  const int per_round = std::max(1, calls / rounds);
  for (const SequentialFunction& function : SequentialFunctions(functions)) {
    std::vector<RoundFigures> figures[3];
    RotatedRounds(servers, function.request, rounds, per_round, figures);
    std::vector<double> p50[3], p99[3];
    for (int k = 0; k < 3; ++k) {
      p50[k] = Column(figures[k], &RoundFigures::p50);
      p99[k] = Column(figures[k], &RoundFigures::p99);
    }
    PrintHeader("2. sequential \"" + function.name + "\" (" + std::to_string(per_round * rounds) +
                " calls per server, us)");
    PrintRow("p50, default logging", Median(p50[0]), Median(p50[1]), MedianRatio(p50[0], p50[1]),
             "");
    PrintRow("p99, default logging", Median(p99[0]), Median(p99[1]), MedianRatio(p99[0], p99[1]),
             "");
    PrintRow("p50, logging off", Median(p50[2]), Median(p50[1]), MedianRatio(p50[2], p50[1]), "");
    PrintRow("p50 default / p50 logging off", Median(p50[0]), Median(p50[2]),
             MedianRatio(p50[0], p50[2]), "(ours default vs ours off)");
  }
  servers.ShutdownAll();
  // The records went to standard error, which the launcher drained.
  std::printf("standard error drained from ours (default logging): %zu bytes\n",
              servers.runs[0].process->Stderr().size());
}

// Compares two builds of the plug-in on sequential calls, with the floor in
// the same rotation, so that the machine's drift between rounds touches all
// three alike.
void CompareBench(const Target& ours, const Target& old_build, const Target& floor,
                  const ClientCertificate& client, int calls, int rounds,
                  const std::string& functions) {
  ThreeServers servers({&ours, &old_build, &floor}, client);
  const int per_round = std::max(1, calls / rounds);
  for (const SequentialFunction& function : SequentialFunctions(functions)) {
    std::vector<RoundFigures> figures[3];
    RotatedRounds(servers, function.request, rounds, per_round, figures);
    PrintHeader("compare \"" + function.name + "\" (" + std::to_string(rounds) + " rounds of " +
                    std::to_string(per_round) + " calls, us)",
                "new", "old");
    struct Figure {
      const char* what;
      double RoundFigures::*field;
    };
    for (const Figure& figure : {Figure{"call p50", &RoundFigures::p50},
                                 Figure{"CPU per call", &RoundFigures::cpu_per_call}}) {
      const std::vector<double> fresh = Column(figures[0], figure.field);
      const std::vector<double> old = Column(figures[1], figure.field);
      const double old_high = *std::max_element(old.begin(), old.end());
      const double median = Median(fresh);
      PrintRow(figure.what, median, Median(old), MedianRatio(fresh, old), "");
      std::printf(
          "  old rounds %.2f..%.2f, new rounds %.2f..%.2f, floor median %.2f: new median %s\n",
          *std::min_element(old.begin(), old.end()), old_high,
          *std::min_element(fresh.begin(), fresh.end()),
          *std::max_element(fresh.begin(), fresh.end()), Median(Column(figures[2], figure.field)),
          median <= old_high ? "within or below the old spread" : "ABOVE the old spread");
    }
  }
  servers.ShutdownAll();
}

struct LoadResult {
  double calls_per_second = 0;
  // CPU time of the server process; the driver's own is not included.
  double cpu_us_per_call = 0;
  long calls = 0;
};

// `callers` threads over `connections` channels, calling mixed functions for
// `seconds` (or until `call_limit` calls when given).
LoadResult Load(std::vector<std::unique_ptr<ovplugin6::Provider::Stub>>& stubs, pid_t pid,
                int callers, double seconds, long call_limit) {
  const std::vector<ovplugin6::CallFunction_Request> mix = {Between(), Regex(), Positive()};
  std::atomic<long> calls{0};
  std::atomic<bool> stop{false};
  const double cpu_before = CpuMicros(pid);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int t = 0; t < callers; ++t) {
    threads.emplace_back([&, t] {
      ovplugin6::Provider::Stub& stub = *stubs[t % stubs.size()];
      // Each thread starts at its own place in the mix, so that callers do not ask for the same
      // function in step: thread 0 begins with between, 1 with regex, 2 with positive.
      for (size_t i = t;; ++i) {
        if (stop.load(std::memory_order_relaxed)) break;
        Call(stub, mix[i % mix.size()]);
        // Relaxed order is enough, as the counter guards no other data and the total is read after
        // the threads are joined.
        long done = calls.fetch_add(1, std::memory_order_relaxed) + 1;
        // A positive call_limit makes the time irrelevant. Calls already under way still finish
        // and count, so 8 callers with a limit of 10000 may end at up to 10007. The stop flag is
        // raised only after a call, so the total is at least 1 and can be divided by.
        if (call_limit > 0 ? done >= call_limit : Clock::now() >= end) stop = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Measured to the end of the last call, not taken from the requested seconds, so the calls that
  // overrun are matched by the time they took.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  LoadResult result;
  result.calls = calls.load();
  result.calls_per_second = static_cast<double>(result.calls) / elapsed;
  result.cpu_us_per_call = (CpuMicros(pid) - cpu_before) / static_cast<double>(result.calls);
  return result;
}

// 3 and 4. Throughput and CPU per call at 1, 8 and 64 callers; peak RSS
// during that; then RSS after 10000 and after `growth_calls` calls.
void LoadBench(const Target& ours, const Target& floor, const ClientCertificate& client, int rounds,
               double seconds, long growth_calls) {
  const Target* targets[2] = {&ours, &floor};
  Running runs[2];
  std::vector<std::shared_ptr<grpc::Channel>> channels[2];
  std::vector<std::unique_ptr<ovplugin6::Provider::Stub>> stubs[2];
  constexpr int kConnections = 4;
  for (int k = 0; k < 2; ++k) {
    runs[k] = Launch(*targets[k], client);
    for (int c = 0; c < kConnections; ++c) {
      channels[k].push_back(Channel(runs[k], client, c));
      stubs[k].push_back(ovplugin6::Provider::NewStub(channels[k].back()));
    }
  }
  PrintHeader("3. throughput, mixed functions, " + std::to_string(kConnections) + " connections (" +
              std::to_string(rounds) + " pairs of " + std::to_string(seconds) + " s)");
  for (int callers : {1, 8, 64}) {
    std::vector<double> rate[2], cpu[2];
    for (int round = 0; round < rounds; ++round) {
      for (int j = 0; j < 2; ++j) {
        // Even rounds drive ours first, odd rounds the floor.
        const int k = (round + j) % 2;
        LoadResult result = Load(stubs[k], runs[k].process->pid(), callers, seconds, 0);
        rate[k].push_back(result.calls_per_second);
        cpu[k].push_back(result.cpu_us_per_call);
      }
    }
    const std::string label = std::to_string(callers) + " callers";
    PrintRow(label + ": calls/s", Median(rate[0]), Median(rate[1]), MedianRatio(rate[0], rate[1]),
             "");
    PrintRow(label + ": CPU us/call (user+sys)", Median(cpu[0]), Median(cpu[1]),
             MedianRatio(cpu[0], cpu[1]), "");
  }
  // VmHWM is the highest resident size since the process started, so it covers start-up and all
  // three caller counts. It must be read before Shutdown, while the process still has its /proc
  // entry.
  const double hwm[2] = {StatusKiB(runs[0].process->pid(), "VmHWM"),
                         StatusKiB(runs[1].process->pid(), "VmHWM")};
  PrintHeader("4. memory (KiB)");
  PrintRow("peak RSS during 3", hwm[0], hwm[1], hwm[0] / hwm[1], "");
  // One request over the first of the four channels is enough, as it stops the whole server.
  for (int k = 0; k < 2; ++k) Shutdown(runs[k], channels[k][0]);

  // Growth: fresh servers, 10000 calls, then up to `growth_calls`.
  double rss_early[2], rss_late[2];
  // Section 3 runs by time, so the two servers have handled different numbers of calls by now. New
  // processes with call limits put both at about the same count when their memory is read.
  for (int k = 0; k < 2; ++k) {
    Running run = Launch(*targets[k], client);
    std::vector<std::shared_ptr<grpc::Channel>> growth_channels;
    std::vector<std::unique_ptr<ovplugin6::Provider::Stub>> growth_stubs;
    for (int c = 0; c < kConnections; ++c) {
      growth_channels.push_back(Channel(run, client, c));
      growth_stubs.push_back(ovplugin6::Provider::NewStub(growth_channels.back()));
    }
    (void)Load(growth_stubs, run.process->pid(), 8, 0, 10000);
    // Load has joined its threads by now, so the server has answered all calls when its size is
    // read. With the defaults, the second load adds 190000 calls to the same process.
    rss_early[k] = StatusKiB(run.process->pid(), "VmRSS");
    (void)Load(growth_stubs, run.process->pid(), 8, 0, growth_calls - 10000);
    rss_late[k] = StatusKiB(run.process->pid(), "VmRSS");
    Shutdown(run, growth_channels[0]);
  }
  PrintRow("RSS after 10000 calls", rss_early[0], rss_early[1], rss_early[0] / rss_early[1], "");
  PrintRow("RSS after " + std::to_string(growth_calls) + " calls", rss_late[0], rss_late[1],
           rss_late[0] / rss_late[1], "");
  // The columns hold differences in KiB. A ratio of two growths could divide by zero, so 0 is
  // passed to fill the column.
  PrintRow("growth 10000 -> " + std::to_string(growth_calls), rss_late[0] - rss_early[0],
           rss_late[1] - rss_early[1], 0, "(KiB, ratio n/a)");
}

// MessagePack str 32: the marker, the length big-endian, the bytes.
std::string PackLargeString(size_t size, char fill) {
  std::string packed(5 + size, fill);
  packed[0] = static_cast<char>(0xdb);
  for (int i = 0; i < 4; ++i) packed[1 + i] = static_cast<char>((size >> (8 * (3 - i))) & 0xff);
  return packed;
}

ovplugin6::CallFunction_Request NotEmpty(std::string packed) {
  ovplugin6::CallFunction_Request request;
  request.set_name("not_empty");
  request.add_arguments()->set_msgpack(std::move(packed));
  return request;
}

// Starts the peak-RSS figure ("VmHWM") afresh at the process's resident size.
void ResetPeak(pid_t pid) {
  std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
  clear << "5";
  clear.flush();
  if (!clear) Fail("cannot reset the peak RSS of " + std::to_string(pid) + " (clear_refs)");
}

// Peak resident memory for one `not_empty` call with a string argument of
// `mib` MiB, above the idle process: each server is started, warmed by a call
// with a small argument, its peak figure reset to its resident size (the idle
// figure), then sent the large call; the peak is read before Shutdown.
void LargeArgumentBench(const Target& ours, const Target& floor, const ClientCertificate& client,
                        int mib, int rounds) {
  const size_t size = static_cast<size_t>(mib) << 20;
  // The request must fit in one message, and its length in a str 32.
  if (mib < 1 || size + 1024 > static_cast<size_t>(zestor::host::kMaxMessageSize)) {
    Fail("--large-mib must leave the request within the message size limit");
  }
  const ovplugin6::CallFunction_Request large = NotEmpty(PackLargeString(size, 'a'));
  const ovplugin6::CallFunction_Request small = NotEmpty(PackString("a"));
  const Target* targets[2] = {&ours, &floor};
  std::vector<double> idle[2], peak[2], above[2];
  for (int round = 0; round < rounds; ++round) {
    for (int j = 0; j < 2; ++j) {
      const int k = (round + j) % 2;
      Running run = Launch(*targets[k], client);
      auto channel = Channel(run, client, 0);
      auto stub = ovplugin6::Provider::NewStub(channel);
      const pid_t pid = run.process->pid();
      Call(*stub, small);
      const double idle_kib = StatusKiB(pid, "VmRSS");
      ResetPeak(pid);
      Call(*stub, large);
      const double peak_kib = StatusKiB(pid, "VmHWM");
      Shutdown(run, channel);
      idle[k].push_back(idle_kib);
      peak[k].push_back(peak_kib);
      above[k].push_back(peak_kib - idle_kib);
    }
  }
  const double size_kib = static_cast<double>(size) / 1024;
  PrintHeader("large argument: one " + std::to_string(mib) + " MiB string argument, not_empty (" +
              std::to_string(rounds) + " pairs, KiB)");
  PrintRow("idle RSS", Median(idle[0]), Median(idle[1]), MedianRatio(idle[0], idle[1]), "");
  PrintRow("peak RSS", Median(peak[0]), Median(peak[1]), MedianRatio(peak[0], peak[1]), "");
  PrintRow("peak above idle", Median(above[0]), Median(above[1]), MedianRatio(above[0], above[1]),
           "");
  std::printf("%-44s %12.2f %12.2f\n", "peak above idle / argument size",
              Median(above[0]) / size_kib, Median(above[1]) / size_kib);
  for (int k = 0; k < 2; ++k) {
    std::printf("%s peak above idle per pair (KiB):", targets[k]->name.c_str());
    for (double value : above[k]) std::printf(" %.0f", value);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--plugin")
      options.plugin = value;
    else if (flag == "--floor")
      options.floor = value;
    else if (flag == "--baseline")
      options.baseline = value;
    else if (flag == "--sessions")
      options.sessions = std::stoi(value);
    else if (flag == "--calls")
      options.calls = std::stoi(value);
    else if (flag == "--rounds")
      options.rounds = std::stoi(value);
    else if (flag == "--seconds")
      options.seconds = std::stod(value);
    else if (flag == "--growth-calls")
      options.growth_calls = std::stoi(value);
    else if (flag == "--phases")
      options.phases = value;
    else if (flag == "--functions")
      options.functions = value;
    else if (flag == "--large-mib")
      options.large_mib = std::stoi(value);
    else
      Fail("unknown flag " + flag);
  }
  auto wanted = [&](const char* phase) { return options.phases.find(phase) != std::string::npos; };
  const bool against_floor = wanted("session") || wanted("sequential") || wanted("load") ||
                             wanted("large") || wanted("compare");
  if (options.plugin.empty()) Fail("--plugin is required");
  if (against_floor && options.floor.empty()) Fail("--floor is required");
  if ((wanted("startup") || wanted("compare")) && options.baseline.empty()) {
    Fail("--baseline is required for startup and compare");
  }

  zestor::Result<ClientCertificate> client = zestor::host::GenerateClientCertificate();
  if (!client.ok()) Fail(client.error().Message());

  if (wanted("startup")) {
    const Target release{"static", options.plugin, {}};
    const Target baseline{"dynamic", options.baseline, {}};
    const SessionKind kind{"start-up: static release executable against a dynamic build",
                           /*schema=*/false, "whole run", /*warmup=*/3};
    PrintStartupVerdict(SessionBench(release, baseline, kind, client.value(), options.sessions));
  }
  if (!against_floor) return 0;

  const Target ours{"ours", options.plugin, {}};
  const Target ours_quiet{"ours (logging off)", options.plugin, LoggingOff()};
  const Target floor{"floor", options.floor, {}};

  zestor::Result<zestor::host::TempDir> canned = zestor::host::TempDir::Make("zestor-canned-");
  if (!canned.ok()) Fail(canned.error().Message());
  SaveCanned(ours, client.value(), canned.value());

  if (wanted("session")) {
    const SessionKind kind{"1. session", /*schema=*/true, "whole session", /*warmup=*/0};
    SessionBench(ours, floor, kind, client.value(), options.sessions);
  }
  if (wanted("sequential")) {
    SequentialBench(ours, ours_quiet, floor, client.value(), options.calls, options.rounds,
                    options.functions);
  }
  if (wanted("load")) {
    LoadBench(ours, floor, client.value(), options.rounds, options.seconds, options.growth_calls);
  }
  if (wanted("compare")) {
    const Target old_build{"old", options.baseline, {}};
    CompareBench(ours, old_build, floor, client.value(), options.calls, options.rounds,
                 options.functions);
  }
  if (wanted("large")) {
    LargeArgumentBench(ours, floor, client.value(), options.large_mib, options.rounds);
  }
  return 0;
}
