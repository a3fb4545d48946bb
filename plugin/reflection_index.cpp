/*
 * Answers lookups of protobuf files, symbols and extensions from serialized descriptor sets. Each
 * lookup goes through Loaded(), which parses the sets into a database once; the descriptor pool
 * then builds descriptors from that database as they are asked for. A file that is found goes to
 * WithDependencies, which returns the stored bytes of it and its imports. The service names are
 * separate state behind their own mutex, so reading them does not start the parsing.
 */
#include "plugin/reflection_index.h"

#include <google/protobuf/descriptor.pb.h>

#include <functional>
#include <set>

namespace zestor::plugin {

ReflectionIndex::ReflectionIndex(const std::vector<std::string_view>& descriptor_sets)
    : descriptor_sets_(descriptor_sets.begin(), descriptor_sets.end()) {}

// Concurrent first callers wait in call_once until files_ is set. It is not replaced afterwards,
// so the returned reference stays good for the life of the index without a lock.
const ReflectionIndex::Files& ReflectionIndex::Loaded() const {
  std::call_once(load_once_, [this] {
    auto files = std::make_unique<Files>();
    for (const std::string& serialized : descriptor_sets_) {
      google::protobuf::FileDescriptorSet set;
      // A set that does not parse is skipped as a whole; the others still load.
      if (!set.ParseFromString(serialized)) continue;
      for (const google::protobuf::FileDescriptorProto& file : set.file()) {
        if (files->serialized.count(file.name()) != 0) continue;
        // Bytes are stored only for files the database accepted, so the map and the database hold
        // the same file names.
        if (!files->database.Add(file)) continue;
        files->serialized[file.name()] = file.SerializeAsString();
      }
    }
    files_ = std::move(files);
  });
  return *files_;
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
    const Files& files, const google::protobuf::FileDescriptor* file) const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::function<void(const google::protobuf::FileDescriptor*)> add =
      [&](const google::protobuf::FileDescriptor* f) {
        // Marking a file before following its imports lists a shared import once: if a imports b
        // and c, and both import d, the result is a, b, d, c.
        if (!seen.insert(f->name()).second) return;
        auto it = files.serialized.find(f->name());
        if (it != files.serialized.end()) out.push_back(it->second);
        for (int i = 0; i < f->dependency_count(); ++i) add(f->dependency(i));
      };
  add(file);
  return out;
}

std::optional<std::vector<std::string>> ReflectionIndex::FileByName(const std::string& name) const {
  const Files& files = Loaded();
  const google::protobuf::FileDescriptor* file = files.pool.FindFileByName(name);
  // Also null when the file itself is known but one of its imports is in none of the sets, because
  // the pool cannot build it then.
  if (file == nullptr) return std::nullopt;
  return WithDependencies(files, file);
}

std::optional<std::vector<std::string>> ReflectionIndex::FileContainingSymbol(
    const std::string& symbol) const {
  const Files& files = Loaded();
  const google::protobuf::FileDescriptor* file = files.pool.FindFileContainingSymbol(symbol);
  if (file == nullptr) return std::nullopt;
  return WithDependencies(files, file);
}

std::optional<std::vector<std::string>> ReflectionIndex::FileContainingExtension(
    const std::string& type, int number) const {
  const Files& files = Loaded();
  const google::protobuf::Descriptor* message = files.pool.FindMessageTypeByName(type);
  if (message == nullptr) return std::nullopt;
  const google::protobuf::FieldDescriptor* extension =
      files.pool.FindExtensionByNumber(message, number);
  if (extension == nullptr) return std::nullopt;
  return WithDependencies(files, extension->file());
}

std::optional<std::vector<int>> ReflectionIndex::ExtensionNumbers(const std::string& type) const {
  const Files& files = Loaded();
  const google::protobuf::Descriptor* message = files.pool.FindMessageTypeByName(type);
  if (message == nullptr) return std::nullopt;
  std::vector<const google::protobuf::FieldDescriptor*> extensions;
  // A known message without extensions ends up with an empty list, which callers can tell from the
  // nullopt of an unknown type.
  files.pool.FindAllExtensions(message, &extensions);
  std::vector<int> numbers;
  for (const google::protobuf::FieldDescriptor* extension : extensions) {
    numbers.push_back(extension->number());
  }
  return numbers;
}

}  // namespace zestor::plugin
