// The function caches and lookups of Server.
#include <mutex>
#include <shared_mutex>

#include "common/text.h"
#include "framework/internal/fwserver/server.h"
#include "framework/internal/fwserver/type_registration.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/provider/provider_with_functions.h"

namespace fwserver {
namespace {

using framework_logging::FrameworkTrace;
using framework_logging::kKeyFunctionName;

// Message parts that RegisterTypes joins into diagnostics. The two tails begin and end with a
// space because they stand between other words: for the name "dup" the detail reads "The dup
// function name was returned for multiple functions. ..." and ends with the sentence that asks for
// a report. The no_object texts are complete and are also used by FunctionDefinitions.
constexpr RegistrationTexts kFunctionTexts = {
    .found_message = "Found function",
    .name_key = kKeyFunctionName,
    .missing_summary = "Function Name Missing",
    .missing_detail_tail = " Function returned an empty string from the Metadata method. ",
    .duplicate_summary = "Duplicate Function Name Defined",
    .duplicate_detail_tail =
        " function name was returned for multiple functions. Function names must be unique. ",
    .no_object_summary = "Invalid Function Factory",
    .no_object_detail =
        "A function factory of the provider made no function object. This is always an issue "
        "with the provider and should be reported to the provider developers.",
};

// Used by Function, where a FuncError must be returned instead of a diagnostic; unlike the
// registration text it can name the function.
function::FuncError NoFunctionObjectError(std::string_view name) {
  return function::NewFuncError("Invalid Function Factory: The factory of the function " +
                                zestor::Quote(name) + " made no function object. " +
                                std::string(kReportToProviderDevelopers));
}

}  // namespace

// Asks the provider for its functions once and keeps both the table and the problems found. The
// returned table is never null, even without functions, so callers dereference it unchecked.
std::pair<std::shared_ptr<const FunctionFactories>, diag::Diagnostics> Server::FunctionFuncs(
    const zestor::Context& ctx) {
  // Logged before the cache is looked at, so it appears on cached calls too.
  FrameworkTrace(ctx, "Checking FunctionTypes lock");
  {
    // Filled once; every call after that only reads.
    std::shared_lock lock(function_funcs_mutex_);
    if (function_funcs_ != nullptr) return {function_funcs_, function_funcs_diags_};
  }
  std::unique_lock lock(function_funcs_mutex_);
  // Two threads can both find the table empty under the shared lock. The one that gets the
  // exclusive lock second must look again, or it would ask the provider twice and replace the
  // table.
  if (function_funcs_ != nullptr) return {function_funcs_, function_funcs_diags_};

  auto registered = std::make_shared<FunctionFactories>();
  diag::Diagnostics diagnostics;
  // A provider without this interface gives null here, and the empty table is stored and served
  // like any other.
  const auto* with_functions =
      dynamic_cast<const provider::ProviderWithFunctions*>(provider_.get());
  if (with_functions != nullptr) {
    FrameworkTrace(ctx, "Calling provider defined Provider Functions");
    // The exclusive lock is held while provider code runs, so neither Functions nor a Metadata
    // method may call back into this lookup.
    std::vector<function::FunctionFactory> factories = with_functions->Functions(ctx);
    FrameworkTrace(ctx, "Called provider defined Provider Functions");
    RegisterTypes(
        ctx, factories, kFunctionTexts,
        [&ctx](const function::Function& fn) {
          function::MetadataResponse response;
          fn.Metadata(ctx, function::MetadataRequest{}, &response);
          return response.Name;
        },
        registered.get(), &diagnostics);
  }
  // A non-null table marks the cache as filled, so it is stored even when registration reported
  // errors; those errors then come back with every later call.
  function_funcs_ = std::move(registered);
  function_funcs_diags_ = std::move(diagnostics);
  return {function_funcs_, function_funcs_diags_};
}

// Makes a new function object on each call. Registration errors do not block a name that is in the
// table; they only matter when the name is not found.
std::pair<std::unique_ptr<function::Function>, std::optional<function::FuncError>> Server::Function(
    const zestor::Context& ctx, std::string_view name) {
  auto [funcs, diagnostics] = FunctionFuncs(ctx);
  std::optional<function::FuncError> pending = function::FuncErrorFromDiags(ctx, diagnostics);

  if (auto it = funcs->find(name); it != funcs->end()) {
    std::unique_ptr<function::Function> fn = it->second();
    if (fn == nullptr) return {nullptr, NoFunctionObjectError(name)};
    return {std::move(fn), std::nullopt};
  }
  // The registration errors go first, since they may explain why the name is absent.
  return {nullptr, function::ConcatFuncErrors(
                       pending, function::NewFuncError("Function Not Found: No function named " +
                                                       zestor::Quote(name) +
                                                       " was found in the provider."))};
}

// Gives one definition and caches it on success. The definition is not validated here;
// FunctionDefinitions does that for listings.
std::pair<function::Definition, std::optional<function::FuncError>> Server::FunctionDefinition(
    const zestor::Context& ctx, std::string_view name) {
  {
    std::shared_lock lock(function_definitions_mutex_);
    if (auto it = function_definitions_.find(name); it != function_definitions_.end()) {
      return {it->second, std::nullopt};
    }
  }

  // No lock is held from here until the insert, so two first callers may both ask the provider;
  // the later insert then replaces the earlier one.
  auto [fn, error] = Function(ctx, name);
  if (error) return {function::Definition(), std::move(error)};

  function::DefinitionResponse response;
  FrameworkTrace(ctx, "Calling provider defined Function Definition method",
                 {kKeyFunctionName, name});
  fn->Definition(ctx, function::DefinitionRequest{}, &response);
  FrameworkTrace(ctx, "Called provider defined Function Definition method",
                 {kKeyFunctionName, name});

  if (std::optional<function::FuncError> definition_error =
          function::FuncErrorFromDiags(ctx, response.Diagnostics)) {
    // Returning before the insert keeps a failed definition out of the cache, so the next call
    // asks the function again.
    return {std::move(response.Definition), std::move(definition_error)};
  }

  {
    std::unique_lock lock(function_definitions_mutex_);
    // The cache takes a copy, which leaves the response's definition free to be moved to the
    // caller below.
    function_definitions_.insert_or_assign(std::string(name), response.Definition);
  }
  return {std::move(response.Definition), std::nullopt};
}

// Collects every usable definition in name order and skips broken ones, so one bad function does
// not hide the problems of the others. It neither reads nor fills the definition cache.
std::pair<std::map<std::string, function::Definition>, diag::Diagnostics>
Server::FunctionDefinitions(const zestor::Context& ctx) {
  std::map<std::string, function::Definition> definitions;
  auto [funcs, diagnostics] = FunctionFuncs(ctx);

  for (const auto& [name, factory] : *funcs) {
    std::unique_ptr<function::Function> fn = factory();
    if (fn == nullptr) {
      diagnostics.AddError(std::string(kFunctionTexts.no_object_summary),
                           std::string(kFunctionTexts.no_object_detail));
      continue;
    }
    function::DefinitionResponse response;
    FrameworkTrace(ctx, "Calling provider defined Function Definition", {kKeyFunctionName, name});
    fn->Definition(ctx, function::DefinitionRequest{}, &response);
    FrameworkTrace(ctx, "Called provider defined Function Definition", {kKeyFunctionName, name});
    // Appended before the error check so that warnings of a definition that is kept are reported
    // as well.
    diagnostics.Append(response.Diagnostics);
    if (response.Diagnostics.HasError()) continue;

    function::DefinitionValidateResponse validation;
    response.Definition.ValidateImplementation(
        ctx, function::DefinitionValidateRequest{.FuncName = name}, &validation);
    diagnostics.Append(validation.Diagnostics);
    if (validation.Diagnostics.HasError()) continue;

    definitions.emplace(name, std::move(response.Definition));
  }
  return {std::move(definitions), std::move(diagnostics)};
}

// Lists names straight from the table without making any function object; registration problems
// are passed along beside the names.
std::pair<std::vector<FunctionMetadata>, diag::Diagnostics> Server::FunctionMetadatas(
    const zestor::Context& ctx) {
  auto [funcs, diagnostics] = FunctionFuncs(ctx);
  std::vector<FunctionMetadata> metadatas;
  metadatas.reserve(funcs->size());
  for (const auto& [name, factory] : *funcs) metadatas.push_back(FunctionMetadata{.Name = name});
  return {std::move(metadatas), std::move(diagnostics)};
}

}  // namespace fwserver
