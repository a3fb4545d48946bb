// The per-call pipeline as the host sees it: records, statuses, checks.
#include "protocol/ovprotov6/ov6server/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "logging/ovlog/provider_log.h"
#include "logging/ovsdklog/test_sink.h"
#include "protocol/ovprotov6/ov6server/status.h"
#include "protocol/ovprotov6/ov6server/testing/server_fixture.h"

namespace ov6server {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::JsonRecord;

// Drives a Server with a fake downstream behind it and checks what comes out on two sides: the
// protobuf response with its gRPC status, and the log records written along the way. A test sets a
// hook on fake_ and values in env_ before it makes the server, then calls a method directly or
// through GrpcHarness as a real client would. Records() parses what output_ collected, so tests
// that make calls in several phases clear output_ between them where old records would blur the
// checks. Status conversion and the process-ending New are tested without the fixture.
class ServerTest : public testing::ServerFixture {};

// The severity is taken as given, so a test can cast in a number outside the named values, as one
// does with 9. Leaving out the attribute yields a diagnostic with no path, whose log record then
// has no diagnostic_attribute field.
ovprotov6::Diagnostic Diag(ovprotov6::DiagnosticSeverity severity, std::string summary,
                           std::string detail,
                           std::optional<ovtypes::AttributePath> attribute = std::nullopt) {
  return ovprotov6::Diagnostic{severity, std::move(summary), std::move(detail),
                               std::move(attribute)};
}

TEST_F(ServerTest, CallFunctionOverGrpcLogsThePipelineWithTheRequestFields) {
  // Filled through the hook's reference capture. The blocking stub call returns only after the
  // hook has run, so the vector is complete when it is compared below.
  std::vector<std::string> seen_arguments;
  fake_->on_CallFunction = [&](const zestor::Context&, const ovprotov6::CallFunctionRequest& r) {
    for (const auto& argument : r.Arguments) seen_arguments.push_back(argument->MsgPack.value());
    ovprotov6::CallFunctionResponse response;
    response.Result = ovprotov6::DynamicValue{std::string("\xc3"), std::nullopt};
    return zestor::Result<ovprotov6::CallFunctionResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();
  testing::GrpcHarness harness(*server);
  ASSERT_TRUE(harness.ok());

  ovplugin6::CallFunction_Request request;
  request.set_name("is_true");
  request.add_arguments()->set_msgpack("\xc3");
  request.add_arguments()->set_msgpack("\x01");
  ovplugin6::CallFunction_Response response;
  grpc::ClientContext client;
  grpc::Status status = harness.Stub().CallFunction(&client, request, &response);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(response.result().msgpack(), "\xc3");
  EXPECT_FALSE(response.has_error());
  EXPECT_THAT(seen_arguments, ElementsAre("\xc3", "\x01"));

  // ElementsAre fixes both order and number, so a new log line in the pipeline breaks this test.
  // The data directory notice falls between receiving and sending here; the GetProviderSchema and
  // GetFunctions tests expect lists without it.
  EXPECT_THAT(
      Messages(),
      ElementsAre("Received request",
                  "Skipping protocol data file writing because no data directory is set. "
                  "Use the OV_LOG_SDK_PROTO_DATA_DIR environment variable to enable this "
                  "functionality.",
                  "Sending request downstream", "Received downstream response", "Served request"));
  // A set shows that the records agree on one ID: five records with the same ID leave one element,
  // and a record with an ID of its own would make it two.
  std::set<std::string> request_ids;
  for (const JsonRecord& record : Records()) {
    SCOPED_TRACE(record.at("@message"));
    EXPECT_EQ(record.at("@module"), "sdk.proto");
    EXPECT_EQ(record.at("@level"), "trace");
    EXPECT_EQ(record.at("ov_rpc"), "CallFunction");
    EXPECT_EQ(record.at("ov_provider_addr"), testing::kProviderAddress);
    EXPECT_EQ(record.at("ov_proto_version"), "6.7");
    request_ids.insert(record.at("ov_req_id"));
  }
  // This has to stop the test on failure, because the next line dereferences begin(), which an
  // empty set does not allow.
  ASSERT_EQ(request_ids.size(), 1u);
  EXPECT_EQ(request_ids.begin()->size(), 36u);

  JsonRecord received = Find("Received downstream response");
  // Parsed field values are compared as text, so a boolean reads "false" and a count reads "2".
  EXPECT_EQ(received.at("function_error_exists"), "false");
  EXPECT_EQ(received.count("ov_req_duration_ms"), 1u);
  // This function response is described by function_error_exists and gets no diagnostic counts,
  // unlike the GetProviderSchema response tested further down.
  EXPECT_EQ(received.count("diagnostic_error_count"), 0u);
}

TEST_F(ServerTest, EveryCallGetsItsOwnRequestIdAndProviderRecordsLackTheProtocolVersion) {
  fake_->on_GetFunctions = [](const zestor::Context& ctx, const ovprotov6::GetFunctionsRequest&) {
    // Logging through ctx is what ties the provider's record to the call: the checks below find
    // ov_req_id and ov_rpc on it although the hook passes neither.
    ovlog::Warn(ctx, "provider speaking");
    return zestor::Result<ovprotov6::GetFunctionsResponse>(ovprotov6::GetFunctionsResponse{});
  };
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::GetFunctions_Response first, second;
  // Direct calls work with a null server context and a null request, which lets tests that don't
  // care about request content skip the gRPC harness.
  ASSERT_TRUE(server->GetFunctions(nullptr, nullptr, &first).ok());
  ASSERT_TRUE(server->GetFunctions(nullptr, nullptr, &second).ok());

  std::set<std::string> ids;
  // Counted because the checks in the loop run only for matching records. If the warning were
  // filtered out they would pass without having looked at anything.
  int provider_records = 0;
  for (const JsonRecord& record : Records()) {
    ids.insert(record.at("ov_req_id"));
    if (record.at("@message") != "provider speaking") continue;
    ++provider_records;
    EXPECT_EQ(record.at("@module"), "zestor");
    EXPECT_EQ(record.at("ov_rpc"), "GetFunctions");
    // The protocol version belongs to the server's own records. The provider's record shares the
    // request ID and RPC name but must not carry this field.
    EXPECT_EQ(record.count("ov_proto_version"), 0u);
  }
  EXPECT_EQ(provider_records, 2);
  // Two calls with several records each must leave exactly two IDs: one shared within each call,
  // and different between the calls.
  EXPECT_EQ(ids.size(), 2u);
}

// Leaves the buffer untouched and fails each read, so making a request ID fails in a predictable
// way.
class FailingRandom final : public protocol_logging::RandomSource {
 public:
  zestor::Error Read(std::span<uint8_t>) override { return zestor::Error::New("no entropy"); }
};

TEST_F(ServerTest, ARequestIdThatCannotBeMadeIsReplacedAndTheCallGoesOn) {
  // Passed on by raw pointer and declared before the server, so it is destroyed after it. The
  // system is built by hand here to swap the random source while keeping the fixture's
  // environment, output and notice flag.
  FailingRandom random;
  ServerSystem system;
  system.environment = &env_;
  system.log_output = output_;
  system.random = &random;
  system.data_dir_notice_logged = &notice_logged_;
  std::unique_ptr<Server> server = New(testing::kProviderAddress, fake_, {}, system);
  ovplugin6::GetFunctions_Response response;
  ASSERT_TRUE(server->GetFunctions(nullptr, nullptr, &response).ok());
  // The error text itself takes the place of the ID. It is built from the outside in: the server's
  // prefix, the failed step, then the "no entropy" that FailingRandom returned. The call still
  // ends with an OK status.
  EXPECT_EQ(Find("Served request").at("ov_req_id"),
            "unable to assign request ID: failed to read random bytes: no entropy");
}

TEST_F(ServerTest, FunctionErrorLoggingHasOnlyTheFieldsTheErrorHolds) {
  // Here error is what the downstream returns and the last three members are what the log must
  // show. An empty text or argument means that the field must be missing from the record, not that
  // it is blank.
  struct Case {
    const char* name;
    std::optional<ovprotov6::FunctionError> error;
    const char* exists;
    std::optional<std::string> text;
    std::optional<std::string> argument;
  };
  // The "empty" case shows that an error object with neither text nor argument is logged as no
  // error. The "argument only" case shows that index 0 still counts, since presence decides and
  // not the value: it must log "0" and report that an error exists.
  const Case cases[] = {
      {"none", std::nullopt, "false", std::nullopt, std::nullopt},
      {"empty", ovprotov6::FunctionError{"", std::nullopt}, "false", std::nullopt, std::nullopt},
      {"text only", ovprotov6::FunctionError{"bad", std::nullopt}, "true", "bad", std::nullopt},
      {"argument only", ovprotov6::FunctionError{"", 0}, "true", std::nullopt, "0"},
      {"both", ovprotov6::FunctionError{"bad second", 1}, "true", "bad second", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the error records of earlier cases would still be there, and the last case
    // would find three where one is expected.
    output_->Clear();
    // The hook refers to the loop's current case, so it is replaced in each round before the call
    // that uses it.
    fake_->on_CallFunction = [&](const zestor::Context&, const ovprotov6::CallFunctionRequest&) {
      ovprotov6::CallFunctionResponse response;
      response.Error = c.error;
      return zestor::Result<ovprotov6::CallFunctionResponse>(response);
    };
    std::unique_ptr<Server> server = MakeServer();
    ovplugin6::CallFunction_Response response;
    ASSERT_TRUE(server->CallFunction(nullptr, nullptr, &response).ok());
    EXPECT_EQ(Find("Received downstream response").at("function_error_exists"), c.exists);

    std::vector<JsonRecord> errors;
    for (const JsonRecord& record : Records()) {
      if (record.at("@message") == "Response contains function error") errors.push_back(record);
    }
    // The first two cases end here, having shown that no error record was written. The checks
    // below therefore run only for cases with a text or an argument.
    if (!c.text && !c.argument) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    // Must stop the test on failure, since errors[0] is read right after.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].at("@level"), "error");
    EXPECT_EQ(errors[0].count("function_error_text"), c.text ? 1u : 0u);
    EXPECT_EQ(errors[0].count("function_error_argument"), c.argument ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(errors[0].at("function_error_text"), *c.text);
    }
    if (c.argument) {
      EXPECT_EQ(errors[0].at("function_error_argument"), *c.argument);
    }
    EXPECT_EQ(response.has_error(), c.error.has_value());
    // The argument's presence is carried over apart from its value, so index 0 in the "argument
    // only" case must still arrive as set.
    EXPECT_EQ(response.error().has_function_argument(), c.argument.has_value());
  }
}

TEST_F(ServerTest, DiagnosticsAreCountedAndEachIsLoggedAtItsLevel) {
  fake_->on_GetProviderSchema = [](const zestor::Context&,
                                   const ovprotov6::GetProviderSchemaRequest&) {
    ovprotov6::GetProviderSchemaResponse response;
    // Five entries cover two errors, one warning, one severity without a name and one absent
    // entry. The absent one is a nullopt between real diagnostics, to show that it upsets neither
    // the logging nor the order.
    response.Diagnostics = {
        Diag(ovprotov6::DiagnosticSeverity::kError, "Broken", "It broke.",
             ovtypes::AttributePath().WithAttributeName("rules").WithElementKeyInt(2)),
        std::nullopt,
        Diag(ovprotov6::DiagnosticSeverity::kWarning, "Careful", "Mind it."),
        Diag(static_cast<ovprotov6::DiagnosticSeverity>(9), "Odd", "Unheard of."),
        Diag(ovprotov6::DiagnosticSeverity::kError, "Again", "Second error."),
    };
    // The values stand in the order schema optional, move resource state, plan destroy, as the log
    // fields checked below show.
    response.ServerCapabilities = ovprotov6::ServerCapabilities{true, false, true};
    return zestor::Result<ovprotov6::GetProviderSchemaResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::GetProviderSchema_Response response;
  ASSERT_TRUE(server->GetProviderSchema(nullptr, nullptr, &response).ok());

  // The four diagnostic records follow the order of the response, with no record for the absent
  // entry, and come after the downstream response but before the capabilities.
  EXPECT_THAT(
      Messages(),
      ElementsAre("Received request", "Sending request downstream", "Received downstream response",
                  "Response contains error diagnostic", "Response contains warning diagnostic",
                  "Response contains unknown diagnostic", "Response contains error diagnostic",
                  "Announced server capabilities", "Served request"));
  std::vector<JsonRecord> records = Records();
  // Only the two named severities are counted. Of the five entries, "Broken" and "Again" give 2
  // errors and "Careful" gives 1 warning, while "Odd" and the absent entry add to neither number.
  EXPECT_EQ(records[2].at("diagnostic_error_count"), "2");
  EXPECT_EQ(records[2].at("diagnostic_warning_count"), "1");
  EXPECT_EQ(records[2].count("ov_req_duration_ms"), 1u);

  EXPECT_EQ(records[3].at("@level"), "error");
  EXPECT_EQ(records[3].at("diagnostic_severity"), "ERROR");
  EXPECT_EQ(records[3].at("diagnostic_summary"), "Broken");
  EXPECT_EQ(records[3].at("diagnostic_detail"), "It broke.");
  // Path steps are written from the root outward, joined by dots, with names in quotes and integer
  // keys bare.
  EXPECT_EQ(records[3].at("diagnostic_attribute"), "AttributeName(\"rules\").ElementKeyInt(2)");
  EXPECT_EQ(records[4].at("@level"), "warn");
  EXPECT_EQ(records[4].count("diagnostic_attribute"), 0u);
  // A severity the server has no name for is still logged, at warn level and under the name
  // UNKNOWN, so that it does not go unseen.
  EXPECT_EQ(records[5].at("@level"), "warn");
  EXPECT_EQ(records[5].at("diagnostic_severity"), "UNKNOWN");

  EXPECT_EQ(records[7].at("ov_server_capability_get_provider_schema_optional"), "true");
  EXPECT_EQ(records[7].at("ov_server_capability_move_resource_state"), "false");
  EXPECT_EQ(records[7].at("ov_server_capability_plan_destroy"), "true");

  // The absent entry keeps its place as an empty diagnostic.
  ASSERT_EQ(response.diagnostics_size(), 5);
  EXPECT_EQ(response.diagnostics(1).ByteSizeLong(), 0u);
  // Only the log replaces the severity by a name. In the response the number 9 passes through the
  // conversion unchanged.
  EXPECT_EQ(response.diagnostics(3).severity(), 9);
  EXPECT_TRUE(response.server_capabilities().plan_destroy());
}

// The log record alone cannot tell missing capabilities from ones that are all false, because both
// read "false". The response keeps the difference by leaving the field unset.
TEST_F(ServerTest, MetadataWithoutCapabilitiesAnnouncesAllFalse) {
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::GetMetadata_Response response;
  ASSERT_TRUE(server->GetMetadata(nullptr, nullptr, &response).ok());
  JsonRecord record = Find("Announced server capabilities");
  EXPECT_EQ(record.at("ov_server_capability_get_provider_schema_optional"), "false");
  EXPECT_EQ(record.at("ov_server_capability_move_resource_state"), "false");
  EXPECT_EQ(record.at("ov_server_capability_plan_destroy"), "false");
  EXPECT_FALSE(response.has_server_capabilities());
}

TEST_F(ServerTest, DownstreamErrorBecomesTheStatusAndStopsThePipeline) {
  fake_->on_GetFunctions = [](const zestor::Context&, const ovprotov6::GetFunctionsRequest&) {
    return zestor::Result<ovprotov6::GetFunctionsResponse>(zestor::Error::New("downstream broke"));
  };
  std::unique_ptr<Server> server = MakeServer();
  testing::GrpcHarness harness(*server);
  ASSERT_TRUE(harness.ok());
  grpc::ClientContext client;
  ovplugin6::GetFunctions_Response response;
  grpc::Status status =
      harness.Stub().GetFunctions(&client, ovplugin6::GetFunctions_Request(), &response);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNKNOWN);
  EXPECT_EQ(status.error_message(), "downstream broke");
  // On failure "Error from downstream" takes the place of "Received downstream response", and the
  // steps that inspect a response are skipped. "Served request" is still written, so each received
  // request has its closing record.
  EXPECT_THAT(Messages(), ElementsAre("Received request", "Sending request downstream",
                                      "Error from downstream", "Served request"));
  JsonRecord error = Find("Error from downstream");
  EXPECT_EQ(error.at("@level"), "error");
  EXPECT_EQ(error.at("error"), "downstream broke");
}

TEST(StatusFromErrorTest, CancellationAndDeadlinesKeepTheirCodes) {
  struct Case {
    zestor::Error error;
    grpc::StatusCode code;
    std::string message;
  };
  // An empty error means OK, and an ordinary one becomes UNKNOWN. A wrapped cancellation keeps its
  // code while the message shows the whole chain, so the cause is found through the wrapping and
  // not by comparing text. A byte that is not valid UTF-8 comes back as the three-byte replacement
  // character.
  const Case cases[] = {
      {zestor::Error(), grpc::StatusCode::OK, ""},
      {zestor::Error::New("plain"), grpc::StatusCode::UNKNOWN, "plain"},
      {zestor::ContextCanceled(), grpc::StatusCode::CANCELLED, "context canceled"},
      {zestor::Error::WrapPrefix("while calling", zestor::ContextCanceled()),
       grpc::StatusCode::CANCELLED, "while calling: context canceled"},
      {zestor::ContextDeadlineExceeded(), grpc::StatusCode::DEADLINE_EXCEEDED,
       "context deadline exceeded"},
      {zestor::Error::New("bad \xff byte"), grpc::StatusCode::UNKNOWN, "bad \xEF\xBF\xBD byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    grpc::Status status = StatusFromError(c.error);
    EXPECT_EQ(status.error_code(), c.code);
    EXPECT_EQ(status.error_message(), c.message);
  }
}

TEST_F(ServerTest, HostDeadlineReachesDownstreamAsDeadlineExceeded) {
  fake_->on_CallFunction = [](const zestor::Context& ctx, const ovprotov6::CallFunctionRequest&) {
    // The twenty seconds are only an upper limit, far beyond the client's 300 ms. The hook then
    // returns the context's own error if there is one, and "late" only if the context still
    // reports none.
    ctx.WaitFor(std::chrono::seconds(20));
    return zestor::Result<ovprotov6::CallFunctionResponse>(ctx.Err() ? ctx.Err()
                                                                     : zestor::Error::New("late"));
  };
  std::unique_ptr<Server> server = MakeServer();
  testing::GrpcHarness harness(*server);
  ASSERT_TRUE(harness.ok());
  grpc::ClientContext client;
  // The deadline is a point in time and not a duration, so it is computed right before the call
  // and must be set on the client context before the stub uses it.
  client.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(300));
  ovplugin6::CallFunction_Response response;
  grpc::Status status =
      harness.Stub().CallFunction(&client, ovplugin6::CallFunction_Request(), &response);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
}

TEST_F(ServerTest, TypeCallsCarryTheirTypeField) {
  std::unique_ptr<Server> server = MakeServer();
  {
    ovplugin6::ReadResource_Request request;
    request.set_type_name("zestor_thing");
    ovplugin6::ReadResource_Response response;
    ASSERT_TRUE(server->ReadResource(nullptr, &request, &response).ok());
  }
  {
    ovplugin6::ReadDataSource_Request request;
    request.set_type_name("zestor_source");
    ovplugin6::ReadDataSource_Response response;
    ASSERT_TRUE(server->ReadDataSource(nullptr, &request, &response).ok());
  }
  {
    ovplugin6::MoveResourceState_Request request;
    request.set_source_type_name("old_thing");
    request.set_target_type_name("zestor_thing");
    ovplugin6::MoveResourceState_Response response;
    ASSERT_TRUE(server->MoveResourceState(nullptr, &request, &response).ok());
  }
  {
    ovplugin6::OpenEphemeralResource_Request request;
    request.set_type_name("zestor_secret");
    ovplugin6::OpenEphemeralResource_Response response;
    ASSERT_TRUE(server->OpenEphemeralResource(nullptr, &request, &response).ok());
  }
  // Several records per call carry the request fields, but the opening one is enough, and the RPC
  // name on it tells which of the four calls it belongs to.
  for (const JsonRecord& record : Records()) {
    if (record.at("@message") != "Received request") continue;
    const std::string& rpc = record.at("ov_rpc");
    SCOPED_TRACE(rpc);
    // A move names two types, and the one logged is the target: the request holds "old_thing" and
    // "zestor_thing", and ov_resource_type must be "zestor_thing".
    if (rpc == "ReadResource" || rpc == "MoveResourceState") {
      EXPECT_EQ(record.at("ov_resource_type"), "zestor_thing");
      EXPECT_EQ(record.count("ov_data_source_type"), 0u);
    } else if (rpc == "ReadDataSource") {
      EXPECT_EQ(record.at("ov_data_source_type"), "zestor_source");
      EXPECT_EQ(record.count("ov_resource_type"), 0u);
    } else {
      EXPECT_EQ(record.at("ov_ephemeral_resource_type"), "zestor_secret");
    }
  }
}

TEST_F(ServerTest, ClientCapabilitiesAreAnnouncedOrReportedMissing) {
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::ConfigureProvider_Request with;
  // Calling the mutable accessor creates the capabilities message. The second request never
  // touches it, so it has no capabilities at all, and that absence is what leads to the other log
  // message.
  with.mutable_client_capabilities()->set_deferral_allowed(true);
  ovplugin6::ConfigureProvider_Response response;
  ASSERT_TRUE(server->ConfigureProvider(nullptr, &with, &response).ok());
  EXPECT_EQ(Find("Announced client capabilities").at("ov_client_capability_deferral_allowed"),
            "true");

  output_->Clear();
  ovplugin6::ConfigureProvider_Request without;
  ASSERT_TRUE(server->ConfigureProvider(nullptr, &without, &response).ok());
  EXPECT_EQ(Find("No announced client capabilities").count("ov_client_capability_deferral_allowed"),
            0u);
}

// Compared with EXPECT_EQ, so spacing and line breaks must match the server's text exactly. The
// quoted reason at the end is the same name that is logged as ov_deferred_reason.
constexpr char kInvalidDeferralDetail[] =
    "Provider returned a deferred response but the Orvane request did not indicate support for "
    "deferred actions.This is an issue with the provider and should be reported to the provider "
    "developers.\n\nDeferred reason - \"PROVIDER_CONFIG_UNKNOWN\"";

TEST_F(ServerTest, DeferralWithoutPermissionGetsTheInvalidDeferralDiagnosticAppended) {
  fake_->on_ReadDataSource = [](const zestor::Context&, const ovprotov6::ReadDataSourceRequest&) {
    ovprotov6::ReadDataSourceResponse response;
    response.Diagnostics = {
        Diag(ovprotov6::DiagnosticSeverity::kWarning, "Downstream's own", "first")};
    response.Deferred = ovprotov6::Deferred{ovprotov6::DeferredReason::kProviderConfigUnknown};
    return zestor::Result<ovprotov6::ReadDataSourceResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();

  // An empty deferral_allowed leaves the capabilities message out of the request, which is a
  // different input from sending it with false. Both must count as not allowed.
  struct Case {
    const char* name;
    std::optional<bool> deferral_allowed;
    bool invalid;
  };
  const Case cases[] = {
      {"no capabilities", std::nullopt, true},
      {"deferral not allowed", false, true},
      {"deferral allowed", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output_->Clear();
    ovplugin6::ReadDataSource_Request request;
    if (c.deferral_allowed) {
      request.mutable_client_capabilities()->set_deferral_allowed(*c.deferral_allowed);
    }
    ovplugin6::ReadDataSource_Response response;
    ASSERT_TRUE(server->ReadDataSource(nullptr, &request, &response).ok());

    // The deferral is passed on to the host in all three cases. A missing permission adds a
    // diagnostic but does not remove the deferral.
    EXPECT_EQ(response.deferred().reason(), ovplugin6::Deferred::PROVIDER_CONFIG_UNKNOWN);
    // The hook supplies one warning, so the total is 2 when the server appends its error and 1
    // when deferral is allowed. The downstream's entry must stay at index 0. A wrong size stops
    // the test before index 1 is read.
    ASSERT_EQ(response.diagnostics_size(), c.invalid ? 2 : 1);
    EXPECT_EQ(response.diagnostics(0).summary(), "Downstream's own");
    if (c.invalid) {
      EXPECT_EQ(response.diagnostics(1).severity(), ovplugin6::Diagnostic::ERROR);
      EXPECT_EQ(response.diagnostics(1).summary(), "Invalid Deferred Response");
      EXPECT_EQ(response.diagnostics(1).detail(), kInvalidDeferralDetail);
    }
    EXPECT_EQ(Find("Received downstream deferred response").at("ov_deferred_reason"),
              "PROVIDER_CONFIG_UNKNOWN");
  }
}

TEST_F(ServerTest, ResponseWithoutDeferralGetsNoDeferralCheck) {
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::PlanResourceChange_Request request;
  ovplugin6::PlanResourceChange_Response response;
  ASSERT_TRUE(server->PlanResourceChange(nullptr, &request, &response).ok());
  // The request gives no permission to defer, so the check would have added a diagnostic had it
  // run. An empty list shows that the check depends on the response holding a deferral.
  EXPECT_EQ(response.diagnostics_size(), 0);
  EXPECT_FALSE(response.has_deferred());
  for (const std::string& message : Messages()) {
    EXPECT_NE(message, "Received downstream deferred response");
  }
}

TEST_F(ServerTest, DownstreamWithoutEphemeralResourcesGetsNotImplementedAnswers) {
  // Passed in place of fake_, this downstream offers no ephemeral resource calls, so the server
  // has to answer them by itself.
  auto basic = std::make_shared<testing::FakeBasicProviderServer>();
  std::unique_ptr<Server> server = MakeServer(basic);

  struct Case {
    std::string rpc;
    std::string summary;
    // Each RPC has its own response type. The function hides that type and hands back just the
    // diagnostic, so one loop can check all four.
    std::function<ovplugin6::Diagnostic(Server&)> call;
  };
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. With an empty list
  // it returns a blank diagnostic instead of indexing, and the checks in the loop then fail on the
  // blank fields.
  auto first = [](const auto& diagnostics) {
    EXPECT_EQ(diagnostics.size(), 1);
    return diagnostics.empty() ? ovplugin6::Diagnostic() : diagnostics[0];
  };
  const Case cases[] = {
      {"ValidateEphemeralResourceConfig",
       "Provider Validate Ephemeral Resource Config Not Implemented",
       [&](Server& s) {
         ovplugin6::ValidateEphemeralResourceConfig_Response r;
         EXPECT_TRUE(s.ValidateEphemeralResourceConfig(nullptr, nullptr, &r).ok());
         return first(r.diagnostics());
       }},
      {"OpenEphemeralResource", "Provider Open Ephemeral Resource Not Implemented",
       [&](Server& s) {
         ovplugin6::OpenEphemeralResource_Response r;
         EXPECT_TRUE(s.OpenEphemeralResource(nullptr, nullptr, &r).ok());
         EXPECT_FALSE(r.has_renew_at());
         return first(r.diagnostics());
       }},
      {"RenewEphemeralResource", "Provider Renew Ephemeral Resource Not Implemented",
       [&](Server& s) {
         ovplugin6::RenewEphemeralResource_Response r;
         EXPECT_TRUE(s.RenewEphemeralResource(nullptr, nullptr, &r).ok());
         return first(r.diagnostics());
       }},
      {"CloseEphemeralResource", "Provider Close Ephemeral Resource Not Implemented",
       [&](Server& s) {
         ovplugin6::CloseEphemeralResource_Response r;
         EXPECT_TRUE(s.CloseEphemeralResource(nullptr, nullptr, &r).ok());
         return first(r.diagnostics());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rpc);
    output_->Clear();
    ovplugin6::Diagnostic diagnostic = c.call(*server);
    EXPECT_EQ(diagnostic.severity(), ovplugin6::Diagnostic::ERROR);
    EXPECT_EQ(diagnostic.summary(), c.summary);
    EXPECT_EQ(diagnostic.detail(),
              "A " + c.rpc +
                  " call was received by the provider, however the provider does not implement "
                  "the call. Either upgrade the provider to a version that implements ephemeral "
                  "resource support or this is a bug in Orvane that should be reported to the "
                  "Orvane maintainers.");
    // "Sending request downstream" must be missing: the server finds that the call is not offered
    // before it forwards anything. The host still gets an OK status, with the failure told in the
    // diagnostic.
    EXPECT_THAT(Messages(),
                ElementsAre("Received request", "ProviderServer does not implement " + c.rpc,
                            "Served request"));
    EXPECT_EQ(Find("ProviderServer does not implement " + c.rpc).at("@level"), "error");
  }
}

TEST_F(ServerTest, EphemeralCallsReachADownstreamThatOffersThem) {
  // Shows that the hook ran. Without it, the expectation inside the hook would be skipped
  // unnoticed if the call never got there.
  bool called = false;
  fake_->on_RenewEphemeralResource = [&](const zestor::Context&,
                                         const ovprotov6::RenewEphemeralResourceRequest& r) {
    called = true;
    // Empty bytes that were set must arrive as an empty string and not as nullopt, so the
    // conversion has to test presence and not length.
    EXPECT_EQ(r.Private, std::optional<std::string>(""));
    ovprotov6::RenewEphemeralResourceResponse response;
    response.RenewAt =
        ovprotov6::Timestamp(std::chrono::seconds(1700000000) + std::chrono::microseconds(250));
    return zestor::Result<ovprotov6::RenewEphemeralResourceResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::RenewEphemeralResource_Request request;
  request.set_private_("");
  ovplugin6::RenewEphemeralResource_Response response;
  ASSERT_TRUE(server->RenewEphemeralResource(nullptr, &request, &response).ok());
  EXPECT_TRUE(called);
  ASSERT_TRUE(response.has_renew_at());
  EXPECT_EQ(response.renew_at().seconds(), 1700000000);
  // 250 microseconds are 250 * 1000 = 250000 nanoseconds, which shows that the part below a second
  // survives the conversion.
  EXPECT_EQ(response.renew_at().nanos(), 250000);
  // The hook left the private bytes unset, and they must stay unset instead of turning into empty
  // ones.
  EXPECT_FALSE(response.has_private_());
}

TEST_F(ServerTest, NewReturnsTheFirstOptionError) {
  // Both options raise this count, so a final value of 1 shows that the second was never applied
  // after the first one failed.
  int applied = 0;
  ServeOpts options = {
      MakeServeOpt([&](ServeConfig&) {
        ++applied;
        return zestor::Error::New("option refused");
      }),
      MakeServeOpt([&](ServeConfig&) {
        ++applied;
        return zestor::Error();
      }),
  };
  zestor::Result<std::unique_ptr<Server>> server =
      TryNew(testing::kProviderAddress, fake_, options);
  // TryNew hands the option's error back to the caller, whereas New ends the process. The check
  // must stop the test here, since error() is read next.
  ASSERT_FALSE(server.ok());
  EXPECT_EQ(server.error().Message(), "option refused");
  EXPECT_EQ(applied, 1);
}

TEST(NewDeathTest, AnOptionErrorEndsTheProcessWithItsText) {
  // In this style gtest runs the test binary again for the child process instead of only forking,
  // which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto fake = std::make_shared<testing::FakeProviderServer>();
  ServeOpts options = {
      MakeServeOpt([](ServeConfig&) { return zestor::Error::New("option refused"); })};
  // The pattern is matched against the child's stderr. The digits, slashes and colons stand for a
  // date and time, so only the error text after them is fixed.
  EXPECT_EXIT(New(testing::kProviderAddress, fake, options), ::testing::ExitedWithCode(1),
              "[0-9]+/[0-9]+/[0-9]+ [0-9:]+ option refused");
}

TEST_F(ServerTest, ProviderLoggerNameComesFromTheAddressOrTheEnvVarOption) {
  fake_->on_GetMetadata = [](const zestor::Context& ctx, const ovprotov6::GetMetadataRequest&) {
    ovlog::Warn(ctx, "provider speaking");
    return zestor::Result<ovprotov6::GetMetadataResponse>(ovprotov6::GetMetadataResponse{});
  };
  // Set for both servers, but only the one whose provider logger takes this name should obey it.
  // The first server's logger is named "zestor", so its warning must still come through.
  env_.Set("OV_LOG_PROVIDER_CUSTOM_NAME", "error");
  {
    std::unique_ptr<Server> server = MakeServer();
    ovplugin6::GetMetadata_Response response;
    ASSERT_TRUE(server->GetMetadata(nullptr, nullptr, &response).ok());
    EXPECT_EQ(Find("provider speaking").at("@module"), "zestor");
  }
  output_->Clear();
  std::unique_ptr<Server> server = MakeServer(fake_, {MakeServeOpt([](ServeConfig& config) {
                                                // Given in lower case, while the variable it selects
                                                // ends in CUSTOM_NAME. The warning from the hook is
                                                // below "error" and must vanish for this server.
                                                config.envVar = "custom_name";
                                                return zestor::Error();
                                              })});
  ovplugin6::GetMetadata_Response response;
  ASSERT_TRUE(server->GetMetadata(nullptr, nullptr, &response).ok());
  // The level variable follows the name, and it lets only errors through.
  for (const std::string& message : Messages()) EXPECT_NE(message, "provider speaking");
}

TEST_F(ServerTest, LocationsAreLeftOutWhenAsked) {
  std::unique_ptr<Server> server = MakeServer(fake_, {MakeServeOpt([](ServeConfig& config) {
                                                config.disableLogLocation = true;
                                                return zestor::Error();
                                              })});
  ovplugin6::GetFunctions_Response response;
  ASSERT_TRUE(server->GetFunctions(nullptr, nullptr, &response).ok());
  for (const JsonRecord& record : Records()) EXPECT_EQ(record.count("@caller"), 0u);

  output_->Clear();
  // Repeats the call on a server without the option, to show that @caller is normally there and
  // that the option is what removed it.
  std::unique_ptr<Server> located = MakeServer();
  ASSERT_TRUE(located->GetFunctions(nullptr, nullptr, &response).ok());
  EXPECT_THAT(Find("Received request").at("@caller"), HasSubstr("ov6server/server.cpp"));
}

// Supplies nothing but a test name, which is what the sink option needs here in place of a running
// test object.
class NamedTest final : public ovsdklog::TestHandle {
 public:
  std::string Name() const override { return "TestServer/sink"; }
};

TEST_F(ServerTest, TheLoggingSinkOptionSendsRequestRecordsThroughTheTestSink) {
  testing::TempDir dir;
  ASSERT_TRUE(dir.ok());
  env_.Set("OV_LOG", "json");
  env_.Set("OV_LOG_PATH", dir.path() + "/sink.log");
  // The option stores this object's address in the config. Being declared before the server, it is
  // destroyed after it.
  NamedTest test;
  std::unique_ptr<Server> server = MakeServer(fake_, {MakeServeOpt([&](ServeConfig& config) {
                                                config.useLoggingSink = &test;
                                                return zestor::Error();
                                              })});
  ovplugin6::GetFunctions_Response response;
  ASSERT_TRUE(server->GetFunctions(nullptr, nullptr, &response).ok());

  // The file is read while the server still exists, so the records must have reached it by the
  // time the call returns.
  std::ifstream in(dir.path() + "/sink.log");
  std::stringstream contents;
  contents << in.rdbuf();
  auto records = ovsdklog::testing::ParseRecords(contents.str());
  // Parsing may fail and the result is dereferenced below, so the test stops here and prints the
  // raw file to show what was written.
  ASSERT_TRUE(records.has_value()) << contents.str();
  std::vector<std::string> messages;
  for (const JsonRecord& record : *records) {
    messages.push_back(record.at("@message"));
    EXPECT_EQ(record.at("ov_rpc"), "GetFunctions");
  }
  EXPECT_THAT(messages, ElementsAre("Received request", "Sending request downstream",
                                    "Received downstream response", "Served request"));
}

TEST_F(ServerTest, ProtoLevelFromTheEnvironmentFiltersTraceButNotErrors) {
  // Set before the server is made. The same kind of failure gives four records at the default
  // level; at "warn" the trace records drop out and only the error is left.
  env_.Set("OV_LOG_SDK_PROTO", "warn");
  fake_->on_GetFunctions = [](const zestor::Context&, const ovprotov6::GetFunctionsRequest&) {
    return zestor::Result<ovprotov6::GetFunctionsResponse>(zestor::Error::New("nope"));
  };
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::GetFunctions_Response response;
  const grpc::Status status = server->GetFunctions(nullptr, nullptr, &response);
  // The status does not depend on the log level: the host gets the same code and text although
  // most of the records were filtered out.
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNKNOWN);
  EXPECT_EQ(status.error_message(), "nope");
  EXPECT_THAT(Messages(), ElementsAre("Error from downstream"));
}

}  // namespace
}  // namespace ov6server
