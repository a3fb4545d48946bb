// zestor-call as a user runs it: the built executable with the plug-in under
// test (given with --plugin, so that a release plug-in can stand in for the
// built one), and, for interruptions, with stand-in plug-ins whose timing the
// test controls. Every test checks that nothing is left behind: this process is a
// child subreaper, so a plug-in that zestor-call failed to end would show up
// as our child; and zestor-call's temporary directory must be empty again.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "internal/provider/function_catalogue.h"
#include "plugin/internal/plugin/grpc_controller.grpc.pb.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/plugin_process.h"
#include "tools/host/temp_dir.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::call {
namespace {

using namespace std::chrono_literals;
using zestor::host::ExitStatus;
using zestor::host::PluginProcess;

// Processes whose parent is this process.
std::vector<pid_t> Children() {
  // Scans /proc and keeps the processes whose stat line names this process as parent. An ended
  // child that has not been reaped still has such a line, so it counts too.
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    // Entries such as "self" or "meminfo" give 0 here and are skipped; process directories have
    // purely numeric names.
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold blanks or parentheses, so parsing
    // starts after the last one: "42 (a) b) S 7 ..." gives state S and parent 7.
    const size_t close = text.rfind(')');
    // A process that ended since readdir leaves the text empty, and so without a parenthesis.
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid()) {
      children.push_back(pid);
    }
  }
  closedir(proc);
  return children;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  // The kernel lists children by the thread that created them; this reads the list of the main
  // thread. If the file cannot be opened, the result is empty.
  std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                     "/children");
  pid_t pid = 0;
  while (list >> pid) children.push_back(pid);
  return children;
}

bool IsEmptyDir(const std::string& path) {
  return std::filesystem::is_empty(std::filesystem::path(path));
}

struct Outcome {
  ExitStatus status;
  std::string out;
  std::string err;
};

// Gives each test two directories: tmp_ becomes zestor-call's TMPDIR and must be empty at the end,
// while scratch_ holds the test's own scripts and sockets, which would otherwise spoil that check.
class ZestorCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before anything is started: an orphaned descendant is then reparented to this
    // process, where Children() finds it, and not to init.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    zestor::Result<zestor::host::TempDir> tmp = zestor::host::TempDir::Make("zestor-call-test-");
    ASSERT_TRUE(tmp.ok());
    tmp_.emplace(std::move(*tmp));
    zestor::Result<zestor::host::TempDir> scratch =
        zestor::host::TempDir::Make("zestor-call-fake-");
    ASSERT_TRUE(scratch.ok());
    scratch_.emplace(std::move(*scratch));
  }

  // Runs after the test body's locals are destroyed, so a PluginProcess held there is already gone
  // when the children are counted.
  void TearDown() override {
    // Give an orphan a moment to be reparented before looking.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(Children().empty()) << "a process was left behind";
    EXPECT_TRUE(IsEmptyDir(tmp_->path())) << "zestor-call left files in its TMPDIR";
  }

  // zestor-call with `args`, after a --plugin option naming the plug-in under
  // test (a later --plugin overrides it). No arguments stay no arguments.
  std::unique_ptr<PluginProcess> Start(std::vector<std::string> args) {
    if (!args.empty()) args.insert(args.begin(), {"--plugin", zestor::host::PluginUnderTest()});
    return StartAsGiven(std::move(args));
  }

  std::unique_ptr<PluginProcess> StartAsGiven(std::vector<std::string> args) {
    // Only TMPDIR and, when set, PATH are named here, so OV_LOG settings of the shell running the
    // tests are not among the variables handed on.
    std::map<std::string, std::string> env = {{"TMPDIR", tmp_->path()}};
    if (const char* path = std::getenv("PATH")) env["PATH"] = path;
    zestor::Result<std::unique_ptr<PluginProcess>> started =
        PluginProcess::Start({ZESTOR_CALL_EXECUTABLE, std::move(args), env});
    EXPECT_TRUE(started.ok());
    return started.ok() ? std::move(*started) : nullptr;
  }

  Outcome Run(std::vector<std::string> args) { return Ended(Start(std::move(args))); }

  // Output is collected after the wait, so it covers the whole run. A null process gives a default
  // Outcome; Start has already recorded that failure.
  Outcome Ended(std::unique_ptr<PluginProcess> process) {
    if (!process) return {};
    std::optional<ExitStatus> status = process->Wait(30s);
    EXPECT_TRUE(status.has_value()) << "zestor-call did not end";
    return {status.value_or(ExitStatus{}), process->Stdout(), process->Stderr()};
  }

  // A stand-in plug-in: a shell script in the scratch directory.
  std::string Script(const std::string& body) {
    const std::string path = scratch_->path() + "/plugin.sh";
    // The temporary stream closes at the end of this statement, so the text is written out and no
    // writer holds the file when it is executed. The path is fixed: a second script in the same
    // test replaces the first.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // zestor-call tests the plug-in path for execute permission before it starts anything, and
    // without this bit would end with status 2.
    chmod(path.c_str(), 0755);
    return path;
  }

  std::optional<zestor::host::TempDir> tmp_;
  std::optional<zestor::host::TempDir> scratch_;
};

struct Case {
  std::vector<std::string> args;
  int code;
  std::string out;           // the whole standard output
  std::string err_contains;  // a piece of standard error
};

TEST_F(ZestorCallTest, CallsAndUsageErrors) {
  // Status 1 marks errors the plug-in returned, status 2 what zestor-call refused itself. The
  // large numbers guard exactness: 9007199254740992 is 2^53, and as doubles it and its successor
  // would compare equal; 1e400 and 1e399 would both overflow to infinity, and "less" would then be
  // false.
  const std::vector<Case> cases = {
      {{"between", "1", "10", "5"}, 0, "true\n", ""},
      {{"--no-tls", "between", "10", "1", "5"}, 0, "false\n", ""},
      {{"equal", "9007199254740992", "9007199254740993"}, 0, "false\n", ""},
      {{"less", "1e400", "1e399"}, 0, "true\n", ""},
      {{"negative", "-0.5"}, 0, "true\n", ""},
      {{"null", "null"}, 0, "true\n", ""},
      {{"not_null", "[null]"}, 0, "true\n", ""},
      {{"contains", "[\"a\",\"b\"]", "\"b\""}, 0, "true\n", ""},
      {{"value", "\"1\"", "{\"a\":\"1\"}"}, 0, "true\n", ""},
      {{"http_success", "200.5"},
       1,
       "",
       "Value 200.5 is not an integer.\nargument position: 0 (status_code)\n"},
      {{"regex", "\"(\"", "\"x\""},
       1,
       "",
       "function error: error parsing regexp: missing closing ): `(`\n"},
      // A null element is not refused before the call: the plug-in judges it.
      {{"contains", "[null]", "\"a\""}, 1, "", "function error: Value Conversion Error"},
      {{}, 2, "", "zestor-call: no command"},
      {{"--log-level", "loud", "list"}, 2, "", "unknown log level \"loud\""},
      {{"--bogus", "list"}, 2, "", "unknown option --bogus"},
      {{"nosuch"}, 2, "", "no function named \"nosuch\""},
      {{"between", "1"}, 2, "", "between takes 3 arguments, got 1"},
      {{"ip", "10.0.0.1"}, 2, "", "a text is written in double quotes"},
      {{"between", "[1", "2", "3"}, 2, "", "argument position 0 (begin number)"},
      {{"--plugin", "/nonexistent/plugin", "list"}, 2, "", "no plug-in executable at"},
  };
  for (const Case& c : cases) {
    // front() on an empty vector is undefined, and one row has no arguments.
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.front());
    Outcome outcome = Run(c.args);
    // A code alone could not tell a normal exit from death by a signal.
    EXPECT_TRUE(outcome.status.exited);
    EXPECT_EQ(outcome.status.code, c.code) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    // An empty err_contains is found at position 0, so rows that leave it empty pass here; the
    // success rows get their stricter check below.
    EXPECT_NE(outcome.err.find(c.err_contains), std::string::npos) << outcome.err;
    if (c.code == 0) {
      // Silence also shows that the plug-in itself ended with status 0, since zestor-call would
      // otherwise complain and turn its own status into 1.
      EXPECT_EQ(outcome.err, "");
    }
  }
}

// Arguments are converted as the host converts configuration values before
// the call; what the host refuses ends zestor-call with the host's line alone
// and status 2.
TEST_F(ZestorCallTest, ConvertsAndRefusesArgumentsAsTheHostDoes) {
  // Scalars cross over to the parameter's type: 5 and 15 become texts, and "15" ends with "5"; 1e3
  // becomes "1000" and 1.50 becomes "1.5" before the comparison.
  const std::vector<Case> converted = {
      {{"between", "\"1\"", "10", "5"}, 0, "true\n", ""},
      {{"ends_with", "5", "15"}, 0, "true\n", ""},
      {{"ends_with", "1e3", "\"x1000\""}, 0, "true\n", ""},
      {{"ends_with", "1.50", "\"1.5\""}, 0, "true\n", ""},
      {{"true", "\"1\""}, 0, "true\n", ""},
      {{"false", "\"false\""}, 0, "true\n", ""},
      {{"contains", "[1, true]", "\"true\""}, 0, "true\n", ""},
      {{"value", "\"true\"", "{\"a\": true}"}, 0, "true\n", ""},
  };
  for (const Case& c : converted) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
  struct Refused {
    std::vector<std::string> args;
    std::string err;  // the whole standard error
  };
  // The text "1" is accepted as a bool in the rows above, but the numbers 1 and 0 are refused, and
  // so is "TRUE" in capitals. Refusals name the parameter, and for a list also the element's
  // index.
  const std::vector<Refused> refused = {
      {{"true", "1"}, "Invalid value for \"bool\" parameter: bool required.\n"},
      {{"false", "0"}, "Invalid value for \"bool\" parameter: bool required.\n"},
      {{"true", "\"TRUE\""},
       "Invalid value for \"bool\" parameter: a bool is required; to convert from string, use "
       "lowercase \"true\".\n"},
      {{"between", "1", "\"ten\"", "5"},
       "Invalid value for \"end\" parameter: a number is required.\n"},
      {{"contains", "[[1]]", "\"a\""},
       "Invalid value for \"list\" parameter: element 0: string required.\n"},
      {{"key", "\"a\"", "\"a\""}, "Invalid value for \"map\" parameter: map of string required.\n"},
      {{"contains", "null", "\"a\""},
       "Invalid value for \"list\" parameter: argument must not be null.\n"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    Outcome outcome = Run(c.args);
    EXPECT_TRUE(outcome.status.exited);
    EXPECT_EQ(outcome.status.code, 2);
    EXPECT_EQ(outcome.out, "");
    // Compared whole, so a "zestor-call: " prefix, a usage hint or a complaint about how the
    // plug-in ended would fail the test.
    EXPECT_EQ(outcome.err, c.err);
  }
}

// Without --plugin, zestor-call starts the orvane-provider-zestor that sits
// beside it in the build tree.
TEST_F(ZestorCallTest, FindsThePluginBesideItself) {
  // StartAsGiven leaves out the --plugin option that Start would insert, so the path comes from
  // the directory of /proc/self/exe.
  Outcome outcome = Ended(StartAsGiven({"between", "1", "10", "5"}));
  EXPECT_EQ(outcome.status.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "true\n");
}

TEST_F(ZestorCallTest, ListShowsTheCatalogueSorted) {
  Outcome outcome = Run({"list"});
  ASSERT_EQ(outcome.status.code, 0) << outcome.err;
  std::vector<std::string> signatures;
  std::istringstream lines(outcome.out);
  for (std::string line; std::getline(lines, line);) {
    // Description lines are indented by four blanks; rfind with position 0 only tests the
    // beginning, so what remains is one signature per function.
    if (line.rfind("    ", 0) != 0) signatures.push_back(line);
  }
  ASSERT_EQ(signatures.size(), provider::CheckFunctionCount());
  // Whole lines are compared, yet the order agrees with that of the names: "(" sorts before
  // letters, digits and "_", so "a(" comes before "a_b(" just as "a" comes before "a_b".
  EXPECT_TRUE(std::is_sorted(signatures.begin(), signatures.end()));
  EXPECT_NE(outcome.out.find("null(argument dynamic nullable) bool\n"
                             "    Checks whether a given argument is null\n"),
            std::string::npos);
  EXPECT_NE(outcome.out.find("contains(list list(string), element string) bool\n"),
            std::string::npos);
}

// Both options are answered before the plug-in path is checked or a host is made, so no plug-in
// runs here.
TEST_F(ZestorCallTest, VersionAndHelp) {
  Outcome version = Run({"--version"});
  EXPECT_EQ(version.status.code, 0);
  // The same text the entry hands to the provider: "dev" or the release version.
  EXPECT_EQ(version.out, std::string("zestor-call ") + ZESTOR_VERSION_TEXT + "\n");
  Outcome help = Run({"--help"});
  EXPECT_EQ(help.status.code, 0);
  EXPECT_NE(help.out.find("--log-level LEVEL"), std::string::npos);
}

// The records come from the plug-in's standard error, which is printed after End; the result on
// standard output must stay the same at either level.
TEST_F(ZestorCallTest, LogLevelShowsRecordsAtAndAboveIt) {
  Outcome trace = Run({"--log-level", "trace", "between", "1", "10", "5"});
  EXPECT_EQ(trace.out, "true\n");
  EXPECT_NE(trace.err.find("[TRACE] sdk.proto: Received request"), std::string::npos) << trace.err;
  EXPECT_NE(trace.err.find("ov_rpc=CallFunction"), std::string::npos);
  // "@level" is a key of the raw JSON records, so finding it would mean that a record was passed
  // through unformatted.
  EXPECT_EQ(trace.err.find("\"@level\""), std::string::npos) << "records are not pretty-printed";
  Outcome info = Run({"--log-level", "info", "between", "1", "10", "5"});
  EXPECT_EQ(info.out, "true\n");
  EXPECT_NE(info.err.find("[INFO] configuring server automatic mTLS"), std::string::npos);
  EXPECT_EQ(info.err.find("[TRACE]"), std::string::npos);
  // This also covers the chunks from the standard-stream service, which are printed with a [DEBUG]
  // tag and left out above that level.
  EXPECT_EQ(info.err.find("[DEBUG]"), std::string::npos);
}

// The script ends before printing a handshake, so Launch reports the exit status it polled, and
// the script's own standard error is shown after that.
TEST_F(ZestorCallTest, APluginThatFailsToStartIsReported) {
  Outcome outcome = Run({"--plugin", Script("echo broken >&2; exit 3"), "list"});
  EXPECT_EQ(outcome.status.code, 1);
  EXPECT_NE(outcome.err.find("exit status 3"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("broken"), std::string::npos) << outcome.err;
}

// Waits until `parent` has a child process.
bool WaitForChild(pid_t parent) {
  // 500 rounds of 10 ms give up after about 5 seconds.
  for (int i = 0; i < 500; ++i) {
    if (!ChildrenOf(parent).empty()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_F(ZestorCallTest, ASignalWhileWaitingForTheHandshakeEndsThePlugin) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    std::unique_ptr<PluginProcess> process =
        Start({"--plugin", Script("exec sleep 30"), "between", "1", "10", "5"});
    ASSERT_TRUE(process);
    // zestor-call makes its Interruption before it starts the plug-in, so once the child exists
    // the signal falls into the wait for the handshake.
    ASSERT_TRUE(WaitForChild(process->pid()));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(process->Signal(signal).ok());
    std::optional<ExitStatus> status = process->Wait(10s);
    ASSERT_TRUE(status.has_value());
    // Five seconds is less than the default start time-out of 10 s and the script's 30 s, so
    // neither can be what ended the run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(status->exited);
    // 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(status->code, 128 + signal);
    EXPECT_NE(process->Stderr().find("interrupted"), std::string::npos);
  }
}

// A provider whose CallFunction answers only when cancelled, and a
// controller that records Shutdown.
class StalledProvider final : public ovplugin6::Provider::Service {
 public:
  grpc::Status GetFunctions(grpc::ServerContext*, const ovplugin6::GetFunctions_Request*,
                            ovplugin6::GetFunctions_Response* response) override {
    // zestor-call looks the name up in this answer before it calls, so "wait" has to be listed. It
    // has no parameters, and its type is JSON text, hence the inner quotes.
    ovplugin6::Function& function = (*response->mutable_functions())["wait"];
    function.mutable_return_()->set_type("\"bool\"");
    return grpc::Status::OK;
  }
  grpc::Status CallFunction(grpc::ServerContext* context, const ovplugin6::CallFunction_Request*,
                            ovplugin6::CallFunction_Response*) override {
    {
      // `calling` changes under the mutex so that the waiting test cannot miss the notification
      // between testing its predicate and going to sleep.
      std::lock_guard<std::mutex> lock(mu);
      calling = true;
    }
    cv.notify_all();
    while (!context->IsCancelled()) std::this_thread::sleep_for(10ms);
    cancelled = true;
    return grpc::Status::CANCELLED;
  }
  std::mutex mu;
  std::condition_variable cv;
  bool calling = false;
  // Atomic because a gRPC server thread sets it without holding `mu`, while the test thread reads
  // it.
  std::atomic<bool> cancelled{false};
};

class RecordingController final : public ::plugin::GRPCController::Service {
 public:
  grpc::Status Shutdown(grpc::ServerContext*, const ::plugin::Empty*, ::plugin::Empty*) override {
    shut_down = true;
    return grpc::Status::OK;
  }
  std::atomic<bool> shut_down{false};
};

// Splits the plug-in in two: a script supplies the process and the handshake line, while the gRPC
// services run inside this test, where their state can be inspected.
TEST_F(ZestorCallTest, ASignalDuringACallCancelsItAndShutsThePluginDown) {
  const std::string socket = scratch_->path() + "/provider.sock";
  StalledProvider provider;
  RecordingController controller;
  grpc::ServerBuilder builder;
  // No credentials are needed, as zestor-call is run with --no-tls.
  builder.AddListeningPort("unix:" + socket, grpc::InsecureServerCredentials());
  builder.RegisterService(&provider);
  // The standard-stream service is not registered, so the host's reading thread just sees its
  // stream fail and finishes; that status is ignored.
  builder.RegisterService(&controller);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  ASSERT_NE(server, nullptr);

  // The stand-in announces the test's server and then never ends by itself.
  std::unique_ptr<PluginProcess> process =
      Start({"--no-tls", "--plugin", Script("echo '1|6|unix|" + socket + "|grpc|'\nexec sleep 30"),
             "wait"});
  ASSERT_TRUE(process);
  {
    std::unique_lock<std::mutex> lock(provider.mu);
    // Waits until the call has reached the provider, so that the signal meets a call in progress;
    // the predicate also covers a call that came before this wait began.
    ASSERT_TRUE(provider.cv.wait_for(lock, 10s, [&] { return provider.calling; }));
  }
  ASSERT_TRUE(process->Signal(SIGINT).ok());
  // Ten seconds leaves room for the 2-second wait on the sleeping script before it is killed.
  std::optional<ExitStatus> status = process->Wait(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 128 + SIGINT) << process->Stderr();
  // The handler polls every 10 ms, and zestor-call stays for about 2 seconds after cancelling, so
  // the flag has had time to be set by now.
  EXPECT_TRUE(provider.cancelled);
  EXPECT_TRUE(controller.shut_down);
  // The deadline makes the server cancel calls still running after one second, so the test cannot
  // hang here on an open one.
  server->Shutdown(std::chrono::system_clock::now() + 1s);
}

}  // namespace
}  // namespace zestor::call
