// Checks the compiled plug-in definitions against the wire tables. The tables
// are written independently of the .proto files.

#include "plugin/internal/plugin/descriptor_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/testing/descriptor_text.h"

namespace plugin {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using zestor::plugin::testing::AllEnums;
using zestor::plugin::testing::AllMessages;
using zestor::plugin::testing::BuildDescriptorSet;
using zestor::plugin::testing::EnumValueTexts;
using zestor::plugin::testing::FieldTexts;
using zestor::plugin::testing::MethodTexts;

// Loads the serialized descriptor set into a new pool for each test and compares the result with a
// table of expected texts. One test pins the exact set of file names; the other looks up each
// table row's file and compares its imports, messages, enums and RPCs with the row. Both sides are
// strings in vectors, so order counts and a mismatch shows up as text. A file added to the set
// needs a name in the first test and a row in the table, because the table walk does not notice
// files without a row.
struct FileRow {
  std::string name;
  std::vector<std::string> dependencies;
  // Each message with its fields ("name number type label") in declaration order.
  std::vector<std::pair<std::string, std::vector<std::string>>> messages;
  // Each enum with its values written as "NAME = number"; an empty list asserts that the file
  // declares none.
  std::vector<std::pair<std::string, std::vector<std::string>>> enums;
  // The file's one service and its RPCs.
  std::string service;
  // "stream" before a type marks a side that streams, so changing a unary RPC to a streaming one
  // changes the text and fails the comparison.
  std::vector<std::string> rpcs;
};

const std::vector<FileRow>& FileTable() {
  // Nested types have their own entry under their full name, after their parent:
  // plugin.ConnInfo.Knock follows plugin.ConnInfo. The vectors are compared in order, so a new
  // entry must stand where AllMessages or AllEnums yields it.
  static const std::vector<FileRow> table = {
      {"internal/plugin/grpc_broker.proto",
       {},
       {{"plugin.ConnInfo",
         {"service_id 1 uint32 -", "network 2 string -", "address 3 string -",
          "knock 4 plugin.ConnInfo.Knock -"}},
        {"plugin.ConnInfo.Knock", {"knock 1 bool -", "ack 2 bool -", "error 3 string -"}}},
       {},
       "plugin.GRPCBroker",
       {"StartStream(stream plugin.ConnInfo) returns (stream plugin.ConnInfo)"}},
      {"internal/plugin/grpc_controller.proto",
       {},
       {{"plugin.Empty", {}}},
       {},
       "plugin.GRPCController",
       {"Shutdown(plugin.Empty) returns (plugin.Empty)"}},
      {"internal/plugin/grpc_stdio.proto",
       {"google/protobuf/empty.proto"},
       {{"plugin.StdioData", {"channel 1 plugin.StdioData.Channel -", "data 2 bytes -"}}},
       {{"plugin.StdioData.Channel", {"INVALID = 0", "STDOUT = 1", "STDERR = 2"}}},
       "plugin.GRPCStdio",
       {"StreamStdio(google.protobuf.Empty) returns (stream plugin.StdioData)"}},
  };
  return table;
}

class DescriptorSetTest : public ::testing::Test {
 protected:
  void SetUp() override { files_ = BuildDescriptorSet(SerializedDescriptorSet(), pool_); }

  // Owns the descriptors the tests look up, so those pointers are valid only while the fixture
  // lives.
  google::protobuf::DescriptorPool pool_;
  std::vector<std::string> files_;
};

TEST_F(DescriptorSetTest, HoldsTheThreeFilesAndTheirImport) {
  EXPECT_THAT(files_, UnorderedElementsAre("google/protobuf/empty.proto",
                                           "internal/plugin/grpc_broker.proto",
                                           "internal/plugin/grpc_controller.proto",
                                           "internal/plugin/grpc_stdio.proto"));
}

TEST_F(DescriptorSetTest, EveryFileMatchesTheTable) {
  for (const FileRow& row : FileTable()) {
    SCOPED_TRACE(row.name);
    const google::protobuf::FileDescriptor* file = pool_.FindFileByName(row.name);
    // Fatal, since the lines below dereference the pointer; it also ends the test, leaving later
    // rows unchecked.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "plugin");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);

    std::vector<std::string> dependencies;
    for (int i = 0; i < file->dependency_count(); ++i) {
      dependencies.push_back(file->dependency(i)->name());
    }
    EXPECT_EQ(dependencies, row.dependencies);

    std::vector<std::pair<std::string, std::vector<std::string>>> messages;
    for (const google::protobuf::Descriptor* message : AllMessages(*file)) {
      messages.emplace_back(message->full_name(), FieldTexts(*message));
    }
    EXPECT_EQ(messages, row.messages);

    std::vector<std::pair<std::string, std::vector<std::string>>> enums;
    for (const google::protobuf::EnumDescriptor* enumeration : AllEnums(*file)) {
      enums.emplace_back(enumeration->full_name(), EnumValueTexts(*enumeration));
    }
    EXPECT_EQ(enums, row.enums);

    // Must hold before service(0) is read: index 0 is out of range in a file without services, and
    // a second service would otherwise go unnoticed.
    ASSERT_EQ(file->service_count(), 1);
    EXPECT_EQ(file->service(0)->full_name(), row.service);
    EXPECT_EQ(MethodTexts(*file->service(0)), row.rpcs);
  }
}

}  // namespace
}  // namespace plugin
