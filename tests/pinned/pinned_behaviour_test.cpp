// The plug-in's observable behaviour, pinned: a fixed script of calls (every
// RPC of the provider service, functions with results and with each kind of
// function error, StopProvider alone and during a call, health, reflection,
// Shutdown) is sent to the plug-in started as the host starts it (automatic
// mutual TLS, every log level at trace), and its responses and JSON records
// are compared with testdata/pinned_behaviour.txt.
//
// Masked, and nothing else: "@timestamp", "ov_req_duration_ms", the request
// id (an ordinal per request), the socket path, and in "@caller" the line
// number and whatever precedes the repository-relative path (pinned_log.h).
//
// To write the expected output on purpose, after a change of behaviour that
// is meant, run the test with ZESTOR_PINNED_UPDATE=1, from the build tree:
//   ZESTOR_PINNED_UPDATE=1 ctest -R PinnedBehaviourTest
// and name the change and its reason wherever the change is described. A
// mismatch shows the first differing line; the whole output of the failing
// run is in pinned_behaviour.actual.txt in the test's working directory.
//
// The stop during a call is made so that nothing pinned depends on timing:
// the call is sent, its "Received request" is waited for on standard error,
// then StopProvider is sent. No check function watches its context, so the
// call runs to its end and answers as it would without the stop; the records
// of each request are pinned grouped by request, never their interleaving.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "plugin/internal/grpcstd/grpc/health/v1/health.grpc.pb.h"
#include "plugin/internal/grpcstd/grpc/reflection/v1/reflection.grpc.pb.h"
#include "plugin/internal/grpcstd/grpc/reflection/v1alpha/reflection.grpc.pb.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tests/pinned/expected_output.h"
#include "tests/pinned/pinned_log.h"
#include "tests/pinned/response_text.h"
#include "tools/host/plugin_session.h"
#include "tools/host/testing/plugin_under_test.h"

namespace zestor::pinned {
namespace {

using namespace std::chrono_literals;

// One limit serves the session's start, each RPC's deadline, the wait for a log record and the
// shutdown.
constexpr std::chrono::milliseconds kTimeout = 30s;

// Lies under the source directory rather than the working directory, so an update run rewrites the
// very file that later runs compare with.
const std::filesystem::path kExpectedFile =
    std::filesystem::path(ZESTOR_PINNED_SOURCE_DIR) / "testdata" / "pinned_behaviour.txt";

// One entry of the script's transcript. `rpc` names the provider RPC whose
// request records belong to the entry; other services log no request.
struct Step {
  std::string title;
  // Empty for health and reflection steps. Transcript then takes no request records for the step;
  // a wrong name here is reported there as a mismatch.
  std::string rpc;
  std::string response;
};

// The table is indexed by the numeric status code, so its order must follow gRPC's numbering from
// 0 to 16: code 12 gives UNIMPLEMENTED.
const char* StatusCodeName(grpc::StatusCode code) {
  static const char* const kNames[] = {"OK",
                                       "CANCELLED",
                                       "UNKNOWN",
                                       "INVALID_ARGUMENT",
                                       "DEADLINE_EXCEEDED",
                                       "NOT_FOUND",
                                       "ALREADY_EXISTS",
                                       "PERMISSION_DENIED",
                                       "RESOURCE_EXHAUSTED",
                                       "FAILED_PRECONDITION",
                                       "ABORTED",
                                       "OUT_OF_RANGE",
                                       "UNIMPLEMENTED",
                                       "INTERNAL",
                                       "UNAVAILABLE",
                                       "DATA_LOSS",
                                       "UNAUTHENTICATED"};
  // A negative code turns into a huge index here, so the single bound check below catches it along
  // with codes past the table.
  const auto index = static_cast<size_t>(code);
  return index < std::size(kNames) ? kNames[index] : "UNKNOWN_CODE";
}

// Each line gets a newline, even a last line that had none, so whatever is appended next starts on
// a line of its own. An empty text stays empty.
std::string Indented(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out += "  " + line + "\n";
  return out;
}

// The status and, when it is OK, the response's text.
std::string Answer(const grpc::Status& status, const google::protobuf::MessageLite& response) {
  // A failed RPC is an answer like any other: its code and message go into the transcript and do
  // not by themselves fail the test.
  if (!status.ok()) {
    return std::string("status ") + StatusCodeName(status.error_code()) + ": " +
           status.error_message() + "\n";
  }
  zestor::Result<std::string> text = ResponseText(response);
  if (!text.ok()) {
    // ADD_FAILURE does not leave the function. The placeholder keeps the step in the transcript,
    // so the numbering of later steps and their pairing with requests hold.
    ADD_FAILURE() << text.error().Message();
    return "status OK, unprintable response\n";
  }
  return "status OK\n" + Indented(*text);
}

// MessagePack items the script's arguments are made of.
std::string MpInt(int value) { return std::string(1, static_cast<char>(value)); }
// Below 32 bytes the length sits in the low five bits of the lead byte, so "a" becomes a1 61.
// Longer texts use the form with a four-byte big-endian length: 32 MiB is 0x02000000, so its
// header is db 02 00 00 00. The forms with one- and two-byte lengths are not used.
std::string MpStr(const std::string& text) {
  if (text.size() < 32) return std::string(1, static_cast<char>(0xa0 | text.size())) + text;
  const auto n = static_cast<uint32_t>(text.size());
  return std::string{'\xdb', static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 8), static_cast<char>(n)} +
         text;
}
const std::string kMpNil = "\xc0";
// The count goes into the low four bits of the lead byte, so at most 15 items fit; more would
// spill into the type bits. The list of "a" and nil becomes 92 a1 61 c0. Items must already be
// encoded, as they are only joined.
std::string MpArray(const std::vector<std::string>& items) {
  return std::string(1, static_cast<char>(0x90 | items.size())) + [&] {
    std::string all;
    for (const std::string& item : items) all += item;
    return all;
  }();
}

// The bytes are stored unchecked, which lets the script send values that do not decode.
ovplugin6::DynamicValue MsgPack(const std::string& bytes) {
  ovplugin6::DynamicValue value;
  value.set_msgpack(bytes);
  return value;
}
ovplugin6::DynamicValue Json(const std::string& text) {
  ovplugin6::DynamicValue value;
  value.set_json(text);
  return value;
}

// Arguments are positional: they are added in the order given, and their number is not checked, so
// a call with too few can be built.
ovplugin6::CallFunction_Request Call(const std::string& name,
                                     const std::vector<ovplugin6::DynamicValue>& arguments) {
  ovplugin6::CallFunction_Request request;
  request.set_name(name);
  for (const ovplugin6::DynamicValue& argument : arguments) *request.add_arguments() = argument;
  return request;
}

// Lines of `stderr_text` that are "Received request" records of `rpc`.
size_t ReceivedRequests(const std::string& stderr_text, const std::string& rpc) {
  size_t count = 0;
  std::istringstream in(stderr_text);
  for (std::string line; std::getline(in, line);) {
    // The match is on raw text, so it relies on JSON written without spaces after the colons. Both
    // fields must be on the same line, and the closing quote keeps a longer RPC name that begins
    // with `rpc` from counting.
    if (line.find("\"@message\":\"Received request\"") != std::string::npos &&
        line.find("\"ov_rpc\":\"" + rpc + "\"") != std::string::npos) {
      ++count;
    }
  }
  return count;
}

// Runs one plug-in process per test and collects the script's transcript. The helpers each send
// one request and append one Step without judging the answer; the test body turns the steps and
// the plug-in's log into one text at the end.
class PinnedBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::SessionOptions options;
    options.executable = host::PluginUnderTest();
    options.timeout = kTimeout;
    options.env.extra = {{"OV_LOG_SDK", "trace"},
                         {"OV_LOG_SDK_PROTO", "trace"},
                         {"OV_LOG_SDK_FRAMEWORK", "trace"},
                         {"OV_LOG_PROVIDER_ZESTOR", "trace"}};
    zestor::Result<std::unique_ptr<host::PluginSession>> started =
        host::PluginSession::Start(options);
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
    // session_ before using it.
    ASSERT_TRUE(started.ok()) << started.error().Message();
    session_ = std::move(started).value();
    provider_ = ovplugin6::Provider::NewStub(session_->channel());
  }

  void TearDown() override {
    // The log is printed only for a failed test and cut to its tail, since at trace level it can
    // be long. The cut may fall inside a line.
    if (HasFailure() && session_) {
      const std::string err = session_->process().Stderr();
      std::cerr << "plug-in standard error (last 20000 bytes):\n"
                << (err.size() > 20000 ? err.substr(err.size() - 20000) : err) << "\n";
    }
  }

  // The deadline is a point in time, not a duration, so it is set just before the call. Each RPC
  // makes its own context, because gRPC does not allow one to be reused.
  static void SetDeadline(grpc::ClientContext& context) {
    context.set_deadline(std::chrono::system_clock::now() + kTimeout);
  }

  // Sends one unary provider RPC and notes its answer.
  template <typename Request, typename Response>
  void Provider(const std::string& title, const std::string& rpc,
                grpc::Status (ovplugin6::Provider::Stub::*method)(grpc::ClientContext*,
                                                                  const Request&, Response*),
                const Request& request) {
    grpc::ClientContext context;
    SetDeadline(context);
    Response response;
    // The method pointer ties Request and Response together, so a request that does not belong to
    // the RPC fails to compile. The call blocks until the answer is in, hence steps sent through
    // this helper never overlap.
    const grpc::Status status = ((*provider_).*method)(&context, request, &response);
    steps_.push_back({title, rpc, Answer(status, response)});
  }

  void CallFunction(const std::string& title, const ovplugin6::CallFunction_Request& request) {
    Provider("CallFunction " + title, "CallFunction", &ovplugin6::Provider::Stub::CallFunction,
             request);
  }

  void HealthCheck(const std::string& service) {
    auto health = grpc::health::v1::Health::NewStub(session_->channel());
    grpc::ClientContext context;
    SetDeadline(context);
    grpc::health::v1::HealthCheckRequest request;
    request.set_service(service);
    grpc::health::v1::HealthCheckResponse response;
    const grpc::Status status = health->Check(&context, request, &response);
    // The empty rpc tells Transcript to expect no request records for this step.
    steps_.push_back(
        {"grpc.health.v1.Health/Check \"" + service + "\"", "", Answer(status, response)});
  }

  // The v1 and v1alpha services have the same shape but unrelated types, so the caller names all
  // three; none can be deduced from the title.
  template <typename Service, typename Request, typename Response>
  void ReflectionList(const std::string& title) {
    auto stub = Service::NewStub(session_->channel());
    grpc::ClientContext context;
    SetDeadline(context);
    auto stream = stub->ServerReflectionInfo(&context);
    Request request;
    // Setting this field is what makes the request a listing of services.
    request.set_list_services("");
    std::string answer;
    if (stream->Write(request)) {
      // Closes the sending side, so the server learns that no more requests follow and can end the
      // stream. Without it the read loop could wait until the deadline.
      stream->WritesDone();
      Response response;
      while (stream->Read(&response)) answer += Answer(grpc::Status::OK, response);
    }
    // Finish comes after the reads are drained and gives the stream's real status. The OK passed
    // to Answer above only gets each message printed. If the write failed, this status is all the
    // answer holds.
    const grpc::Status status = stream->Finish();
    answer += std::string("stream ends: ") + StatusCodeName(status.error_code()) + "\n";
    steps_.push_back({title, "", answer});
  }

  void RunScript();
  void StopDuringCall();

  // Members are destroyed in reverse order, so the stub goes before the session whose channel it
  // calls over.
  std::unique_ptr<host::PluginSession> session_;
  std::unique_ptr<ovplugin6::Provider::Stub> provider_;
  // In the order the requests were sent, which Transcript relies on to match them with the logged
  // requests.
  std::vector<Step> steps_;
  // Whether the stop was answered before the call it ran beside; timing
  // decides it, so it is only reported, never pinned.
  bool stop_answered_first_ = false;
};

// The order of the steps is part of what is pinned: it sets their numbers in the transcript and
// pairs them with the logged requests. Adding, removing or moving a step therefore changes the
// expected file as well. Scopes keep each request's fields from leaking into the next one.
void PinnedBehaviourTest::RunScript() {
  using Stub = ovplugin6::Provider::Stub;
  const std::string kType = "zestor_thing";
  // The lead byte 0x80 is a MessagePack map with no entries, a complete value in one byte.
  const std::string kEmptyObject = "\x80";

  Provider("GetMetadata", "GetMetadata", &Stub::GetMetadata, ovplugin6::GetMetadata_Request());
  Provider("GetProviderSchema", "GetProviderSchema", &Stub::GetProviderSchema,
           ovplugin6::GetProviderSchema_Request());
  Provider("GetFunctions", "GetFunctions", &Stub::GetFunctions, ovplugin6::GetFunctions_Request());
  {
    ovplugin6::ValidateProviderConfig_Request request;
    *request.mutable_config() = MsgPack(kEmptyObject);
    Provider("ValidateProviderConfig of an empty object", "ValidateProviderConfig",
             &Stub::ValidateProviderConfig, request);
    *request.mutable_config() = MsgPack("\xc1");
    // MessagePack leaves the lead byte 0xc1 unused, so this value has no valid reading and the
    // step pins how the failure is answered.
    Provider("ValidateProviderConfig of bytes that do not decode", "ValidateProviderConfig",
             &Stub::ValidateProviderConfig, request);
  }
  {
    ovplugin6::ConfigureProvider_Request request;
    request.set_orvane_version("1.9.0");
    *request.mutable_config() = MsgPack(kEmptyObject);
    request.mutable_client_capabilities()->set_deferral_allowed(true);
    Provider("ConfigureProvider with client capabilities", "ConfigureProvider",
             &Stub::ConfigureProvider, request);
    // Takes a fresh request, because the one above already has its configuration and capabilities
    // set.
    Provider("ConfigureProvider without configuration or capabilities", "ConfigureProvider",
             &Stub::ConfigureProvider, ovplugin6::ConfigureProvider_Request());
  }
  {
    ovplugin6::ValidateResourceConfig_Request request;
    request.set_type_name(kType);
    *request.mutable_config() = MsgPack(kEmptyObject);
    Provider("ValidateResourceConfig", "ValidateResourceConfig", &Stub::ValidateResourceConfig,
             request);
  }
  {
    ovplugin6::ValidateDataResourceConfig_Request request;
    request.set_type_name(kType);
    *request.mutable_config() = Json("{}");
    // The configuration goes as JSON here and as MessagePack in the steps around it, so both
    // encodings pass through the provider RPCs.
    Provider("ValidateDataResourceConfig", "ValidateDataResourceConfig",
             &Stub::ValidateDataResourceConfig, request);
  }
  {
    ovplugin6::UpgradeResourceState_Request request;
    request.set_type_name(kType);
    request.set_version(1);
    request.mutable_raw_state()->set_json("{}");
    Provider("UpgradeResourceState", "UpgradeResourceState", &Stub::UpgradeResourceState, request);
  }
  {
    ovplugin6::ReadResource_Request request;
    request.set_type_name(kType);
    *request.mutable_current_state() = MsgPack(kEmptyObject);
    // The generated setter ends in an underscore because the field's name is a C++ keyword.
    request.set_private_("private");
    // Calling the mutable accessor makes the submessage present even though the flag is false.
    // That differs from leaving it out, as the PlanResourceChange step does, so present-and-true,
    // present-and-false and absent are each covered.
    request.mutable_client_capabilities()->set_deferral_allowed(false);
    Provider("ReadResource", "ReadResource", &Stub::ReadResource, request);
  }
  {
    ovplugin6::PlanResourceChange_Request request;
    request.set_type_name(kType);
    *request.mutable_config() = MsgPack(kEmptyObject);
    *request.mutable_proposed_new_state() = MsgPack(kEmptyObject);
    Provider("PlanResourceChange without client capabilities", "PlanResourceChange",
             &Stub::PlanResourceChange, request);
  }
  {
    ovplugin6::ApplyResourceChange_Request request;
    request.set_type_name(kType);
    *request.mutable_planned_state() = MsgPack(kEmptyObject);
    request.set_planned_private("planned");
    Provider("ApplyResourceChange", "ApplyResourceChange", &Stub::ApplyResourceChange, request);
  }
  {
    ovplugin6::ImportResourceState_Request request;
    request.set_type_name(kType);
    request.set_id("id-1");
    request.mutable_client_capabilities()->set_deferral_allowed(true);
    Provider("ImportResourceState", "ImportResourceState", &Stub::ImportResourceState, request);
  }
  {
    ovplugin6::MoveResourceState_Request request;
    request.set_source_provider_address("registry.orvane.io/mirabon/other");
    request.set_source_type_name("other_thing");
    request.set_target_type_name(kType);
    Provider("MoveResourceState", "MoveResourceState", &Stub::MoveResourceState, request);
  }
  {
    ovplugin6::ReadDataSource_Request request;
    request.set_type_name(kType);
    *request.mutable_config() = MsgPack(kEmptyObject);
    Provider("ReadDataSource without client capabilities", "ReadDataSource", &Stub::ReadDataSource,
             request);
  }
  {
    ovplugin6::ValidateEphemeralResourceConfig_Request request;
    request.set_type_name(kType);
    *request.mutable_config() = MsgPack(kEmptyObject);
    Provider("ValidateEphemeralResourceConfig", "ValidateEphemeralResourceConfig",
             &Stub::ValidateEphemeralResourceConfig, request);
  }
  {
    ovplugin6::OpenEphemeralResource_Request request;
    request.set_type_name(kType);
    *request.mutable_config() = MsgPack(kEmptyObject);
    request.mutable_client_capabilities()->set_deferral_allowed(true);
    Provider("OpenEphemeralResource", "OpenEphemeralResource", &Stub::OpenEphemeralResource,
             request);
  }
  {
    ovplugin6::RenewEphemeralResource_Request request;
    request.set_type_name(kType);
    request.set_private_("renew");
    Provider("RenewEphemeralResource", "RenewEphemeralResource", &Stub::RenewEphemeralResource,
             request);
  }
  {
    ovplugin6::CloseEphemeralResource_Request request;
    request.set_type_name(kType);
    Provider("CloseEphemeralResource", "CloseEphemeralResource", &Stub::CloseEphemeralResource,
             request);
  }

  // MpInt writes a single byte, which MessagePack reads as a non-negative integer only from 0 to
  // 127, so numbers in the script must stay in that range.
  CallFunction("between(1, 10, 5): true",
               Call("between", {MsgPack(MpInt(1)), MsgPack(MpInt(10)), MsgPack(MpInt(5))}));
  CallFunction("between(1, 10, 11): false",
               Call("between", {MsgPack(MpInt(1)), MsgPack(MpInt(10)), MsgPack(MpInt(11))}));
  // The JSON arguments carry their own quotes, since each is a whole JSON document.
  CallFunction("starts_with of JSON arguments: true",
               Call("starts_with", {Json("\"secret\""), Json("\"secret-value\"")}));
  CallFunction("regex with a pattern that does not compile",
               Call("regex", {MsgPack(MpStr("secret-(b")), MsgPack(MpStr("secret-text"))}));
  // Two arguments where the other calls of this function pass three.
  CallFunction("between with one argument too few",
               Call("between", {MsgPack(MpInt(1)), MsgPack(MpInt(10))}));
  CallFunction("not_empty of bytes that do not decode", Call("not_empty", {MsgPack("\xc1")}));
  CallFunction("contains of a list with a null element",
               Call("contains", {MsgPack(MpArray({MpStr("a"), kMpNil})), MsgPack(MpStr("a"))}));
  CallFunction("of an unknown name", Call("nope", {MsgPack(MpStr("x"))}));

  // Every earlier step has waited for its answer, so nothing is running when this stop arrives.
  Provider("StopProvider with no call in flight", "StopProvider", &Stub::StopProvider,
           ovplugin6::StopProvider_Request());
  StopDuringCall();
  // Repeats the first call with the same arguments, which shows whether two stops have changed the
  // answer.
  CallFunction("between(1, 10, 5) after the stop: true",
               Call("between", {MsgPack(MpInt(1)), MsgPack(MpInt(10)), MsgPack(MpInt(5))}));

  HealthCheck("");
  HealthCheck("plugin");
  HealthCheck("other");
  ReflectionList<grpc::reflection::v1::ServerReflection,
                 grpc::reflection::v1::ServerReflectionRequest,
                 grpc::reflection::v1::ServerReflectionResponse>(
      "grpc.reflection.v1.ServerReflection list_services");
  ReflectionList<grpc::reflection::v1alpha::ServerReflection,
                 grpc::reflection::v1alpha::ServerReflectionRequest,
                 grpc::reflection::v1alpha::ServerReflectionResponse>(
      "grpc.reflection.v1alpha.ServerReflection list_services");
}

// A call with a large argument, which takes the plug-in a while to decode and
// check, and StopProvider sent once the call's "Received request" is out.
void PinnedBehaviourTest::StopDuringCall() {
  // 32 << 20 is 33,554,432 bytes, so MpStr uses its long form. The size is there to keep the call
  // running long enough for the stop to be sent beside it.
  const std::string text(32 << 20, 'x');
  const ovplugin6::CallFunction_Request request = Call("not_empty", {MsgPack(MpStr(text))});
  // The script has already sent eight CallFunction requests, so the wait below looks for a change
  // from this count, not for a first record.
  const size_t received_before = ReceivedRequests(session_->process().Stderr(), "CallFunction");

  // Atomic because this thread sets it while the calling thread may be reading it. The other
  // shared variables are written only by the calling thread and read here after the join, which
  // orders the accesses.
  std::atomic<bool> stop_answered{false};
  grpc::Status call_status;
  ovplugin6::CallFunction_Response call_response;
  bool stop_answered_first = false;
  // The thread holds references to locals of this function, so it must be joined before they go
  // away. Nothing between here and the join may return early, such as a fatal assertion:
  // destroying a thread that is still joinable ends the process.
  std::thread call([&] {
    grpc::ClientContext context;
    SetDeadline(context);
    call_status = provider_->CallFunction(&context, request, &call_response);
    stop_answered_first = stop_answered.load();
  });

  // Bounds the wait, so a record that never appears cannot hang the test: the stop is then sent
  // all the same. The steady clock keeps the limit unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (ReceivedRequests(session_->process().Stderr(), "CallFunction") == received_before &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  grpc::ClientContext stop_context;
  SetDeadline(stop_context);
  ovplugin6::StopProvider_Response stop_response;
  const grpc::Status stop_status =
      provider_->StopProvider(&stop_context, ovplugin6::StopProvider_Request(), &stop_response);
  // Set as soon as the stop has returned. If the call finishes first, its thread has loaded false
  // by then.
  stop_answered = true;
  call.join();
  stop_answered_first_ = stop_answered_first;

  // The call goes before the stop because it was sent first, and Transcript pairs steps with
  // requests in order. Swapping the two would give each the other's records.
  steps_.push_back({"CallFunction not_empty of a 32 MiB text, with StopProvider sent while it runs",
                    "CallFunction", Answer(call_status, call_response)});
  steps_.push_back({"StopProvider sent while that call runs", "StopProvider",
                    Answer(stop_status, stop_response)});
}

// The transcript: start-up records, each step with its answer and the
// records of its request, Shutdown, and the records outside requests.
std::string Transcript(const std::vector<Step>& steps, const PinnedLog& log,
                       const std::string& shutdown) {
  std::string out =
      "# The responses and records of tests/pinned/pinned_behaviour_test.cpp's script.\n"
      "# Written with ZESTOR_PINNED_UPDATE=1; see the test's header comment.\n";
  out += "\n=== start-up records\n";
  for (const std::string& record : log.startup) out += record + "\n";
  // Index of the next logged request not yet given to a step. It advances only for steps that name
  // an RPC: for GetMetadata, a health check and StopProvider, the steps take request 0, none and
  // request 1.
  size_t next_request = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    out += "\n=== " + std::to_string(i + 1) + ". " + step.title + "\n" + step.response;
    if (step.rpc.empty()) continue;
    // The failure is noted and the loop goes on, so the transcript still shows the answers of the
    // remaining steps.
    if (next_request >= log.requests.size()) {
      ADD_FAILURE() << step.title << ": no request records left";
      continue;
    }
    const RequestRecords& request = log.requests[next_request++];
    // Checks the pairing by order. After a mismatch the records are still printed, under the name
    // the log gives them, so the transcript shows where the order slipped.
    EXPECT_EQ(request.rpc, step.rpc) << step.title;
    out += "records of " + request.rpc + ":\n";
    for (const std::string& record : request.records) out += record + "\n";
  }
  // Whatever the steps left over is a failure, but it is also written out, so the saved output
  // shows what the extra requests were.
  for (; next_request < log.requests.size(); ++next_request) {
    const RequestRecords& request = log.requests[next_request];
    ADD_FAILURE() << "records of a request that no step made: " << request.rpc;
    out += "\n=== records of a request that no step made: " + request.rpc + "\n";
    for (const std::string& record : request.records) out += record + "\n";
  }
  out += "\n=== GRPCController/Shutdown\n" + shutdown + "\n";
  out += "\n=== records outside requests, after the first\n";
  for (const std::string& record : log.outside_requests) out += record + "\n";
  return out;
}

TEST_F(PinnedBehaviourTest, ResponsesAndRecordsOfAFixedScript) {
  RunScript();
  // Shutting down comes before the log is read, so that records written while the plug-in stops
  // are included and the exit status can go into the transcript.
  zestor::Result<host::ExitStatus> exit = session_->Shutdown(kTimeout);
  ASSERT_TRUE(exit.ok()) << exit.error().Message();

  // The socket address and the source root vary from run to run or machine to machine. They are
  // handed over so that the log reader can mask them.
  const MaskRules rules{session_->handshake().address, ZESTOR_SOURCE_ROOT};
  zestor::Result<PinnedLog> log = ReadPinnedLog(session_->process().Stderr(), rules);
  ASSERT_TRUE(log.ok()) << log.error().Message();
  const std::string actual = Transcript(steps_, *log, exit->ToString());
  // Goes to standard output only; in the transcript it would make the comparison depend on timing.
  std::cout << "[ pinned ] the stop was answered " << (stop_answered_first_ ? "before" : "after")
            << " the call it ran beside\n";

  // An update run compares nothing: it replaces the expected file and ends here.
  if (UpdateRequested()) {
    const zestor::Error written = WriteExpected(kExpectedFile, actual);
    ASSERT_FALSE(written) << written.Message();
    std::cout << "[ pinned ] wrote " << kExpectedFile << "\n";
    return;
  }
  const zestor::Error differs = CompareWithExpected(kExpectedFile, actual);
  // An Error counts as true when it holds a failure. A missing or unreadable expected file lands
  // here as well as a difference, and in both cases the actual output is saved.
  if (differs) {
    const std::filesystem::path actual_file =
        std::filesystem::current_path() / "pinned_behaviour.actual.txt";
    (void)WriteExpected(actual_file, actual);
    ADD_FAILURE() << differs.Message() << "whole output: " << actual_file;
  }
}

}  // namespace
}  // namespace zestor::pinned
