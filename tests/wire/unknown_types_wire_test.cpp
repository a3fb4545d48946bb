// The provider declares no managed resources, data sources or ephemeral
// resources: every RPC about one answers with exactly one "not found" error
// diagnostic naming the type, whatever the name and whatever else the request
// holds, and the plug-in serves on.
#include <functional>
#include <string>
#include <vector>

#include "tests/wire/wire_support.h"

namespace zestor::wire {
namespace {

using Diagnostics = google::protobuf::RepeatedPtrField<ovplugin6::Diagnostic>;

// One RPC about a type: sends a request naming `type_name` (with values that
// do not decode where the request carries any) and returns the diagnostics.
struct TypeRpc {
  const char* name;
  // Compared whole with the summary of the diagnostic.
  const char* summary;
  const char* kind;  // as the detail names it
  // Each RPC has its own request and response types. This signature hides them, so that one loop
  // can run the whole table; the status is returned and the diagnostics come back through the
  // pointer.
  std::function<grpc::Status(ovplugin6::Provider::Stub&, grpc::ClientContext*,
                             const std::string& type_name, Diagnostics* diagnostics)>
      call;
};

// A value no schema could decode.
ovplugin6::DynamicValue Garbage() { return MsgPack("\xC1\xC1"); }

// Builds the call of one TypeRpc. Request and Response are named by the caller, since they cannot
// be deduced from a lambda passed as `fill`; Method is deduced from the stub's member function
// pointer. `fill` puts the type name and any bad values into the request.
template <typename Request, typename Response, typename Method>
std::function<grpc::Status(ovplugin6::Provider::Stub&, grpc::ClientContext*, const std::string&,
                           Diagnostics*)>
Rpc(Method method, std::function<void(Request&, const std::string&)> fill) {
  // Captures by value, because the returned function outlives the parameters of Rpc.
  return [method, fill](ovplugin6::Provider::Stub& stub, grpc::ClientContext* context,
                        const std::string& type_name, Diagnostics* diagnostics) {
    Request request;
    fill(request, type_name);
    // The response ends with this call, so its diagnostics are copied out. The copy is made
    // whatever the status, which is why the test checks the status first.
    Response response;
    const grpc::Status status = (stub.*method)(context, request, &response);
    *diagnostics = response.diagnostics();
    return status;
  };
}

// These arrays have static storage, so the pointers kept in the table stay valid after TypeRpcs
// returns.
const char kResource[] = "Resource Type Not Found";
const char kDataSource[] = "Data Source Type Not Found";
const char kEphemeral[] = "Ephemeral Resource Type Not Found";

// One row for each RPC under test. The requests are filled with values that would fail by
// themselves, so a plug-in that decoded them before looking up the type would answer with a
// different diagnostic and fail the test.
std::vector<TypeRpc> TypeRpcs() {
  using S = ovplugin6::Provider::Stub;
  return {
      {"ValidateResourceConfig", kResource, "resource",
       Rpc<ovplugin6::ValidateResourceConfig_Request, ovplugin6::ValidateResourceConfig_Response>(
           &S::ValidateResourceConfig,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             *r.mutable_config() = Garbage();
           })},
      {"UpgradeResourceState", kResource, "resource",
       Rpc<ovplugin6::UpgradeResourceState_Request, ovplugin6::UpgradeResourceState_Response>(
           &S::UpgradeResourceState,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             // A negative version and, below, JSON that breaks off after its first brace: neither
             // may be reported in place of the unknown type.
             r.set_version(-1);
             r.mutable_raw_state()->set_json("{");
           })},
      {"ReadResource", kResource, "resource",
       Rpc<ovplugin6::ReadResource_Request, ovplugin6::ReadResource_Response>(
           &S::ReadResource,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             *r.mutable_current_state() = Garbage();
             // A lone 0xFF byte is neither JSON nor valid UTF-8.
             r.set_private_("\xFF");
           })},
      {"PlanResourceChange", kResource, "resource",
       Rpc<ovplugin6::PlanResourceChange_Request, ovplugin6::PlanResourceChange_Response>(
           &S::PlanResourceChange,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             *r.mutable_config() = Garbage();
             *r.mutable_proposed_new_state() = Garbage();
           })},
      {"ApplyResourceChange", kResource, "resource",
       Rpc<ovplugin6::ApplyResourceChange_Request, ovplugin6::ApplyResourceChange_Response>(
           &S::ApplyResourceChange,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             *r.mutable_planned_state() = Garbage();
           })},
      {"ImportResourceState", kResource, "resource",
       Rpc<ovplugin6::ImportResourceState_Request, ovplugin6::ImportResourceState_Response>(
           &S::ImportResourceState,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             // Even with an empty id, the answer has to be about the type.
             r.set_id("");
           })},
      {"MoveResourceState", kResource, "resource",
       Rpc<ovplugin6::MoveResourceState_Request, ovplugin6::MoveResourceState_Response>(
           &S::MoveResourceState,
           [](auto& r, const std::string& t) {
             // This request names two types. The name under test is the target, and it is the one
             // the detail must quote; the source stays the same for every name and must not turn
             // up in the answer.
             r.set_target_type_name(t);
             r.set_source_type_name("zestor_other");
             r.mutable_source_state()->set_json("[");
           })},
      {"ReadDataSource", kDataSource, "data source",
       Rpc<ovplugin6::ReadDataSource_Request, ovplugin6::ReadDataSource_Response>(
           &S::ReadDataSource,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             *r.mutable_config() = Garbage();
           })},
      {"ValidateDataResourceConfig", kDataSource, "data source",
       Rpc<ovplugin6::ValidateDataResourceConfig_Request,
           ovplugin6::ValidateDataResourceConfig_Response>(&S::ValidateDataResourceConfig,
                                                           [](auto& r, const std::string& t) {
                                                             r.set_type_name(t);
                                                             *r.mutable_config() = Garbage();
                                                           })},
      {"ValidateEphemeralResourceConfig", kEphemeral, "ephemeral resource",
       Rpc<ovplugin6::ValidateEphemeralResourceConfig_Request,
           ovplugin6::ValidateEphemeralResourceConfig_Response>(&S::ValidateEphemeralResourceConfig,
                                                                [](auto& r, const std::string& t) {
                                                                  r.set_type_name(t);
                                                                  *r.mutable_config() = Garbage();
                                                                })},
      {"OpenEphemeralResource", kEphemeral, "ephemeral resource",
       Rpc<ovplugin6::OpenEphemeralResource_Request, ovplugin6::OpenEphemeralResource_Response>(
           &S::OpenEphemeralResource,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             *r.mutable_config() = Garbage();
           })},
      {"RenewEphemeralResource", kEphemeral, "ephemeral resource",
       Rpc<ovplugin6::RenewEphemeralResource_Request, ovplugin6::RenewEphemeralResource_Response>(
           &S::RenewEphemeralResource,
           [](auto& r, const std::string& t) {
             r.set_type_name(t);
             r.set_private_("\x00\xFF");
           })},
      {"CloseEphemeralResource", kEphemeral, "ephemeral resource",
       Rpc<ovplugin6::CloseEphemeralResource_Request, ovplugin6::CloseEphemeralResource_Response>(
           &S::CloseEphemeralResource, [](auto& r, const std::string& t) { r.set_type_name(t); })},
  };
}

// Runs every RPC with every name, 13 times 4 or 52 calls on one plug-in process, and checks after
// each that it still serves.
TEST_F(WireTest, UnknownResourceDataSourceAndEphemeralTypesOnEveryRpc) {
  struct Name {
    std::string type_name;
    std::string quoted;  // as the detail quotes it
  };
  // The expected quoting escapes quotes, backslashes and control characters but leaves printable
  // UTF-8 alone. In the third name the newline becomes a backslash and an n, and byte 1 becomes
  // the four characters \x01, while the two bytes of the accented letter in the fourth pass
  // unchanged. The empty name gets no special answer: it is quoted as a bare pair of quotes.
  const std::vector<Name> names = {
      {"zestor_thing", "\"zestor_thing\""},
      {"", "\"\""},
      {"a\"b\\c\n\x01", "\"a\\\"b\\\\c\\n\\x01\""},
      {"na\xC3\xAFve", "\"na\xC3\xAFve\""},
  };
  for (const TypeRpc& rpc : TypeRpcs()) {
    for (const Name& name : names) {
      // Traces with the quoted form, which stays readable for the empty name and the one with
      // control characters.
      SCOPED_TRACE(std::string(rpc.name) + " of " + name.quoted);
      // A ClientContext cannot be reused for a second RPC, so each pair of RPC and name gets a new
      // one.
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + kTimeout);
      Diagnostics diagnostics;
      const grpc::Status status = rpc.call(*provider_, &context, name.type_name, &diagnostics);
      // An unknown type is reported as a diagnostic inside a successful response, so any gRPC
      // error here is a failure.
      ASSERT_TRUE(status.ok()) << status.error_message();
      // Stops the test on any other count, since the next line takes the first element.
      ASSERT_EQ(diagnostics.size(), 1);
      const ovplugin6::Diagnostic& diagnostic = diagnostics[0];
      EXPECT_EQ(diagnostic.severity(), ovplugin6::Diagnostic::ERROR);
      EXPECT_EQ(diagnostic.summary(), rpc.summary);
      // For ReadDataSource and the first name this gives: No data source type named "zestor_thing"
      // was found in the provider. The std::string is needed because two character pointers cannot
      // be joined with +.
      EXPECT_EQ(diagnostic.detail(), std::string("No ") + rpc.kind + " type named " + name.quoted +
                                         " was found in the provider.");
      // The error concerns the type as a whole, so it must not point at an attribute of the
      // configuration.
      EXPECT_FALSE(diagnostic.has_attribute());
      ExpectStillServing();
    }
  }
  ShutdownAndCheck();
}

}  // namespace
}  // namespace zestor::wire
