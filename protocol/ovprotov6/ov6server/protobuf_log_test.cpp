/*
 * Makes the protobuf runtime refuse a malformed request and checks where its complaint goes. With
 * a live route it must arrive in the memory output and leave standard error empty; after the route
 * has ended it must be the other way round.
 */
#include "protocol/ovprotov6/ov6server/protobuf_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "logging/output.h"
#include "logging/ovsdklog/testing/json_records.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.pb.h"

namespace ov6server {
namespace {

// A request whose function name (field 1) holds a byte that is not UTF-8:
// the runtime refuses it and logs why.
const std::string kInvalidUtf8Request(
    "\x0a\x03"
    "ab\xff",
    5);

bool ParseRefused() {
  ovplugin6::CallFunction_Request request;
  return !request.ParseFromString(kInvalidUtf8Request);
}

TEST(ProtobufLogRouteTest, RuntimeMessagesBecomeRecordsAndNothingReachesStandardError) {
  auto output = std::make_shared<logging::MemoryOutput>();
  zestor::MapEnvironment env;
  {
    // The block ends the route before the output is read, which also puts the previous handler
    // back if an expectation in it fails.
    ProtobufLogRoute route({ovsdklog::WithOutput(output)}, env);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(ParseRefused());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  std::optional<std::vector<ovsdklog::testing::JsonRecord>> records =
      ovsdklog::testing::ParseRecords(output->Contents());
  // Plain text mixed in among the records would make parsing fail, so the raw output is printed to
  // show it.
  ASSERT_TRUE(records.has_value()) << output->Contents();
  ASSERT_EQ(records->size(), 1u) << output->Contents();
  const ovsdklog::testing::JsonRecord& record = records->front();
  EXPECT_EQ(record.at("@level"), "error");
  EXPECT_EQ(record.at("@message"), "Protocol Buffers runtime message");
  EXPECT_EQ(record.at("@module"), "sdk.proto");
  EXPECT_NE(record.at("protobuf_message").find("invalid UTF-8"), std::string::npos);
  // The source is the file name, a colon and the line number, so this fragment shows that both
  // parts were joined.
  EXPECT_NE(record.at("protobuf_source").find(".cc:"), std::string::npos);
}

TEST(ProtobufLogRouteTest, TheEndOfTheRouteRestoresThePreviousHandler) {
  auto output = std::make_shared<logging::MemoryOutput>();
  // The route is made and destroyed at once, so the parse below meets the restored handler.
  zestor::MapEnvironment env;
  { ProtobufLogRoute route({ovsdklog::WithOutput(output)}, env); }
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(ParseRefused());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("invalid UTF-8"), std::string::npos);
  EXPECT_EQ(output->Contents(), "");
}

}  // namespace
}  // namespace ov6server
