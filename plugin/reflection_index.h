// ReflectionIndex: the descriptions that the server-reflection services
// answer from: the serialized descriptor sets of every registered service and
// the names of the services the server offers.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor_database.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zestor::plugin {

class ReflectionIndex {
 public:
  // Keeps a copy of the serialized FileDescriptorSets; they are parsed on the
  // first question (the server starts without waiting for that), and a file
  // that appears in several sets is kept once.
  explicit ReflectionIndex(const std::vector<std::string_view>& descriptor_sets);
  ReflectionIndex(const ReflectionIndex&) = delete;
  ReflectionIndex& operator=(const ReflectionIndex&) = delete;

  void SetServiceNames(std::vector<std::string> names);
  std::vector<std::string> ServiceNames() const;

  // The serialized FileDescriptorProto of the file, followed by those of the
  // files it imports, directly or not, each once; nullopt when unknown.
  std::optional<std::vector<std::string>> FileByName(const std::string& name) const;
  // The same for the file that defines `symbol` (a message, field, enum,
  // enum value, service or method, by full name).
  std::optional<std::vector<std::string>> FileContainingSymbol(const std::string& symbol) const;
  // The same for the file that defines extension `number` of `type`.
  std::optional<std::vector<std::string>> FileContainingExtension(const std::string& type,
                                                                  int number) const;
  // The extension numbers of message `type`; nullopt when unknown.
  std::optional<std::vector<int>> ExtensionNumbers(const std::string& type) const;

 private:
  // The parsed files.
  struct Files {
    google::protobuf::SimpleDescriptorDatabase database;
    google::protobuf::DescriptorPool pool{&database};
    std::map<std::string, std::string> serialized;
  };

  // Parses the sets the first time; thread-safe.
  const Files& Loaded() const;
  std::vector<std::string> WithDependencies(const Files& files,
                                            const google::protobuf::FileDescriptor* file) const;

  std::vector<std::string> descriptor_sets_;
  mutable std::once_flag load_once_;
  mutable std::unique_ptr<Files> files_;
  mutable std::mutex mu_;
  std::vector<std::string> service_names_;
};

}  // namespace zestor::plugin
