// Input that tests the plug-in's limits, sent as raw protocol messages to the
// real executable: very large arguments and messages, nesting a million
// levels deep, headers that announce far more than the message holds, and
// documents that are large or deep for the text checks. Every case must end
// in its answer or a clean error without crashing, hanging or exhausting the
// process, and a good call must still succeed after it.
#include <chrono>
#include <string>

#include "tests/wire/wire_support.h"
#include "tools/host/channel.h"
#include "tools/host/client_certificate.h"

namespace zestor::wire {
namespace {

using mp::Str;

constexpr uint64_t kMiB = 1024 * 1024;

// A channel that sends messages of any size, so that the plug-in's own limit
// is what refuses them.
std::shared_ptr<grpc::Channel> UnlimitedChannel(const host::PluginSession& session) {
  grpc::ChannelArguments args;
  args.SetMaxSendMessageSize(-1);
  args.SetMaxReceiveMessageSize(-1);
  const host::Handshake& handshake = session.handshake();
  std::shared_ptr<grpc::ChannelCredentials> credentials = grpc::InsecureChannelCredentials();
  if (!handshake.server_cert_base64.empty()) {
    zestor::Result<std::string> server_pem =
        host::CertificatePemFromBase64Der(handshake.server_cert_base64);
    if (!server_pem.ok()) return nullptr;
    grpc::SslCredentialsOptions ssl;
    ssl.pem_root_certs = *server_pem;
    ssl.pem_cert_chain = session.client_certificate()->cert_pem;
    ssl.pem_private_key = session.client_certificate()->key_pem;
    credentials = grpc::SslCredentials(ssl);
    args.SetSslTargetNameOverride("localhost");
  }
  return grpc::CreateCustomChannel("unix:" + handshake.address, credentials, args);
}

std::string Repeat(const std::string& unit, size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST_F(WireTest, LargeArgumentsAndMessages) {
  const std::string big(200 * kMiB, 'x');
  ExpectCalls(
      {
          {"a 200 MiB text", CallMsgPack("not_empty", {Str(big)}), Returns(true)},
          {"a 200 MiB text that starts with the prefix",
           CallMsgPack("starts_with", {Str("xx"), Str(big)}), Returns(true)},
      },
      kLargeTimeout);

  // Over the 256 MiB limit: gRPC refuses the message, the plug-in serves on.
  std::shared_ptr<grpc::Channel> unlimited = UnlimitedChannel(*session_);
  ASSERT_NE(unlimited, nullptr);
  auto stub = ovplugin6::Provider::NewStub(unlimited);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + kLargeTimeout);
  ovplugin6::CallFunction_Response response;
  const grpc::Status status = stub->CallFunction(
      &context, CallMsgPack("not_empty", {Str(std::string(256 * kMiB + 1, 'x'))}), &response);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED) << status.error_message();
  ExpectStillServing();
  ShutdownAndCheck();
}

TEST_F(WireTest, NestingAMillionLevelsDeep) {
  constexpr size_t kLevels = 1000000;
  const std::string dynamic_in_dynamic =
      Repeat(mp::ArrayHeader(2) + mp::Bin("\"dynamic\""), kLevels) + mp::Nil();
  const std::string list_in_list = Repeat(mp::ArrayHeader(1), kLevels) + Str("a");
  const std::string json_arrays = std::string(kLevels, '[') + std::string(kLevels, ']');
  const std::string json_dynamic =
      Repeat("{\"type\":\"dynamic\",\"value\":", kLevels) + "null" + std::string(kLevels, '}');
  const std::string json_list_value =
      "{\"type\":[\"list\",\"dynamic\"],\"value\":" + json_arrays + "}";
  const std::string deep_groups = std::string(kLevels, '(') + std::string(kLevels, ')');
  const std::string depth = "exceeded max depth of 256 nested arrays and objects";
  const std::vector<CallCase> cases = {
      {"MessagePack dynamic values, each inside the next",
       CallMsgPack("not_null", {dynamic_in_dynamic}),
       Refused(UnmarshalError(0, "msgpack: exceeded max depth of 256 nested items"), 0)},
      {"MessagePack arrays for a list of texts", CallMsgPack("contains", {list_in_list, Str("a")}),
       Refused(UnmarshalError(0,
                              "ElementKeyInt(0): error decoding string: msgpack: invalid code=91 "
                              "decoding string/bytes length"),
               0)},
      {"JSON arrays for a list of texts", Call("contains", {Json(json_arrays), Json("\"a\"")}),
       Refused(UnmarshalError(0, "ElementKeyInt(0): error decoding value: " + depth), 0)},
      {"JSON dynamic values, each inside the next", Call("not_null", {Json(json_dynamic)}),
       Refused(UnmarshalError(0, "error decoding value: " + depth), 0)},
      {"JSON arrays in a dynamic list", Call("not_null", {Json(json_list_value)}),
       Refused(UnmarshalError(0, "error decoding value: " + depth), 0)},
      // The text checks read deep documents as data.
      {"valid_json of arrays a million deep", CallMsgPack("valid_json", {Str(json_arrays)}),
       Returns(false)},
      {"valid_json of objects a million deep",
       CallMsgPack("valid_json",
                   {Str(Repeat("{\"a\":", kLevels) + "1" + std::string(kLevels, '}'))}),
       Returns(false)},
      {"regex of groups a million deep", CallMsgPack("regex", {Str(deep_groups), Str("")}),
       Failed("error parsing regexp: expression nests too deeply: `" + deep_groups + "`")},
  };
  // Megabytes of input in each call: the large inputs' deadline.
  ExpectCalls(cases, kLargeTimeout);
  ShutdownAndCheck();
}

// Headers that announce billions of elements or bytes with nothing behind
// them end in a clean error, and reserve nothing by the announced count.
TEST_F(WireTest, HeadersThatAnnounceMoreThanTheMessageHolds) {
  const uint32_t billions = 0xFFFFFFFF;
  const std::string eof_at_0 = "ElementKeyInt(0): error peeking next byte: EOF";
  ExpectCalls({
      {"array 32 for a list", CallMsgPack("contains", {mp::Header32(0xDD, billions), Str("a")}),
       Refused(UnmarshalError(0, eof_at_0), 0)},
      {"array 32 with two elements behind it",
       CallMsgPack("contains", {mp::Header32(0xDD, billions) + Str("") + Str(""), Str("a")}),
       Refused(UnmarshalError(0, "ElementKeyInt(2): error peeking next byte: EOF"), 0)},
      {"array 16 for a list", CallMsgPack("contains", {"\xDC\xFF\xFF", Str("a")}),
       Refused(UnmarshalError(0, eof_at_0), 0)},
      {"map 32 for a map", CallMsgPack("key", {Str("k"), mp::Header32(0xDF, billions)}),
       Refused(UnmarshalError(1, "error decoding map key: EOF"), 1)},
      {"str 32", CallMsgPack("not_empty", {mp::Header32(0xDB, billions)}),
       Refused(UnmarshalError(0, "error decoding string: unexpected EOF"), 0)},
      {"bin 32", CallMsgPack("not_empty", {mp::Header32(0xC6, billions) + "abc"}),
       Refused(UnmarshalError(0, "error decoding string: unexpected EOF"), 0)},
      {"str 32 for a number", CallMsgPack("positive", {mp::Header32(0xDB, billions)}),
       Refused(UnmarshalError(0, "couldn't decode number as string: unexpected EOF"), 0)},
      {"ext 32", CallMsgPack("not_null", {mp::Header32(0xC9, billions) + "\x01"}),
       Refused(UnmarshalError(0, "error skipping extension byte: unexpected EOF"), 0)},
      {"bin 32 for a type form",
       CallMsgPack("not_null", {mp::ArrayHeader(2) + mp::Header32(0xC6, billions)}),
       Refused(UnmarshalError(0, "error decoding bytes: unexpected EOF"), 0)},
      {"array 32 for a dynamic list",
       CallMsgPack("not_null",
                   {mp::Dynamic("[\"list\",\"string\"]", mp::Header32(0xDD, billions))}),
       Refused(UnmarshalError(0, eof_at_0), 0)},
      {"array 32 for a dynamic set",
       CallMsgPack("not_null", {mp::Dynamic("[\"set\",\"number\"]", mp::Header32(0xDD, billions))}),
       Refused(UnmarshalError(0, eof_at_0), 0)},
      {"map 32 for a dynamic map",
       CallMsgPack("not_null", {mp::Dynamic("[\"map\",\"bool\"]", mp::Header32(0xDF, billions))}),
       Refused(UnmarshalError(0, "error decoding map key: EOF"), 0)},
      {"map 32 for a dynamic object",
       CallMsgPack("not_null",
                   {mp::Dynamic("[\"object\",{\"a\":\"string\"}]", mp::Header32(0xDF, billions))}),
       Refused(UnmarshalError(0, "error decoding object; expected 1 attributes, got 4294967295"),
               0)},
      {"array 32 for a dynamic tuple",
       CallMsgPack("not_null",
                   {mp::Dynamic("[\"tuple\",[\"string\"]]", mp::Header32(0xDD, billions))}),
       Refused(UnmarshalError(0, "error decoding tuple; expected 1 items, got 4294967295"), 0)},
      {"array 32 for dynamic elements",
       CallMsgPack("not_null",
                   {mp::Dynamic("[\"list\",\"dynamic\"]", mp::Header32(0xDD, billions))}),
       Refused(UnmarshalError(0, eof_at_0), 0)},
  });
  EXPECT_LT(PeakResidentBytes(Pid()), 256 * kMiB);
  ShutdownAndCheck();
}

// Every item of a message takes at least one byte, and a JSON "{}" can stand
// for an object of many null attributes: one decoding builds at most a
// million values, so that a small message cannot grow into gigabytes.
TEST_F(WireTest, SmallMessagesThatWouldDecodeIntoHugeValues) {
  constexpr uint32_t kMaxValues = 1u << 20;
  std::string texts = mp::ArrayHeader(4 * kMaxValues);
  texts.append(4 * kMaxValues, '\xA0');  // empty texts, one byte each
  std::string attributes;
  for (int i = 0; i < 1000; ++i)
    attributes += (i ? ",\"a" : "\"a") + std::to_string(i) + "\":\"string\"";
  const std::string objects = "{\"type\":[\"list\",[\"object\",{" + attributes + "}]],\"value\":[" +
                              Repeat("{},", 100000) + "{}]}";
  const std::string exceeded = "exceeded max of 1048576 decoded values";
  ExpectCalls(
      {
          {"four million empty texts in four MiB", CallMsgPack("contains", {texts, Str("x")}),
           Refused(UnmarshalError(0, "ElementKeyInt(" + std::to_string(kMaxValues - 1) +
                                         "): msgpack: " + exceeded),
                   0)},
          {"a hundred thousand objects of a thousand attributes, all left out",
           Call("not_null", {Json(objects)}),
           Refused(UnmarshalError(0, "ElementKeyInt(1047): " + exceeded), 0)},
      },
      kLargeTimeout);
  EXPECT_LT(PeakResidentBytes(Pid()), 1024 * kMiB);
  ShutdownAndCheck();
}

// Each one is answered in well under a second; the bound here is loose for
// slow builds, the real target is met in benchmarks.
TEST_F(WireTest, LargeAndDeepYamlDocuments) {
  std::string keys;
  for (int i = 0; i < 20000; ++i)
    keys += "key" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    std::string yaml;
    bool valid;
  };
  const Case cases[] = {
      {"a mapping of 20000 keys", keys, true},
      {"a mapping of 20000 keys with the first one repeated at the end", keys + "key0: again\n",
       false},
      {"flow sequences nested 80000 deep",
       "a: " + std::string(80000, '[') + std::string(80000, ']') + "\n", false},
      {"flow mappings nested 80000 deep",
       "a: " + Repeat("{b: ", 80000) + "c" + std::string(80000, '}') + "\n", false},
      {"flow sequences opened 80000 deep and never closed", "a: " + std::string(80000, '['), false},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    ExpectCall({c.name, CallMsgPack("valid_yaml", {Str(c.yaml)}), Returns(c.valid)});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
  }
  ShutdownAndCheck();
}

}  // namespace
}  // namespace zestor::wire
