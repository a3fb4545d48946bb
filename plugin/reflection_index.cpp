#include "plugin/reflection_index.h"

#include <google/protobuf/descriptor.pb.h>

#include <functional>
#include <set>

namespace zestor::plugin {

ReflectionIndex::ReflectionIndex(const std::vector<std::string_view>& descriptor_sets) {
  for (std::string_view serialized : descriptor_sets) {
    google::protobuf::FileDescriptorSet set;
    if (!set.ParseFromArray(serialized.data(), static_cast<int>(serialized.size()))) continue;
    for (const google::protobuf::FileDescriptorProto& file : set.file()) {
      if (serialized_files_.count(file.name()) != 0) continue;
      if (!database_.Add(file)) continue;
      serialized_files_[file.name()] = file.SerializeAsString();
    }
  }
}

void ReflectionIndex::SetServiceNames(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(mu_);
  service_names_ = std::move(names);
}

std::vector<std::string> ReflectionIndex::ServiceNames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return service_names_;
}

std::vector<std::string> ReflectionIndex::WithDependencies(
    const google::protobuf::FileDescriptor* file) const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::function<void(const google::protobuf::FileDescriptor*)> add =
      [&](const google::protobuf::FileDescriptor* f) {
        if (!seen.insert(f->name()).second) return;
        auto it = serialized_files_.find(f->name());
        if (it != serialized_files_.end()) out.push_back(it->second);
        for (int i = 0; i < f->dependency_count(); ++i) add(f->dependency(i));
      };
  add(file);
  return out;
}

std::optional<std::vector<std::string>> ReflectionIndex::FileByName(const std::string& name) const {
  const google::protobuf::FileDescriptor* file = pool_.FindFileByName(name);
  if (file == nullptr) return std::nullopt;
  return WithDependencies(file);
}

std::optional<std::vector<std::string>> ReflectionIndex::FileContainingSymbol(
    const std::string& symbol) const {
  const google::protobuf::FileDescriptor* file = pool_.FindFileContainingSymbol(symbol);
  if (file == nullptr) return std::nullopt;
  return WithDependencies(file);
}

std::optional<std::vector<std::string>> ReflectionIndex::FileContainingExtension(
    const std::string& type, int number) const {
  const google::protobuf::Descriptor* message = pool_.FindMessageTypeByName(type);
  if (message == nullptr) return std::nullopt;
  const google::protobuf::FieldDescriptor* extension = pool_.FindExtensionByNumber(message, number);
  if (extension == nullptr) return std::nullopt;
  return WithDependencies(extension->file());
}

std::optional<std::vector<int>> ReflectionIndex::ExtensionNumbers(const std::string& type) const {
  const google::protobuf::Descriptor* message = pool_.FindMessageTypeByName(type);
  if (message == nullptr) return std::nullopt;
  std::vector<const google::protobuf::FieldDescriptor*> extensions;
  pool_.FindAllExtensions(message, &extensions);
  std::vector<int> numbers;
  for (const google::protobuf::FieldDescriptor* extension : extensions) {
    numbers.push_back(extension->number());
  }
  return numbers;
}

}  // namespace zestor::plugin
