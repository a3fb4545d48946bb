/*
 * Prints a protobuf message as text even when its class has no reflection. A full message is
 * printed directly; a lite one is serialized, parsed into a dynamic message of the same full name,
 * and printed from there. The descriptors for that are built on the first lite message and then
 * shared for the rest of the process.
 */
#include "tests/pinned/response_text.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include <memory>

#include "protocol/ovprotov6/internal/ovplugin6/descriptor_set.h"

namespace zestor::pinned {
namespace {

namespace pb = google::protobuf;

// The provider protocol's descriptors, built once.
class ProviderDescriptors {
 public:
  static zestor::Result<const ProviderDescriptors*> Get() {
    // A function-local static is initialized once, even with several threads calling. A failed
    // build is stored as well, so later calls return the same error without trying again.
    static const zestor::Result<std::unique_ptr<ProviderDescriptors>> built = Build();
    if (!built.ok()) return built.error();
    return built->get();
  }

  // The prototype belongs to the factory. Callers create their own message from it with New().
  const pb::Message* Prototype(const std::string& full_name) const {
    const pb::Descriptor* descriptor = pool_.FindMessageTypeByName(full_name);
    return descriptor == nullptr ? nullptr : factory_.GetPrototype(descriptor);
  }

 private:
  static zestor::Result<std::unique_ptr<ProviderDescriptors>> Build() {
    pb::FileDescriptorSet files;
    const std::string_view bytes = ovplugin6::SerializedDescriptorSet();
    if (!files.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
      return zestor::Error::New("the provider protocol's descriptor set does not parse");
    }
    std::unique_ptr<ProviderDescriptors> descriptors(new ProviderDescriptors);
    // BuildFile needs a file's imports to be in the pool already, so the set must list
    // dependencies before the files that use them.
    for (const pb::FileDescriptorProto& file : files.file()) {
      if (descriptors->pool_.BuildFile(file) == nullptr) {
        return zestor::Error::New("descriptor of " + file.name() + " does not build");
      }
    }
    return descriptors;
  }

  ProviderDescriptors() = default;

  pb::DescriptorPool pool_;
  // Declared after the pool so that it is destroyed first, as its messages rely on the pool's
  // descriptors. It is mutable because GetPrototype is not const.
  mutable pb::DynamicMessageFactory factory_{&pool_};
};

zestor::Result<std::string> Print(const pb::Message& message) {
  std::string text;
  if (!pb::TextFormat::PrintToString(message, &text)) {
    return zestor::Error::New("cannot print " + message.GetTypeName());
  }
  return text;
}

}  // namespace

zestor::Result<std::string> ResponseText(const pb::MessageLite& message) {
  if (const auto* full = dynamic_cast<const pb::Message*>(&message)) return Print(*full);
  ZESTOR_ASSIGN_OR_RETURN(const ProviderDescriptors* descriptors, ProviderDescriptors::Get());
  const pb::Message* prototype = descriptors->Prototype(message.GetTypeName());
  if (prototype == nullptr) return zestor::Error::New("no descriptor for " + message.GetTypeName());
  std::unique_ptr<pb::Message> copy(prototype->New());
  // The wire format carries field numbers, not names, so the copy gets its field names from the
  // descriptor found by type name.
  if (!copy->ParseFromString(message.SerializeAsString())) {
    return zestor::Error::New("cannot read back " + message.GetTypeName());
  }
  return Print(*copy);
}

}  // namespace zestor::pinned
