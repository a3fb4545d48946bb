// Registration of provider-made objects under the names their Metadata
// reports: one pass over the provider's factories that keeps the first
// factory of each name and reports empty names, repeated names and
// factories that make nothing. Shared by the function, resource, data-source
// and ephemeral-resource caches.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/internal/logging/framework_context.h"

namespace fwserver {

inline constexpr std::string_view kReportToProviderDevelopers =
    "This is always an issue with the provider and should be reported to the provider "
    "developers.";

struct RegistrationTexts {
  // Trace record for every non-empty name ("Found function").
  std::string_view found_message;
  // Field key of the name in that record ("ov_function_name").
  std::string_view name_key;
  // "Function Name Missing"; detail "The " + %T + missing_detail_tail.
  std::string_view missing_summary;
  std::string_view missing_detail_tail;
  // "Duplicate Function Name Defined"; detail "The " + name + tail.
  std::string_view duplicate_summary;
  std::string_view duplicate_detail_tail;
  // For a null factory or a factory that returns a null object.
  std::string_view no_object_summary;
  std::string_view no_object_detail;
};

// Registers each factory of `factories`, in order, into `registered`, adding
// problems to `diagnostics`. `name_of(object)` asks an object for its name;
// objects offer TypeName() for the %T of messages.
template <typename Factory, typename NameOf>
void RegisterTypes(const zestor::Context& ctx, const std::vector<Factory>& factories,
                   const RegistrationTexts& texts, NameOf name_of,
                   std::map<std::string, Factory, std::less<>>* registered,
                   diag::Diagnostics* diagnostics) {
  for (const Factory& factory : factories) {
    auto object = factory ? factory() : nullptr;
    if (object == nullptr) {
      diagnostics->AddError(std::string(texts.no_object_summary),
                            std::string(texts.no_object_detail));
      continue;
    }
    std::string name = name_of(*object);
    if (name.empty()) {
      diagnostics->AddError(std::string(texts.missing_summary),
                            "The " + object->TypeName() + std::string(texts.missing_detail_tail) +
                                std::string(kReportToProviderDevelopers));
      continue;
    }
    framework_logging::FrameworkTrace(ctx, texts.found_message, {texts.name_key, name});
    if (registered->contains(name)) {
      diagnostics->AddError(std::string(texts.duplicate_summary),
                            "The " + name + std::string(texts.duplicate_detail_tail) +
                                std::string(kReportToProviderDevelopers));
      continue;
    }
    registered->emplace(std::move(name), factory);
  }
}

}  // namespace fwserver
