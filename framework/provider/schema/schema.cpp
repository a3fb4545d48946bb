/*
 * Derives a framework object type and a wire type from a schema, and reports mistakes in how the
 * schema was put together. Type merges attributes and blocks into one map from name to type, and
 * OrvaneType converts that result. ValidateImplementation walks the same two maps, but turns bad
 * entries into errors where Type skips them.
 */
#include "framework/provider/schema/schema.h"

#include <string_view>

#include "common/text.h"
#include "framework/attr/type.h"
#include "framework/types/basetypes/object_type.h"

namespace schema {
namespace {

constexpr std::string_view kSummary = "Invalid Schema Implementation";
constexpr std::string_view kPreamble =
    "When validating the schema, an implementation issue was found. "
    "This is always an issue with the provider and should be reported to the provider "
    "developers.\n\n";

// Names start with a lower-case letter or an underscore and continue with
// lower-case letters, digits and underscores.
bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    // A digit passes only after the first position, so a1 is valid and 1a is not.
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

void AddProblem(diag::Diagnostics& diagnostics, const std::string& problem) {
  diagnostics.AddError(std::string(kSummary), std::string(kPreamble) + problem);
}

// `kind` is "Attribute" or "Block".
void CheckEntry(diag::Diagnostics& diagnostics, const char* kind, const std::string& name,
                bool present, bool typed) {
  if (!ValidName(name)) {
    AddProblem(diagnostics,
               zestor::Format("%s name %s is invalid. Names must start with a lower-case letter "
                              "or an underscore and contain only lower-case letters, digits and "
                              "underscores.",
                              kind, zestor::Quote(name).c_str()));
  }
  // Runs whatever the name check found, so one entry can give two errors: a null block called Bad
  // is both badly named and undefined. A null entry is not also reported as untyped.
  if (!present) {
    AddProblem(diagnostics,
               zestor::Format("%s %s is undefined.", kind, zestor::Quote(name).c_str()));
  } else if (!typed) {
    AddProblem(diagnostics,
               zestor::Format("%s %s is missing its type.", kind, zestor::Quote(name).c_str()));
  }
}

}  // namespace

attr::AnyType Schema::Type() const {
  std::map<std::string, attr::AnyType> types;
  for (const auto& [name, attribute] : Attributes) {
    if (attribute == nullptr) continue;
    attr::AnyType type = attribute->GetType();
    if (type) types.emplace(name, std::move(type));
  }
  for (const auto& [name, block] : Blocks) {
    if (block == nullptr) continue;
    attr::AnyType type = block->Type();
    // emplace leaves an existing key alone, so if a typed attribute already holds this name, its
    // type stays and the block's is dropped.
    if (type) types.emplace(name, std::move(type));
  }
  return basetypes::ObjectType(std::move(types));
}

ovtypes::Type Schema::OrvaneType(const zestor::Context& ctx) const {
  return Type()->OrvaneType(ctx);
}

diag::Diagnostics Schema::ValidateImplementation(const zestor::Context&) const {
  diag::Diagnostics diagnostics;
  // std::map iterates in key order, so errors come sorted by name, those of attributes before
  // those of blocks.
  for (const auto& [name, attribute] : Attributes) {
    // The null test must come before GetType in the last argument, since the && keeps a null
    // attribute from being dereferenced.
    CheckEntry(diagnostics, "Attribute", name, attribute != nullptr,
               attribute != nullptr && attribute->GetType().has_value());
  }
  for (const auto& [name, block] : Blocks) {
    CheckEntry(diagnostics, "Block", name, block != nullptr,
               block != nullptr && block->Type().has_value());
    // Only the block loop looks for clashes, so a shared name is reported once. The lookup goes by
    // key, so even a null attribute counts.
    if (Attributes.contains(name)) {
      AddProblem(diagnostics, zestor::Format("%s is used by both an attribute and a block.",
                                             zestor::Quote(name).c_str()));
    }
  }
  return diagnostics;
}

}  // namespace schema
