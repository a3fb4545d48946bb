// The provider behind the framework's protocol bridge, as the serve layer builds it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/internal/proto6server/bridge_test_support.h"
#include "framework/internal/proto6server/server.h"
#include "internal/provider/function_catalogue.h"
#include "internal/provider/zestor_provider.h"

namespace provider {
namespace {

using proto6server::Server;
using proto6server::testing::BridgeTest;
using proto6server::testing::MsgPack;
using proto6server::testing::Summaries;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// gtest builds a new fixture object for each test, so every test talks to its own server and its
// own provider and no state carries over between them.
class ZestorBridgeTest : public BridgeTest {
 protected:
  // New("dev") returns a factory, and the second pair of parentheses calls it to make the provider
  // that the server wraps.
  void SetUp() override { server_ = NewServer(New("dev")()); }

  // Sends one function call with already encoded arguments. A failing check function still gives
  // an ok response and reports through Error, so a response that is not ok means that the call
  // itself broke. That is recorded as a test failure, and an empty response is returned in place
  // of dereferencing a missing one. EXPECT is needed because ASSERT cannot be used in a function
  // that returns a value.
  ovprotov6::CallFunctionResponse Call(std::string name,
                                       std::vector<std::optional<ovprotov6::DynamicValue>> args) {
    auto response = server_->CallFunction(Ctx(), {.Name = std::move(name), .Arguments = args});
    EXPECT_TRUE(response.ok());
    return response.ok() ? *response : ovprotov6::CallFunctionResponse{};
  }

  std::unique_ptr<Server> server_;
};

TEST_F(ZestorBridgeTest, GetProviderSchemaDescribesTheEmptyProviderAndItsFunctions) {
  auto response = server_->GetProviderSchema(Ctx(), {});
  ASSERT_TRUE(response.ok());
  EXPECT_THAT(response->Diagnostics, IsEmpty());
  ASSERT_TRUE(response->ServerCapabilities.has_value());
  EXPECT_TRUE(response->ServerCapabilities->GetProviderSchemaOptional &&
              response->ServerCapabilities->MoveResourceState &&
              response->ServerCapabilities->PlanDestroy);
  // An empty schema still has to arrive as a block without attributes, while ProviderMeta below
  // has to be absent altogether.
  ASSERT_TRUE(response->Provider && response->Provider->Block);
  EXPECT_THAT(response->Provider->Block->Attributes, IsEmpty());
  EXPECT_FALSE(response->ProviderMeta.has_value());
  EXPECT_THAT(response->ResourceSchemas, IsEmpty());
  EXPECT_THAT(response->DataSourceSchemas, IsEmpty());
  EXPECT_THAT(response->EphemeralResourceSchemas, IsEmpty());
  // Comparing with the catalogue's own count keeps this test valid when a check is added.
  EXPECT_EQ(response->Functions.size(), provider::CheckFunctionCount());
}

TEST_F(ZestorBridgeTest, GetFunctionsAndGetMetadataListTheCatalogue) {
  auto functions = server_->GetFunctions(Ctx(), {});
  ASSERT_TRUE(functions.ok());
  EXPECT_THAT(functions->Diagnostics, IsEmpty());
  ASSERT_EQ(functions->Functions.size(), provider::CheckFunctionCount());
  // One function is examined field by field as a sample of how a definition is carried over to the
  // protocol. The size assertion on the next line guards the index access that follows it.
  const ovprotov6::Function& between = functions->Functions.at("between");
  ASSERT_EQ(between.Parameters.size(), 3u);
  EXPECT_EQ(between.Parameters[0].Name, "begin");
  EXPECT_EQ(between.Parameters[0].Description, "The beginning of the range");
  EXPECT_EQ(between.Parameters[0].DescriptionKind, ovprotov6::StringKind::kPlain);
  EXPECT_TRUE(between.Parameters[0].Type.Equal(ovtypes::NumberType()));
  EXPECT_EQ(between.Description, "");
  EXPECT_EQ(between.DescriptionKind, ovprotov6::StringKind::kPlain);
  ASSERT_TRUE(between.Return.has_value());
  EXPECT_TRUE(between.Return->Type.Equal(ovtypes::BoolType()));

  auto metadata = server_->GetMetadata(Ctx(), {});
  ASSERT_TRUE(metadata.ok());
  EXPECT_THAT(metadata->Diagnostics, IsEmpty());
  EXPECT_EQ(metadata->Functions.size(), provider::CheckFunctionCount());
  EXPECT_THAT(metadata->Resources, IsEmpty());
  EXPECT_THAT(metadata->DataSources, IsEmpty());
  EXPECT_THAT(metadata->EphemeralResources, IsEmpty());
}

TEST_F(ZestorBridgeTest, CallFunctionAnswersChecksAndTheirErrors) {
  // MessagePack positive fixints 1, 5, 10 and 11; 0xc0 is nil.
  const auto one = MsgPack("\x01");
  const auto five = MsgPack("\x05");
  const auto ten = MsgPack("\x0a");
  const auto eleven = MsgPack("\x0b");

  // The arguments follow the parameter order begin, end, number, so this asks whether 5 lies in 1
  // to 10. The MessagePack answer 0xc3 is true.
  ovprotov6::CallFunctionResponse inside = Call("between", {one, ten, five});
  EXPECT_FALSE(inside.Error.has_value());
  ASSERT_TRUE(inside.Result.has_value());
  EXPECT_EQ(inside.Result->MsgPack, "\xc3");

  // The same range with 11, which is past the end, gives 0xc2, false. Being out of range is an
  // answer and not an error.
  ovprotov6::CallFunctionResponse outside = Call("between", {one, ten, eleven});
  EXPECT_FALSE(outside.Error.has_value());
  ASSERT_TRUE(outside.Result.has_value());
  EXPECT_EQ(outside.Result->MsgPack, "\xc2");

  // A null second argument: the function's error names position 1 and the
  // result is the unknown boolean it started with.
  ovprotov6::CallFunctionResponse null_end = Call("between", {one, MsgPack("\xc0"), five});
  ASSERT_TRUE(null_end.Error.has_value());
  EXPECT_EQ(null_end.Error->FunctionArgument, std::optional<int64_t>(1));
  ASSERT_TRUE(null_end.Result.has_value());
  // Unknown is checked by decoding the result as a Bool, which keeps the test free of the byte
  // form of unknown values.
  zestor::Result<ovtypes::Value> result = null_end.Result->Unmarshal(ovtypes::BoolType());
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(result->IsKnown());

  // Four arguments for three parameters. Unlike the null case above, the error names no argument
  // position and no result comes back.
  ovprotov6::CallFunctionResponse too_many = Call("between", {one, ten, five, five});
  ASSERT_TRUE(too_many.Error.has_value());
  EXPECT_THAT(too_many.Error->Text, StartsWith("Unexpected Function Arguments Data: "));
  EXPECT_FALSE(too_many.Error->FunctionArgument.has_value());
  EXPECT_FALSE(too_many.Result.has_value());

  // A name outside the catalogue is also reported through Error, in a response that is itself ok.
  ovprotov6::CallFunctionResponse unknown = Call("no_such_check", {one});
  ASSERT_TRUE(unknown.Error.has_value());
  EXPECT_EQ(unknown.Error->Text,
            "Function Not Found: No function named \"no_such_check\" was found in the provider.");
  EXPECT_FALSE(unknown.Result.has_value());
}

TEST_F(ZestorBridgeTest, ProviderConfigurationOfTheEmptySchema) {
  // 0x80 is the MessagePack empty map, the encoding of an object without attributes. It has to
  // come back unchanged as the prepared configuration.
  auto validated = server_->ValidateProviderConfig(Ctx(), {.Config = MsgPack("\x80")});
  ASSERT_TRUE(validated.ok());
  EXPECT_THAT(validated->Diagnostics, IsEmpty());
  ASSERT_TRUE(validated->PreparedConfig.has_value());
  EXPECT_EQ(validated->PreparedConfig->MsgPack, "\x80");

  // 0x91 0x01 is an array holding the number 1, which cannot be read as an object. The call stays
  // ok, the problem is reported as a diagnostic, and no prepared configuration is returned.
  auto undecodable = server_->ValidateProviderConfig(Ctx(), {.Config = MsgPack("\x91\x01")});
  ASSERT_TRUE(undecodable.ok());
  EXPECT_THAT(Summaries(undecodable->Diagnostics),
              ::testing::ElementsAre("Unable to Convert Configuration"));
  EXPECT_FALSE(undecodable->PreparedConfig.has_value());

  auto configured =
      server_->ConfigureProvider(Ctx(), {.OrvaneVersion = "1.9.0", .Config = MsgPack("\x80")});
  ASSERT_TRUE(configured.ok());
  EXPECT_THAT(configured->Diagnostics, IsEmpty());
}

// The provider registers no resources and no data sources, so a type name of either sort has to be
// answered with one diagnostic quoting that name, inside an ok response.
TEST_F(ZestorBridgeTest, ResourceAndDataSourceCallsAnswerNotFound) {
  auto read = server_->ReadResource(Ctx(), {.TypeName = "zestor_thing"});
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read->Diagnostics.size(), 1u);
  EXPECT_EQ(read->Diagnostics[0]->Summary, "Resource Type Not Found");
  EXPECT_EQ(read->Diagnostics[0]->Detail,
            "No resource type named \"zestor_thing\" was found in the provider.");

  auto data = server_->ReadDataSource(Ctx(), {.TypeName = "zestor_thing"});
  ASSERT_TRUE(data.ok());
  ASSERT_EQ(data->Diagnostics.size(), 1u);
  EXPECT_EQ(data->Diagnostics[0]->Summary, "Data Source Type Not Found");
  EXPECT_EQ(data->Diagnostics[0]->Detail,
            "No data source type named \"zestor_thing\" was found in the provider.");
}

}  // namespace
}  // namespace provider
