// Protocol data files: names, extensions, contents, permissions, log lines.
#include "protocol/ovprotov6/ov6server/protocol_data.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "protocol/ovprotov6/ov6server/testing/server_fixture.h"

namespace ov6server {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The files of a directory: name to contents.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
  // The iteration order is unspecified; the map sorts the names, so results can be compared
  // directly.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Binary mode and reading the whole buffer keep bytes that are not text unchanged.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    files[entry.path().filename().string()] = contents.str();
  }
  return files;
}

mode_t Permissions(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type bits, which would otherwise make a comparison with 0644 fail, but
  // keeps the set-id and sticky bits so that a stray one is noticed.
  return info.st_mode & 07777;
}

// Points the data directory variable at a temporary directory before the test body makes its
// server. Tests then call the server's handlers directly and compare the directory's full contents
// with what they expect.
class ProtocolDataTest : public testing::ServerFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    env_.Set("OV_LOG_SDK_PROTO_DATA_DIR", dir_.path());
  }
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  testing::TempDir dir_;
};

// Follows one call from request to response: repeated arguments are told apart by their index in
// the file name, while the single result has none.
TEST_F(ProtocolDataTest, CallFunctionWritesOneFilePerArgumentAndOneForTheResult) {
  fake_->on_CallFunction = [](const zestor::Context&, const ovprotov6::CallFunctionRequest&) {
    ovprotov6::CallFunctionResponse response;
    // The first member holds the msgpack bytes and the second the JSON, so this result must end up
    // in a ".msgpack" file.
    response.Result = ovprotov6::DynamicValue{std::string("\xc2"), std::nullopt};
    return zestor::Result<ovprotov6::CallFunctionResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::CallFunction_Request request;
  request.set_name("between");
  request.add_arguments()->set_msgpack(std::string("\x05", 1));
  request.add_arguments()->set_msgpack(std::string("\xa1x", 2));
  ovplugin6::CallFunction_Response response;
  ASSERT_TRUE(server->CallFunction(nullptr, &request, &response).ok());

  // The expected names begin with the fixture's fixed time, so they can be written out in full.
  const std::string stem = std::to_string(testing::kFixedMillis) + "_CallFunction_";
  std::map<std::string, std::string> expected = {
      {stem + "Request_Arguments_0.msgpack", "\x05"},
      {stem + "Request_Arguments_1.msgpack", "\xa1x"},
      {stem + "Response_Result.msgpack", "\xc2"},
  };
  // Comparing whole maps also catches a file that should not have been written.
  EXPECT_EQ(Files(dir_.path()), expected);
  for (const auto& [name, contents] : expected) EXPECT_EQ(Permissions(Path(name)), 0644u);

  std::vector<std::string> written;
  for (const testing::JsonRecord& record : Records()) {
    const std::string& message = record.at("@message");
    if (message == "Writing protocol data file" || message == "Wrote protocol data file") {
      EXPECT_EQ(record.at("@level"), "trace");
      written.push_back(message + " " + record.at("ov_proto_data_file"));
    }
  }
  // The order matters here: arguments come by index before the result, and each file's "Wrote"
  // record follows its own "Writing" record before the next file starts.
  EXPECT_THAT(
      written,
      ElementsAre("Writing protocol data file " + Path(stem + "Request_Arguments_0.msgpack"),
                  "Wrote protocol data file " + Path(stem + "Request_Arguments_0.msgpack"),
                  "Writing protocol data file " + Path(stem + "Request_Arguments_1.msgpack"),
                  "Wrote protocol data file " + Path(stem + "Request_Arguments_1.msgpack"),
                  "Writing protocol data file " + Path(stem + "Response_Result.msgpack"),
                  "Wrote protocol data file " + Path(stem + "Response_Result.msgpack")));
  // The field belongs to the file's records only.
  EXPECT_EQ(Find("Served request").count("ov_proto_data_file"), 0u);
}

TEST_F(ProtocolDataTest, CallsWithoutValueFieldsWriteNothing) {
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::GetFunctions_Response response;
  ASSERT_TRUE(server->GetFunctions(nullptr, nullptr, &response).ok());
  EXPECT_THAT(Files(dir_.path()), IsEmpty());
}

// Parts of an imported resource carry "ImportedResource" in their names after "Response". The
// state and the private bytes each get a file, and the type name gets none.
TEST_F(ProtocolDataTest, ImportedResourcesAreWrittenUnderTheirOwnMessageKind) {
  fake_->on_ImportResourceState = [](const zestor::Context&,
                                     const ovprotov6::ImportResourceStateRequest&) {
    ovprotov6::ImportResourceStateResponse response;
    // The state holds only JSON, which gives it the ".json" extension; the private bytes are
    // opaque and get no extension.
    response.ImportedResources.push_back(
        {"zestor_thing", ovprotov6::DynamicValue{std::nullopt, std::string("{}")}, "secret"});
    return zestor::Result<ovprotov6::ImportResourceStateResponse>(response);
  };
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::ImportResourceState_Response response;
  ASSERT_TRUE(server->ImportResourceState(nullptr, nullptr, &response).ok());
  const std::string stem =
      std::to_string(testing::kFixedMillis) + "_ImportResourceState_Response_ImportedResource_";
  std::map<std::string, std::string> expected = {{stem + "State.json", "{}"},
                                                 {stem + "Private", "secret"}};
  EXPECT_EQ(Files(dir_.path()), expected);
}

// Uses the writer without a server, to try each combination of absent, empty and filled encodings
// and then private data with and without bytes.
TEST_F(ProtocolDataTest, ExtensionFollowsWhatTheValueHolds) {
  struct Case {
    const char* name;
    std::optional<ovprotov6::DynamicValue> value;
    std::string file;
    std::string contents;
  };
  const Case cases[] = {
      {"absent", std::nullopt, "F.empty", ""},
      {"no bytes", ovprotov6::DynamicValue{}, "F.empty", ""},
      {"empty bytes", ovprotov6::DynamicValue{std::string(), std::string()}, "F.empty", ""},
      {"msgpack", ovprotov6::DynamicValue{std::string("\x80", 1), std::nullopt}, "F.msgpack",
       "\x80"},
      {"json wins", ovprotov6::DynamicValue{std::string("\x80", 1), std::string("{}")}, "F.json",
       "{}"},
  };
  // A clock fixed at 42 ms gives each file name the prefix "42_".
  ProtocolDataWriter writer(dir_.path(), [] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(42));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases write the same name: the first three all produce "F.empty". Emptying the
    // directory makes sure that the file found comes from the current case.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    writer.WriteDynamicValue(zestor::Context(), "Rpc", "Request", "F", c.value);
    std::map<std::string, std::string> expected = {{"42_Rpc_Request_" + c.file, c.contents}};
    EXPECT_EQ(Files(dir_.path()), expected);
  }

  std::filesystem::remove_all(dir_.path());
  std::filesystem::create_directory(dir_.path());
  // Both private values are written into one directory, so the check below shows that bytes give
  // no extension and no bytes give ".empty".
  writer.WritePrivateData(zestor::Context(), "Rpc", "Response", "Private", "\x01\x02");
  writer.WritePrivateData(zestor::Context(), "Rpc", "Response", "Other", "");
  std::map<std::string, std::string> expected = {{"42_Rpc_Response_Private", "\x01\x02"},
                                                 {"42_Rpc_Response_Other.empty", ""}};
  EXPECT_EQ(Files(dir_.path()), expected);
}

// Sets up three things that could spoil the result: longer old contents, narrower old permissions
// and a strict creation mask.
TEST_F(ProtocolDataTest, AnExistingFileIsReplacedWith0644WhateverTheCreationMask) {
  const std::string name =
      std::to_string(testing::kFixedMillis) + "_ValidateProviderConfig_Request_Config.json";
  {
    std::ofstream old(Path(name));
    // The old text is longer than the seven new bytes, so without truncation its tail would remain
    // after them.
    old << "an older and much longer content";
  }
  // The mode given to open has no effect on a file that already exists, so 0644 at the end can
  // only come from setting the permissions explicitly.
  ASSERT_EQ(::chmod(Path(name).c_str(), 0600), 0);

  // Under this mask a newly created file asked for with 0644 would get 0600. The mask belongs to
  // the whole process, so it is put back right after the call.
  mode_t previous = ::umask(077);
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::ValidateProviderConfig_Request request;
  request.mutable_config()->set_json("{\"a\":1}");
  ovplugin6::ValidateProviderConfig_Response response;
  grpc::Status status = server->ValidateProviderConfig(nullptr, &request, &response);
  ::umask(previous);
  // Checked only after the mask is restored, because a failed ASSERT leaves the test at once and
  // would otherwise let the strict mask leak into later tests.
  ASSERT_TRUE(status.ok());

  std::map<std::string, std::string> expected = {{name, "{\"a\":1}"}};
  EXPECT_EQ(Files(dir_.path()), expected);
  EXPECT_EQ(Permissions(Path(name)), 0644u);
}

TEST_F(ProtocolDataTest, AFailedWriteIsLoggedAndTheCallGoesOn) {
  // The subdirectory is never created, and the writer does not make directories, so opening the
  // file fails. The variable is changed before the server is made.
  env_.Set("OV_LOG_SDK_PROTO_DATA_DIR", dir_.path() + "/missing");
  std::unique_ptr<Server> server = MakeServer();
  ovplugin6::ConfigureProvider_Request request;
  request.mutable_config()->set_msgpack("\x80");
  ovplugin6::ConfigureProvider_Response response;
  // The call must still succeed although its data file could not be written.
  ASSERT_TRUE(server->ConfigureProvider(nullptr, &request, &response).ok());

  testing::JsonRecord failure = Find("Unable to write protocol data file");
  EXPECT_EQ(failure.at("@level"), "error");
  // The error text has the form "open <path>: <reason>"; the path and the reason are matched
  // separately.
  EXPECT_THAT(failure.at("error"), HasSubstr(dir_.path() + "/missing/"));
  EXPECT_THAT(failure.at("error"), HasSubstr("No such file or directory"));
  EXPECT_THAT(failure.at("ov_proto_data_file"),
              HasSubstr("_ConfigureProvider_Request_Config.msgpack"));
  // The last record being the normal end of the call shows that work went on after the failure.
  EXPECT_EQ(Messages().back(), "Served request");
  // The success record must be missing, since the writer returns right after logging the error.
  for (const std::string& message : Messages()) EXPECT_NE(message, "Wrote protocol data file");
}

// Sets no data directory, so writing stays disabled for the servers made here.
class NoDataDirTest : public testing::ServerFixture {};

TEST_F(NoDataDirTest, TheSkipNoticeIsLoggedOnceForAllCalls) {
  std::unique_ptr<Server> server = MakeServer();
  std::unique_ptr<Server> another = MakeServer();
  // The first server is called twice and the second once. A flag held by each server would give
  // two notices and no flag three; only a shared one gives the single notice expected below.
  for (Server* s : {server.get(), another.get(), server.get()}) {
    ovplugin6::ValidateResourceConfig_Response response;
    ASSERT_TRUE(s->ValidateResourceConfig(nullptr, nullptr, &response).ok());
  }
  int notices = 0;
  for (const testing::JsonRecord& record : Records()) {
    if (record.at("@message").starts_with("Skipping protocol data file writing")) {
      ++notices;
      EXPECT_EQ(record.at("@level"), "trace");
    }
  }
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace ov6server
