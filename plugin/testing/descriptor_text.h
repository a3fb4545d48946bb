#pragma once

// One-line texts of protobuf descriptors, for tests that compare a compiled
// descriptor set with tables written by hand. Header-only test support.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <string>
#include <string_view>
#include <vector>

namespace zestor::plugin::testing {

// Builds every file of a serialized FileDescriptorSet into pool, in the order
// of the set (dependencies first, as protoc --include_imports writes them).
// Returns the names of the files built, or fails the parse with an empty list.
inline std::vector<std::string> BuildDescriptorSet(std::string_view serialized,
                                                   google::protobuf::DescriptorPool& pool) {
  google::protobuf::FileDescriptorSet set;
  if (!set.ParseFromArray(serialized.data(), static_cast<int>(serialized.size()))) return {};
  std::vector<std::string> names;
  for (const google::protobuf::FileDescriptorProto& file : set.file()) {
    if (pool.BuildFile(file) == nullptr) return {};
    names.push_back(file.name());
  }
  return names;
}

// The type of a field: the scalar's name ("string", "int64") or the full name
// of its message or enum type ("plugin.ConnInfo.Knock").
inline std::string FieldTypeText(const google::protobuf::FieldDescriptor& field) {
  if (const google::protobuf::Descriptor* message = field.message_type()) {
    return message->full_name();
  }
  if (const google::protobuf::EnumDescriptor* enumeration = field.enum_type()) {
    return enumeration->full_name();
  }
  return field.type_name();
}

// "name number type label". The label is "-" for a plain singular field,
// "optional" for a proto3 optional field, "repeated", "oneof <name>", or
// "map" for a map with text keys, whose type is then the value's type.
inline std::string FieldText(const google::protobuf::FieldDescriptor& field) {
  std::string type = FieldTypeText(field);
  std::string label = "-";
  if (field.is_map()) {
    const google::protobuf::FieldDescriptor* key = field.message_type()->map_key();
    const google::protobuf::FieldDescriptor* value = field.message_type()->map_value();
    label = key->type() == google::protobuf::FieldDescriptor::TYPE_STRING
                ? "map"
                : "map<" + FieldTypeText(*key) + ">";
    type = FieldTypeText(*value);
  } else if (field.is_repeated()) {
    label = "repeated";
  } else if (field.has_optional_keyword()) {
    label = "optional";
  } else if (const google::protobuf::OneofDescriptor* oneof = field.real_containing_oneof()) {
    label = "oneof " + oneof->name();
  }
  return field.name() + " " + std::to_string(field.number()) + " " + type + " " + label;
}

// The texts of a message's fields in declaration order.
inline std::vector<std::string> FieldTexts(const google::protobuf::Descriptor& message) {
  std::vector<std::string> texts;
  for (int i = 0; i < message.field_count(); ++i) texts.push_back(FieldText(*message.field(i)));
  return texts;
}

namespace internal {

inline void CollectMessages(const google::protobuf::Descriptor& message,
                            std::vector<const google::protobuf::Descriptor*>& out) {
  if (message.options().map_entry()) return;
  out.push_back(&message);
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectMessages(*message.nested_type(i), out);
  }
}

}  // namespace internal

// Every message of a file, nested ones included, map entries left out; each
// message comes before its nested messages.
inline std::vector<const google::protobuf::Descriptor*> AllMessages(
    const google::protobuf::FileDescriptor& file) {
  std::vector<const google::protobuf::Descriptor*> messages;
  for (int i = 0; i < file.message_type_count(); ++i) {
    internal::CollectMessages(*file.message_type(i), messages);
  }
  return messages;
}

// Every enum of a file, nested ones included.
inline std::vector<const google::protobuf::EnumDescriptor*> AllEnums(
    const google::protobuf::FileDescriptor& file) {
  std::vector<const google::protobuf::EnumDescriptor*> enums;
  for (int i = 0; i < file.enum_type_count(); ++i) enums.push_back(file.enum_type(i));
  for (const google::protobuf::Descriptor* message : AllMessages(file)) {
    for (int i = 0; i < message->enum_type_count(); ++i) enums.push_back(message->enum_type(i));
  }
  return enums;
}

// "NAME = number" for each value in declaration order.
inline std::vector<std::string> EnumValueTexts(
    const google::protobuf::EnumDescriptor& enumeration) {
  std::vector<std::string> texts;
  for (int i = 0; i < enumeration.value_count(); ++i) {
    const google::protobuf::EnumValueDescriptor* value = enumeration.value(i);
    texts.push_back(value->name() + " = " + std::to_string(value->number()));
  }
  return texts;
}

// "Name(input) returns (output)" for each method in declaration order, with
// "stream " before a streamed input or output.
inline std::vector<std::string> MethodTexts(const google::protobuf::ServiceDescriptor& service) {
  std::vector<std::string> texts;
  for (int i = 0; i < service.method_count(); ++i) {
    const google::protobuf::MethodDescriptor* method = service.method(i);
    texts.push_back(method->name() + "(" + (method->client_streaming() ? "stream " : "") +
                    method->input_type()->full_name() + ") returns (" +
                    (method->server_streaming() ? "stream " : "") +
                    method->output_type()->full_name() + ")");
  }
  return texts;
}

}  // namespace zestor::plugin::testing
