// Checks the compiled definitions against the wire tables, field by field.
// The tables below are written independently of ovplugin6.proto: a typo in a
// name, number, type, label or declaration order there shows up here.

#include "protocol/ovprotov6/internal/ovplugin6/descriptor_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/testing/descriptor_text.h"

namespace ovplugin6 {
namespace {

using ::testing::ElementsAre;
using zestor::plugin::testing::AllEnums;
using zestor::plugin::testing::AllMessages;
using zestor::plugin::testing::BuildDescriptorSet;
using zestor::plugin::testing::EnumValueTexts;
using zestor::plugin::testing::FieldTexts;
using zestor::plugin::testing::MethodTexts;

// One expected message. The name is a dotted path without the package, so a nested message reads
// as "Schema.Block", and the tests put "ovplugin6." in front to get the full name. An empty field
// list is itself an expectation: the message must declare no fields.
struct MessageRow {
  std::string name;                 // without the package
  // Each text is compared whole with what FieldTexts gives, so spacing counts. "-" stands where
  // the field has no label; otherwise the last part is "optional", "repeated", "map" or "oneof"
  // with the oneof's name. For example, "function_argument 2 int64 optional" is field number 2
  // with explicit presence. Order is that of declaration, not of numbers: in Schema.Attribute,
  // nested_type has number 10 but stands third.
  std::vector<std::string> fields;  // "name number type label", in declaration order
};

// Field types: DV, CC and the other message types are written out in full.
const std::vector<MessageRow>& MessageTable() {
  // Built on the first call and then shared by reference. Rows are looked up by name, so their
  // order is free, while the order of fields inside a row is checked. The empty wrappers such as
  // GetMetadata need rows too, since they are messages that hold Request and Response. A "map"
  // field names its value type and its entry type gets no row, whereas RawState.flatmap is listed
  // as repeated and its FlatmapEntry has a row of its own.
  static const std::vector<MessageRow> table = {
      {"DynamicValue", {"msgpack 1 bytes -", "json 2 bytes -"}},
      {"Diagnostic",
       {"severity 1 ovplugin6.Diagnostic.Severity -", "summary 2 string -", "detail 3 string -",
        "attribute 4 ovplugin6.AttributePath -"}},
      {"FunctionError", {"text 1 string -", "function_argument 2 int64 optional"}},
      {"AttributePath", {"steps 1 ovplugin6.AttributePath.Step repeated"}},
      {"AttributePath.Step",
       {"attribute_name 1 string oneof selector", "element_key_string 2 string oneof selector",
        "element_key_int 3 int64 oneof selector"}},
      {"RawState", {"json 1 bytes -", "flatmap 2 ovplugin6.RawState.FlatmapEntry repeated"}},
      {"RawState.FlatmapEntry", {"key 1 string -", "value 2 string -"}},
      {"Schema", {"version 1 int64 -", "block 2 ovplugin6.Schema.Block -"}},
      {"Schema.Block",
       {"version 1 int64 -", "attributes 2 ovplugin6.Schema.Attribute repeated",
        "block_types 3 ovplugin6.Schema.NestedBlock repeated", "description 4 string -",
        "description_kind 5 ovplugin6.StringKind -", "deprecated 6 bool -"}},
      {"Schema.Attribute",
       {"name 1 string -", "type 2 bytes -", "nested_type 10 ovplugin6.Schema.Object -",
        "description 3 string -", "required 4 bool -", "optional 5 bool -", "computed 6 bool -",
        "sensitive 7 bool -", "description_kind 8 ovplugin6.StringKind -", "deprecated 9 bool -"}},
      {"Schema.NestedBlock",
       {"type_name 1 string -", "block 2 ovplugin6.Schema.Block -",
        "nesting 3 ovplugin6.Schema.NestedBlock.NestingMode -", "min_items 4 int64 -",
        "max_items 5 int64 -"}},
      {"Schema.Object",
       {"attributes 1 ovplugin6.Schema.Attribute repeated",
        "nesting 3 ovplugin6.Schema.Object.NestingMode -", "min_items 4 int64 -",
        "max_items 5 int64 -"}},
      {"Function",
       {"parameters 1 ovplugin6.Function.Parameter repeated",
        "variadic_parameter 2 ovplugin6.Function.Parameter -",
        "return 3 ovplugin6.Function.Return -", "summary 4 string -", "description 5 string -",
        "description_kind 6 ovplugin6.StringKind -", "deprecation_message 7 string -"}},
      {"Function.Parameter",
       {"name 1 string -", "type 2 bytes -", "allow_null_value 3 bool -",
        "allow_unknown_values 4 bool -", "description 5 string -",
        "description_kind 6 ovplugin6.StringKind -"}},
      {"Function.Return", {"type 1 bytes -"}},
      {"ServerCapabilities",
       {"plan_destroy 1 bool -", "get_provider_schema_optional 2 bool -",
        "move_resource_state 3 bool -"}},
      {"ClientCapabilities", {"deferral_allowed 1 bool -"}},
      {"Deferred", {"reason 1 ovplugin6.Deferred.Reason -"}},

      {"GetMetadata", {}},
      {"GetMetadata.Request", {}},
      {"GetMetadata.Response",
       {"server_capabilities 1 ovplugin6.ServerCapabilities -",
        "diagnostics 2 ovplugin6.Diagnostic repeated",
        "data_sources 3 ovplugin6.GetMetadata.DataSourceMetadata repeated",
        "resources 4 ovplugin6.GetMetadata.ResourceMetadata repeated",
        "functions 5 ovplugin6.GetMetadata.FunctionMetadata repeated",
        "ephemeral_resources 6 ovplugin6.GetMetadata.EphemeralResourceMetadata repeated"}},
      {"GetMetadata.FunctionMetadata", {"name 1 string -"}},
      {"GetMetadata.DataSourceMetadata", {"type_name 1 string -"}},
      {"GetMetadata.ResourceMetadata", {"type_name 1 string -"}},
      {"GetMetadata.EphemeralResourceMetadata", {"type_name 1 string -"}},
      {"GetProviderSchema", {}},
      {"GetProviderSchema.Request", {}},
      {"GetProviderSchema.Response",
       {"provider 1 ovplugin6.Schema -", "resource_schemas 2 ovplugin6.Schema map",
        "data_source_schemas 3 ovplugin6.Schema map", "diagnostics 4 ovplugin6.Diagnostic repeated",
        "provider_meta 5 ovplugin6.Schema -",
        "server_capabilities 6 ovplugin6.ServerCapabilities -",
        "functions 7 ovplugin6.Function map", "ephemeral_resource_schemas 8 ovplugin6.Schema map"}},
      {"ValidateProviderConfig", {}},
      {"ValidateProviderConfig.Request", {"config 1 ovplugin6.DynamicValue -"}},
      {"ValidateProviderConfig.Response", {"diagnostics 2 ovplugin6.Diagnostic repeated"}},
      {"ConfigureProvider", {}},
      {"ConfigureProvider.Request",
       {"orvane_version 1 string -", "config 2 ovplugin6.DynamicValue -",
        "client_capabilities 3 ovplugin6.ClientCapabilities -"}},
      {"ConfigureProvider.Response", {"diagnostics 1 ovplugin6.Diagnostic repeated"}},
      {"GetFunctions", {}},
      {"GetFunctions.Request", {}},
      {"GetFunctions.Response",
       {"functions 1 ovplugin6.Function map", "diagnostics 2 ovplugin6.Diagnostic repeated"}},
      {"CallFunction", {}},
      {"CallFunction.Request", {"name 1 string -", "arguments 2 ovplugin6.DynamicValue repeated"}},
      {"CallFunction.Response",
       {"result 1 ovplugin6.DynamicValue -", "error 2 ovplugin6.FunctionError -"}},
      {"StopProvider", {}},
      {"StopProvider.Request", {}},
      {"StopProvider.Response", {"Error 1 string -"}},

      {"ValidateResourceConfig", {}},
      {"ValidateResourceConfig.Request",
       {"type_name 1 string -", "config 2 ovplugin6.DynamicValue -"}},
      {"ValidateResourceConfig.Response", {"diagnostics 1 ovplugin6.Diagnostic repeated"}},
      {"ValidateDataResourceConfig", {}},
      {"ValidateDataResourceConfig.Request",
       {"type_name 1 string -", "config 2 ovplugin6.DynamicValue -"}},
      {"ValidateDataResourceConfig.Response", {"diagnostics 1 ovplugin6.Diagnostic repeated"}},
      {"UpgradeResourceState", {}},
      {"UpgradeResourceState.Request",
       {"type_name 1 string -", "version 2 int64 -", "raw_state 3 ovplugin6.RawState -"}},
      {"UpgradeResourceState.Response",
       {"upgraded_state 1 ovplugin6.DynamicValue -",
        "diagnostics 2 ovplugin6.Diagnostic repeated"}},
      {"ReadResource", {}},
      {"ReadResource.Request",
       {"type_name 1 string -", "current_state 2 ovplugin6.DynamicValue -", "private 3 bytes -",
        "provider_meta 4 ovplugin6.DynamicValue -",
        "client_capabilities 5 ovplugin6.ClientCapabilities -"}},
      {"ReadResource.Response",
       {"new_state 1 ovplugin6.DynamicValue -", "diagnostics 2 ovplugin6.Diagnostic repeated",
        "private 3 bytes -", "deferred 4 ovplugin6.Deferred -"}},
      {"PlanResourceChange", {}},
      {"PlanResourceChange.Request",
       {"type_name 1 string -", "prior_state 2 ovplugin6.DynamicValue -",
        "proposed_new_state 3 ovplugin6.DynamicValue -", "config 4 ovplugin6.DynamicValue -",
        "prior_private 5 bytes -", "provider_meta 6 ovplugin6.DynamicValue -",
        "client_capabilities 7 ovplugin6.ClientCapabilities -"}},
      {"PlanResourceChange.Response",
       {"planned_state 1 ovplugin6.DynamicValue -",
        "requires_replace 2 ovplugin6.AttributePath repeated", "planned_private 3 bytes -",
        "diagnostics 4 ovplugin6.Diagnostic repeated", "legacy_type_system 5 bool -",
        "deferred 6 ovplugin6.Deferred -"}},
      {"ApplyResourceChange", {}},
      {"ApplyResourceChange.Request",
       {"type_name 1 string -", "prior_state 2 ovplugin6.DynamicValue -",
        "planned_state 3 ovplugin6.DynamicValue -", "config 4 ovplugin6.DynamicValue -",
        "planned_private 5 bytes -", "provider_meta 6 ovplugin6.DynamicValue -"}},
      {"ApplyResourceChange.Response",
       {"new_state 1 ovplugin6.DynamicValue -", "private 2 bytes -",
        "diagnostics 3 ovplugin6.Diagnostic repeated", "legacy_type_system 4 bool -"}},
      {"ImportResourceState", {}},
      {"ImportResourceState.Request",
       {"type_name 1 string -", "id 2 string -",
        "client_capabilities 3 ovplugin6.ClientCapabilities -"}},
      {"ImportResourceState.Response",
       {"imported_resources 1 ovplugin6.ImportResourceState.ImportedResource repeated",
        "diagnostics 2 ovplugin6.Diagnostic repeated", "deferred 3 ovplugin6.Deferred -"}},
      {"ImportResourceState.ImportedResource",
       {"type_name 1 string -", "state 2 ovplugin6.DynamicValue -", "private 3 bytes -"}},
      {"MoveResourceState", {}},
      {"MoveResourceState.Request",
       {"source_provider_address 1 string -", "source_type_name 2 string -",
        "source_schema_version 3 int64 -", "source_state 4 ovplugin6.RawState -",
        "target_type_name 5 string -", "source_private 6 bytes -"}},
      {"MoveResourceState.Response",
       {"target_state 1 ovplugin6.DynamicValue -", "diagnostics 2 ovplugin6.Diagnostic repeated",
        "target_private 3 bytes -"}},
      {"ReadDataSource", {}},
      {"ReadDataSource.Request",
       {"type_name 1 string -", "config 2 ovplugin6.DynamicValue -",
        "provider_meta 3 ovplugin6.DynamicValue -",
        "client_capabilities 4 ovplugin6.ClientCapabilities -"}},
      {"ReadDataSource.Response",
       {"state 1 ovplugin6.DynamicValue -", "diagnostics 2 ovplugin6.Diagnostic repeated",
        "deferred 3 ovplugin6.Deferred -"}},
      {"ValidateEphemeralResourceConfig", {}},
      {"ValidateEphemeralResourceConfig.Request",
       {"type_name 1 string -", "config 2 ovplugin6.DynamicValue -"}},
      {"ValidateEphemeralResourceConfig.Response", {"diagnostics 1 ovplugin6.Diagnostic repeated"}},
      {"OpenEphemeralResource", {}},
      {"OpenEphemeralResource.Request",
       {"type_name 1 string -", "config 2 ovplugin6.DynamicValue -",
        "client_capabilities 3 ovplugin6.ClientCapabilities -"}},
      {"OpenEphemeralResource.Response",
       {"diagnostics 1 ovplugin6.Diagnostic repeated",
        "renew_at 2 google.protobuf.Timestamp optional", "result 3 ovplugin6.DynamicValue -",
        "private 4 bytes optional", "deferred 5 ovplugin6.Deferred -"}},
      {"RenewEphemeralResource", {}},
      {"RenewEphemeralResource.Request", {"type_name 1 string -", "private 2 bytes optional"}},
      {"RenewEphemeralResource.Response",
       {"diagnostics 1 ovplugin6.Diagnostic repeated",
        "renew_at 2 google.protobuf.Timestamp optional", "private 3 bytes optional"}},
      {"CloseEphemeralResource", {}},
      {"CloseEphemeralResource.Request", {"type_name 1 string -", "private 2 bytes optional"}},
      {"CloseEphemeralResource.Response", {"diagnostics 1 ovplugin6.Diagnostic repeated"}},
  };
  return table;
}

// One expected enum, named like a MessageRow: a dotted path without the package, with the
// enclosing messages included.
struct EnumRow {
  std::string name;
  // Written as "NAME = number" in order. The list is compared as a whole, so a renamed,
  // renumbered, moved, added or dropped value fails the test.
  std::vector<std::string> values;
};

const std::vector<EnumRow>& EnumTable() {
  static const std::vector<EnumRow> table = {
      {"StringKind", {"PLAIN = 0", "MARKDOWN = 1"}},
      {"Diagnostic.Severity", {"INVALID = 0", "ERROR = 1", "WARNING = 2"}},
      {"Schema.NestedBlock.NestingMode",
       {"INVALID = 0", "SINGLE = 1", "LIST = 2", "SET = 3", "MAP = 4", "GROUP = 5"}},
      {"Schema.Object.NestingMode",
       {"INVALID = 0", "SINGLE = 1", "LIST = 2", "SET = 3", "MAP = 4"}},
      {"Deferred.Reason",
       {"UNKNOWN = 0", "RESOURCE_CONFIG_UNKNOWN = 1", "PROVIDER_CONFIG_UNKNOWN = 2",
        "ABSENT_PREREQ = 3"}},
  };
  return table;
}

// The Provider service's RPCs in order; every one is unary and takes the
// nested Request and returns the nested Response of the message of its name.
const std::vector<std::string>& RpcTable() {
  // The order here is checked, unlike the order of rows in MessageTable: ConfigureProvider stands
  // seventh because that is its place in the service. A new RPC needs its name here and also rows
  // in MessageTable for its wrapper message, its Request and its Response.
  static const std::vector<std::string> table = {
      "GetMetadata",
      "GetProviderSchema",
      "ValidateProviderConfig",
      "ValidateResourceConfig",
      "ValidateDataResourceConfig",
      "UpgradeResourceState",
      "ConfigureProvider",
      "ReadResource",
      "PlanResourceChange",
      "ApplyResourceChange",
      "ImportResourceState",
      "MoveResourceState",
      "ReadDataSource",
      "ValidateEphemeralResourceConfig",
      "OpenEphemeralResource",
      "RenewEphemeralResource",
      "CloseEphemeralResource",
      "GetFunctions",
      "CallFunction",
      "StopProvider",
  };
  return table;
}

// Parses the serialized set into a descriptor pool that the tests then query by name. GoogleTest
// makes a new fixture object for each test, so every test starts from its own freshly built pool.
class DescriptorSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come before the lookup below, which finds only files already built into the
    // pool. The returned names are kept so that a test can check the order of the files.
    files_ = BuildDescriptorSet(SerializedDescriptorSet(), pool_);
    file_ = pool_.FindFileByName("ovplugin6.proto");
    // The lookup gives null for an unknown file. A fatal failure in SetUp keeps GoogleTest from
    // running the test body, which is why the tests use file_ without checking it again.
    ASSERT_NE(file_, nullptr) << "ovplugin6.proto is not in the descriptor set";
  }

  // Owns every descriptor the tests look at. Pointers obtained from it, file_ included, are valid
  // only as long as the pool lives.
  google::protobuf::DescriptorPool pool_;
  std::vector<std::string> files_;
  // Borrowed from pool_, so it must not be deleted or kept beyond the fixture.
  const google::protobuf::FileDescriptor* file_ = nullptr;
};

// Order matters to whoever loads the set: a descriptor pool builds a file only when the files it
// imports are already there. The timestamp file is needed for the renew_at fields of the ephemeral
// resource responses.
TEST_F(DescriptorSetTest, HoldsTheFileAndItsImportInDependencyOrder) {
  // ElementsAre checks both count and order, so an additional file in the set fails here as well.
  EXPECT_THAT(files_, ElementsAre("google/protobuf/timestamp.proto", "ovplugin6.proto"));
  EXPECT_EQ(file_->package(), "ovplugin6");
  EXPECT_EQ(file_->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
  // Fatal, because the next line reads dependency 0, which must exist.
  ASSERT_EQ(file_->dependency_count(), 1);
  EXPECT_EQ(file_->dependency(0)->name(), "google/protobuf/timestamp.proto");
}

// The lite-runtime option is added only for code generation; the served
// descriptors describe the file as written.
TEST_F(DescriptorSetTest, CarriesNoCodeGenerationOption) {
  // The has_ form is needed here: reading optimize_for itself gives the default, SPEED, when the
  // option is unset, and so could not tell unset from set to SPEED.
  EXPECT_FALSE(file_->options().has_optimize_for());
  // Broader than the line above: a serialized size of zero means that no file option is set at
  // all.
  EXPECT_EQ(file_->options().ByteSizeLong(), 0u);
}

// Goes from the table to the definitions: each row must be found and must match. The opposite
// direction, messages without a row, is left to DefinesNoMessageBeyondTheTable.
TEST_F(DescriptorSetTest, EveryMessageHasTheFieldsOfTheTable) {
  for (const MessageRow& row : MessageTable()) {
    // Adds the message name to failures inside the loop, which would otherwise not say which row
    // they belong to.
    SCOPED_TRACE(row.name);
    const google::protobuf::Descriptor* message =
        pool_.FindMessageTypeByName("ovplugin6." + row.name);
    // Fatal, since the pointer is dereferenced next. It ends the whole test, so the rows after a
    // missing message are not checked in that run.
    ASSERT_NE(message, nullptr);
    // Comparing pointers is enough, because a pool holds one descriptor per file. It shows that
    // the message is declared in ovplugin6.proto and not merely in the same package.
    EXPECT_EQ(message->file(), file_);
    EXPECT_EQ(FieldTexts(*message), row.fields);
  }
}

// The converse of the test above: a message added to the definitions without a row in the table
// makes the two sets differ.
TEST_F(DescriptorSetTest, DefinesNoMessageBeyondTheTable) {
  std::set<std::string> expected;
  for (const MessageRow& row : MessageTable()) {
    // insert reports false in second when the name is already present. Without this check the set
    // would silently swallow a row that was entered twice.
    EXPECT_TRUE(expected.insert("ovplugin6." + row.name).second) << "repeated row " << row.name;
  }
  std::set<std::string> actual;
  for (const google::protobuf::Descriptor* message : AllMessages(*file_)) {
    actual.insert(message->full_name());
  }
  // Both sides are sorted sets of full names, so declaration order plays no part here.
  EXPECT_EQ(actual, expected);
}

// Covers both directions in one test: the loop checks the values of each row, and the set
// comparison at the end finds enums that have no row.
TEST_F(DescriptorSetTest, EnumsHaveTheValuesOfTheTable) {
  std::set<std::string> expected;
  for (const EnumRow& row : EnumTable()) {
    SCOPED_TRACE(row.name);
    expected.insert("ovplugin6." + row.name);
    const google::protobuf::EnumDescriptor* enumeration =
        pool_.FindEnumTypeByName("ovplugin6." + row.name);
    // Fatal for the same reason as with messages: the pointer is dereferenced in the next
    // statement.
    ASSERT_NE(enumeration, nullptr);
    EXPECT_EQ(EnumValueTexts(*enumeration), row.values);
  }
  std::set<std::string> actual;
  for (const google::protobuf::EnumDescriptor* enumeration : AllEnums(*file_)) {
    actual.insert(enumeration->full_name());
  }
  EXPECT_EQ(actual, expected);
}

TEST_F(DescriptorSetTest, ProviderServiceHasTheRpcsInOrder) {
  // Fatal, because service(0) is valid only when there is a service. It also pins the count, so a
  // second service in the file fails.
  ASSERT_EQ(file_->service_count(), 1);
  const google::protobuf::ServiceDescriptor* service = file_->service(0);
  EXPECT_EQ(service->full_name(), "ovplugin6.Provider");
  std::vector<std::string> expected;
  for (const std::string& rpc : RpcTable()) {
    // Spells out the full signature from the name alone. "GetMetadata" becomes
    // "GetMetadata(ovplugin6.GetMetadata.Request) returns (ovplugin6.GetMetadata.Response)", so an
    // RPC that uses another message's Request or Response does not match.
    expected.push_back(rpc + "(ovplugin6." + rpc + ".Request) returns (ovplugin6." + rpc +
                       ".Response)");
  }
  // Compares vectors, not sets, so a missing, additional or moved RPC fails.
  EXPECT_EQ(MethodTexts(*service), expected);
}

}  // namespace
}  // namespace ovplugin6
