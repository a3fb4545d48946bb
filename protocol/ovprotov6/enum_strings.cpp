// The text forms of the record enumerations.
#include "protocol/ovprotov6/deferred.h"
#include "protocol/ovprotov6/diagnostic.h"
#include "protocol/ovprotov6/schema.h"
#include "protocol/ovprotov6/string_kind.h"

namespace ovprotov6 {

std::string_view String(DiagnosticSeverity severity) {
  // There is no default case, so compilers that check switches over enumerations can warn when an
  // enumerator is added without a text. Each text is a literal, so the returned view stays valid
  // for the whole process.
  switch (severity) {
    case DiagnosticSeverity::kInvalid:
      return "INVALID";
    case DiagnosticSeverity::kError:
      return "ERROR";
    case DiagnosticSeverity::kWarning:
      return "WARNING";
  }
  // Reached by a number that matches no enumerator, such as 7; the enumeration's fixed int32_t
  // base lets it hold one.
  return "UNKNOWN";
}

std::string_view String(StringKind kind) {
  switch (kind) {
    case StringKind::kPlain:
      return "PLAIN";
    case StringKind::kMarkdown:
      return "MARKDOWN";
  }
  return "UNKNOWN";
}

std::string_view String(DeferredReason reason) {
  switch (reason) {
    // Here "UNKNOWN" is also the text of a listed value, 0, so the text alone cannot tell it from
    // an unlisted number such as 9.
    case DeferredReason::kUnknown:
      return "UNKNOWN";
    case DeferredReason::kResourceConfigUnknown:
      return "RESOURCE_CONFIG_UNKNOWN";
    case DeferredReason::kProviderConfigUnknown:
      return "PROVIDER_CONFIG_UNKNOWN";
    case DeferredReason::kAbsentPrereq:
      return "ABSENT_PREREQ";
  }
  return "UNKNOWN";
}

std::string_view String(SchemaNestedBlockNestingMode mode) {
  switch (mode) {
    case SchemaNestedBlockNestingMode::kInvalid:
      return "INVALID";
    case SchemaNestedBlockNestingMode::kSingle:
      return "SINGLE";
    case SchemaNestedBlockNestingMode::kList:
      return "LIST";
    case SchemaNestedBlockNestingMode::kSet:
      return "SET";
    case SchemaNestedBlockNestingMode::kMap:
      return "MAP";
    case SchemaNestedBlockNestingMode::kGroup:
      return "GROUP";
  }
  return "UNKNOWN";
}

// Objects have no group mode, unlike nested blocks, so the two nesting enumerations are separate
// types and the argument's type picks the overload.
std::string_view String(SchemaObjectNestingMode mode) {
  switch (mode) {
    case SchemaObjectNestingMode::kInvalid:
      return "INVALID";
    case SchemaObjectNestingMode::kSingle:
      return "SINGLE";
    case SchemaObjectNestingMode::kList:
      return "LIST";
    case SchemaObjectNestingMode::kSet:
      return "SET";
    case SchemaObjectNestingMode::kMap:
      return "MAP";
  }
  return "UNKNOWN";
}

}  // namespace ovprotov6
