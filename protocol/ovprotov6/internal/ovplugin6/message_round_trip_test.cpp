// Wire behaviour of the generated lite messages: presence, oneofs, maps,
// empty messages and damaged input.

#include <gtest/gtest.h>

#include <string>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.pb.h"

namespace ovplugin6 {
namespace {

// Builds generated messages, sends them through the wire format and checks what survives, either
// against literal bytes or by reading fields back. Most tests pass a message through Reparse,
// which serializes it and parses the bytes into a fresh object, so nothing can carry over from the
// source except what was encoded. Its checks are non-fatal: after a failure it still returns a
// message and the calling test goes on. The map and damaged-input tests call the parser directly,
// since they need bytes that no single message produces.
template <typename Message>
Message Reparse(const Message& message) {
  std::string bytes;
  EXPECT_TRUE(message.SerializeToString(&bytes));
  Message parsed;
  EXPECT_TRUE(parsed.ParseFromString(bytes));
  return parsed;
}

// No argument and the first argument differ only in the presence of field 2.
TEST(MessageRoundTripTest, FunctionErrorArgumentPresenceIsKept) {
  FunctionError no_argument;
  no_argument.set_text("x");
  FunctionError first_argument = no_argument;
  first_argument.set_function_argument(0);

  // 0x0a is the tag of field 1, length-delimited (1 << 3 | 2), followed by length 1 and the text.
  EXPECT_EQ(no_argument.SerializeAsString(), std::string("\x0a\x01x", 3));
  // 0x10 is the tag of field 2 as a varint (2 << 3 | 0), then the value 0. The explicit length 5
  // is needed because the literal contains a zero byte, where a plain C string would end.
  EXPECT_EQ(first_argument.SerializeAsString(), std::string("\x0a\x01x\x10\x00", 5));

  EXPECT_FALSE(Reparse(no_argument).has_function_argument());
  FunctionError parsed = Reparse(first_argument);
  // The value alone proves nothing here, because the getter also returns 0 for an absent field.
  ASSERT_TRUE(parsed.has_function_argument());
  EXPECT_EQ(parsed.function_argument(), 0);
}

TEST(MessageRoundTripTest, CallFunctionResponseKeepsResultAndErrorPresence) {
  CallFunction::Response success;
  // 0xc3 is MessagePack's true. As a lone byte it is not valid UTF-8, so it also shows that the
  // field carries raw bytes.
  success.mutable_result()->set_msgpack("\xc3");
  CallFunction::Response parsed = Reparse(success);
  EXPECT_TRUE(parsed.has_result());
  EXPECT_EQ(parsed.result().msgpack(), "\xc3");
  EXPECT_FALSE(parsed.has_error());

  CallFunction::Response failure;
  failure.mutable_error()->set_text("boom");
  // The assignment replaces the whole message, so the result parsed above does not linger.
  parsed = Reparse(failure);
  EXPECT_FALSE(parsed.has_result());
  ASSERT_TRUE(parsed.has_error());
  EXPECT_EQ(parsed.error().text(), "boom");
}

// An argument without bytes is still an argument: count and order survive.
TEST(MessageRoundTripTest, CallFunctionArgumentsKeepOrderAndEmptyEntries) {
  CallFunction::Request request;
  request.set_name("between");
  request.add_arguments()->set_msgpack("\x01");
  request.add_arguments();
  request.add_arguments()->set_json("3");

  CallFunction::Request parsed = Reparse(request);
  EXPECT_EQ(parsed.name(), "between");
  ASSERT_EQ(parsed.arguments_size(), 3);
  EXPECT_EQ(parsed.arguments(0).msgpack(), "\x01");
  // An encoded size of zero shows that the middle entry came back with nothing set in it.
  EXPECT_EQ(parsed.arguments(1).ByteSizeLong(), 0u);
  EXPECT_EQ(parsed.arguments(2).json(), "3");
}

TEST(MessageRoundTripTest, FieldlessRequestsEncodeToNoBytes) {
  EXPECT_EQ(GetProviderSchema::Request().SerializeAsString(), "");
  EXPECT_EQ(GetMetadata::Request().SerializeAsString(), "");
  EXPECT_EQ(GetFunctions::Request().SerializeAsString(), "");
  EXPECT_EQ(StopProvider::Request().SerializeAsString(), "");
}

TEST(MessageRoundTripTest, StopProviderErrorIsFieldOne) {
  StopProvider::Response response;
  response.set_error("boom");
  // The literal is split after \x04 because a hex escape takes in every hex digit that follows,
  // and the b of "boom" is one.
  EXPECT_EQ(response.SerializeAsString(), std::string("\x0a\x04"
                                                      "boom",
                                                      6));
}

TEST(MessageRoundTripTest, AttributePathStepHoldsOneSelector) {
  AttributePath path;
  path.add_steps()->set_attribute_name("tags");
  path.add_steps()->set_element_key_string("env");
  AttributePath::Step* replaced = path.add_steps();
  replaced->set_attribute_name("first");
  // Setting a second member of the oneof clears the first, so only the integer key is encoded.
  replaced->set_element_key_int(0);

  AttributePath parsed = Reparse(path);
  ASSERT_EQ(parsed.steps_size(), 3);
  EXPECT_EQ(parsed.steps(0).selector_case(), AttributePath::Step::kAttributeName);
  EXPECT_EQ(parsed.steps(0).attribute_name(), "tags");
  EXPECT_EQ(parsed.steps(1).selector_case(), AttributePath::Step::kElementKeyString);
  EXPECT_EQ(parsed.steps(1).element_key_string(), "env");
  // Integer key 0 is present although it is the default: it is a oneof member.
  EXPECT_EQ(parsed.steps(2).selector_case(), AttributePath::Step::kElementKeyInt);
  EXPECT_EQ(parsed.steps(2).element_key_int(), 0);
}

// Concatenated messages merge: the map gets the entries of both, and for a
// key sent twice the later entry replaces the earlier one whole.
TEST(MessageRoundTripTest, MapKeepsTheLastEntryOfARepeatedKey) {
  GetFunctions::Response first;
  Function& early = (*first.mutable_functions())["f"];
  early.set_summary("first");
  // Set in this entry alone, so it would show up in the result if the two "f" entries were merged
  // field by field.
  early.set_description("only in the first");
  (*first.mutable_functions())["g"].set_summary("g");

  GetFunctions::Response second;
  (*second.mutable_functions())["f"].set_summary("second");

  GetFunctions::Response parsed;
  ASSERT_TRUE(parsed.ParseFromString(first.SerializeAsString() + second.SerializeAsString()));
  // Three entries are on the wire, f, g and f again, but they have only two distinct keys.
  ASSERT_EQ(parsed.functions().size(), 2u);
  EXPECT_EQ(parsed.functions().at("f").summary(), "second");
  EXPECT_EQ(parsed.functions().at("f").description(), "");
  EXPECT_EQ(parsed.functions().at("g").summary(), "g");

  // Swapping the order makes the other entry win, so position in the input decides, not content.
  GetFunctions::Response reversed;
  ASSERT_TRUE(reversed.ParseFromString(second.SerializeAsString() + first.SerializeAsString()));
  EXPECT_EQ(reversed.functions().at("f").summary(), "first");
}

// The standard Timestamp (full runtime) nests inside a lite message.
TEST(MessageRoundTripTest, OpenEphemeralResourceResponseKeepsOptionalFields) {
  OpenEphemeralResource::Response empty;
  OpenEphemeralResource::Response parsed = Reparse(empty);
  EXPECT_FALSE(parsed.has_renew_at());
  EXPECT_FALSE(parsed.has_private_());

  OpenEphemeralResource::Response full;
  full.mutable_renew_at()->set_seconds(1767225600);
  full.mutable_renew_at()->set_nanos(5);
  // Setting an optional field to an empty string still marks it present, unlike leaving it unset.
  full.set_private_("");
  parsed = Reparse(full);
  ASSERT_TRUE(parsed.has_renew_at());
  EXPECT_EQ(parsed.renew_at().seconds(), 1767225600);
  EXPECT_EQ(parsed.renew_at().nanos(), 5);
  EXPECT_TRUE(parsed.has_private_());
  EXPECT_EQ(parsed.private_(), "");
}

TEST(MessageRoundTripTest, SchemaAttributeNestedTypeIsFieldTen) {
  Schema::Attribute attribute;
  attribute.mutable_nested_type()->set_min_items(1);
  // Tag (10 << 3 | 2) = 0x52, length 2, then min_items (field 4, varint) = 1.
  EXPECT_EQ(attribute.SerializeAsString(), std::string("\x52\x02\x20\x01", 4));
}

TEST(MessageRoundTripTest, DamagedInputIsRefused) {
  CallFunction::Request request;
  request.set_name("between");
  request.add_arguments()->set_msgpack(std::string(100, 'x'));
  const std::string bytes = request.SerializeAsString();

  struct Case {
    const char* name;
    std::string bytes;
  };
  // Dropping the last byte leaves the final length-delimited field one byte short. In the second
  // case 0x7f announces 127 bytes, but three follow. Field number 0 is not valid in a tag, and
  // 0x0c (1 << 3 | 4) closes a group that was never opened.
  const Case cases[] = {
      {"truncated", bytes.substr(0, bytes.size() - 1)},
      {"length beyond the end", std::string("\x0a\x7f"
                                            "abc",
                                            5)},
      {"field number zero", std::string("\x00\x00", 2)},
      {"end-group without start", std::string("\x0c", 1)},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, since the expectation below is the same line for
    // each case.
    SCOPED_TRACE(c.name);
    CallFunction::Request parsed;
    EXPECT_FALSE(parsed.ParseFromString(c.bytes));
  }
}

}  // namespace
}  // namespace ovplugin6
