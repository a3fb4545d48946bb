// The resource, data-source and ephemeral-resource caches, lookups and
// listings of Server. The three kinds share one shape; Kind<Object> holds
// what differs.
#include <mutex>

#include "common/text.h"
#include "framework/internal/fwserver/server.h"
#include "framework/internal/fwserver/type_registration.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/provider/provider_with_ephemeral_resources.h"

namespace fwserver {
namespace {

using framework_logging::FrameworkTrace;

// Only declared here, so using one of the helpers below with an object type that has no
// specialization fails to compile. A new kind needs every member the three specializations share.
template <typename Object>
struct Kind;

template <>
struct Kind<provider::Resource> {
  using MetadataRequest = provider::ResourceMetadataRequest;
  using MetadataResponse = provider::ResourceMetadataResponse;
  using SchemaRequest = provider::ResourceSchemaRequest;
  using SchemaResponse = provider::ResourceSchemaResponse;
  // RegisterTypes puts "The " and a name in front of each detail tail and appends a closing
  // sentence after it, so the tails need their leading and trailing spaces. The no-object detail
  // is used as it stands and must be complete. The designated initializers have to follow the
  // field order of RegistrationTexts.
  static constexpr RegistrationTexts kTexts = {
      .found_message = "Found resource type",
      .name_key = framework_logging::kKeyResourceType,
      .missing_summary = "Resource Type Name Missing",
      .missing_detail_tail = " Resource returned an empty string from the Metadata method. ",
      .duplicate_summary = "Duplicate Resource Type Defined",
      .duplicate_detail_tail =
          " resource type name was returned for multiple resources. "
          "Resource type names must be unique. ",
      .no_object_summary = "Invalid Resource Factory",
      .no_object_detail =
          "A resource factory of the provider made no resource object. This is "
          "always an issue with the provider and should be reported to the "
          "provider developers.",
  };
  static constexpr std::string_view kNotFoundSummary = "Resource Type Not Found";
  // Lookup appends the quoted type name and " was found in the provider.", so the trailing space
  // belongs to the message.
  static constexpr std::string_view kNotFoundDetailHead = "No resource type named ";
  static constexpr std::string_view kCallingSchema = "Calling provider defined Resource Schema";
  static constexpr std::string_view kCalledSchema = "Called provider defined Resource Schema";
};

template <>
struct Kind<provider::DataSource> {
  using MetadataRequest = provider::DataSourceMetadataRequest;
  using MetadataResponse = provider::DataSourceMetadataResponse;
  using SchemaRequest = provider::DataSourceSchemaRequest;
  using SchemaResponse = provider::DataSourceSchemaResponse;
  static constexpr RegistrationTexts kTexts = {
      .found_message = "Found data source type",
      .name_key = framework_logging::kKeyDataSourceType,
      .missing_summary = "Data Source Type Name Missing",
      .missing_detail_tail = " DataSource returned an empty string from the Metadata method. ",
      .duplicate_summary = "Duplicate Data Source Type Defined",
      .duplicate_detail_tail =
          " data source type name was returned for multiple data sources. "
          "Data source type names must be unique. ",
      .no_object_summary = "Invalid Data Source Factory",
      .no_object_detail =
          "A data source factory of the provider made no data source object. "
          "This is always an issue with the provider and should be reported to "
          "the provider developers.",
  };
  static constexpr std::string_view kNotFoundSummary = "Data Source Type Not Found";
  static constexpr std::string_view kNotFoundDetailHead = "No data source type named ";
  static constexpr std::string_view kCallingSchema = "Calling provider defined DataSource Schema";
  static constexpr std::string_view kCalledSchema = "Called provider defined DataSource Schema";
};

template <>
struct Kind<provider::EphemeralResource> {
  using MetadataRequest = provider::EphemeralResourceMetadataRequest;
  using MetadataResponse = provider::EphemeralResourceMetadataResponse;
  using SchemaRequest = provider::EphemeralResourceSchemaRequest;
  using SchemaResponse = provider::EphemeralResourceSchemaResponse;
  static constexpr RegistrationTexts kTexts = {
      .found_message = "Found ephemeral resource type",
      .name_key = framework_logging::kKeyEphemeralResourceType,
      .missing_summary = "Ephemeral Resource Type Name Missing",
      .missing_detail_tail =
          " EphemeralResource returned an empty string from the Metadata method. ",
      .duplicate_summary = "Duplicate Ephemeral Resource Type Defined",
      .duplicate_detail_tail =
          " ephemeral resource type name was returned for multiple ephemeral resources. "
          "Ephemeral resource type names must be unique. ",
      .no_object_summary = "Invalid Ephemeral Resource Factory",
      .no_object_detail =
          "An ephemeral resource factory of the provider made no ephemeral resource object. "
          "This is always an issue with the provider and should be reported to the provider "
          "developers.",
  };
  static constexpr std::string_view kNotFoundSummary = "Ephemeral Resource Type Not Found";
  static constexpr std::string_view kNotFoundDetailHead = "No ephemeral resource type named ";
  static constexpr std::string_view kCallingSchema =
      "Calling provider defined EphemeralResource Schema";
  static constexpr std::string_view kCalledSchema =
      "Called provider defined EphemeralResource Schema";
};

// Runs one registration pass into a new map. The result is never null, even when there are no
// factories or all of them are rejected; the caches below depend on that, because null means "not
// filled yet" to them.
template <typename Object, typename Factory>
std::shared_ptr<const std::map<std::string, Factory, std::less<>>> Register(
    const zestor::Context& ctx, const std::vector<Factory>& factories,
    const std::string& provider_type_name, diag::Diagnostics* diagnostics) {
  auto registered = std::make_shared<std::map<std::string, Factory, std::less<>>>();
  // The lambda captures by reference, which is sound because RegisterTypes calls it only during
  // this pass and does not keep it.
  RegisterTypes(
      ctx, factories, Kind<Object>::kTexts,
      [&](const Object& object) {
        typename Kind<Object>::MetadataResponse response;
        // The object gets the provider's type name and answers with its own full name. If it
        // leaves TypeName empty, RegisterTypes reports the error and skips the factory.
        object.Metadata(ctx, {.ProviderTypeName = provider_type_name}, &response);
        return response.TypeName;
      },
      registered.get(), diagnostics);
  // Converts to a pointer to a const map, so callers sharing it across threads can read it but not
  // change it.
  return registered;
}

// Makes the object registered under `type_name`. The diagnostics come in by value, already holding
// what registration reported, and new errors go into that copy, not into the server's cache. A
// caller can therefore receive a usable object together with errors about other types.
template <typename Object, typename Factories>
std::pair<std::unique_ptr<Object>, diag::Diagnostics> Lookup(const Factories& funcs,
                                                             diag::Diagnostics diagnostics,
                                                             std::string_view type_name) {
  // The map's transparent comparator (std::less<>) lets a string_view be looked up without
  // building a std::string.
  if (auto it = funcs.find(type_name); it != funcs.end()) {
    // The factory runs again on each lookup, so the caller owns the object. It did make an object
    // during registration, but nothing forces it to do so again, hence the null check.
    std::unique_ptr<Object> object = it->second();
    if (object == nullptr) {
      diagnostics.AddError(std::string(Kind<Object>::kTexts.no_object_summary),
                           std::string(Kind<Object>::kTexts.no_object_detail));
    }
    return {std::move(object), std::move(diagnostics)};
  }
  // An empty `type_name` also ends here, because registration never stores an empty name.
  diagnostics.AddError(std::string(Kind<Object>::kNotFoundSummary),
                       std::string(Kind<Object>::kNotFoundDetailHead) + zestor::Quote(type_name) +
                           " was found in the provider.");
  return {nullptr, std::move(diagnostics)};
}

// Lists the registered names without calling a factory. The order is the map's ascending key
// order, not the order in which the provider returned its factories.
template <typename Metadata, typename Factories>
std::vector<Metadata> Metadatas(const Factories& funcs) {
  std::vector<Metadata> metadatas;
  metadatas.reserve(funcs.size());
  for (const auto& [name, factory] : funcs) metadatas.push_back(Metadata{.TypeName = name});
  return metadatas;
}

// Builds every registered object anew and collects its schema. A type that fails is left out while
// the rest go on: with a, b and c registered and an error from b, the map holds a and c and the
// diagnostics hold b's error. Callers must check the diagnostics before treating the map as
// complete.
template <typename Object, typename Factories>
std::pair<std::map<std::string, schema::Schema>, diag::Diagnostics> Schemas(
    const zestor::Context& ctx, const Factories& funcs, diag::Diagnostics diagnostics) {
  std::map<std::string, schema::Schema> schemas;
  for (const auto& [name, factory] : funcs) {
    std::unique_ptr<Object> object = factory();
    if (object == nullptr) {
      diagnostics.AddError(std::string(Kind<Object>::kTexts.no_object_summary),
                           std::string(Kind<Object>::kTexts.no_object_detail));
      continue;
    }
    // Declared inside the loop so that the error check below sees this type's diagnostics alone.
    // Testing the collected diagnostics instead would drop every type after the first error,
    // including one left over from registration.
    typename Kind<Object>::SchemaResponse response;
    FrameworkTrace(ctx, Kind<Object>::kCallingSchema, {Kind<Object>::kTexts.name_key, name});
    object->Schema(ctx, typename Kind<Object>::SchemaRequest{}, &response);
    FrameworkTrace(ctx, Kind<Object>::kCalledSchema, {Kind<Object>::kTexts.name_key, name});
    // Appended before the check so that warnings of a successful schema are passed on too.
    diagnostics.Append(response.Diagnostics);
    if (response.Diagnostics.HasError()) continue;
    // Runs only on a schema obtained without errors, and its result is kept apart for the same
    // per-type check.
    diag::Diagnostics implementation = response.Schema.ValidateImplementation(ctx);
    diagnostics.Append(implementation);
    if (implementation.HasError()) continue;
    // The names are keys of `funcs` and so unique, which means this always inserts. The response
    // is not used after the move.
    schemas.emplace(name, std::move(response.Schema));
  }
  return {std::move(schemas), std::move(diagnostics)};
}

}  // namespace

// Fills the cache on the first call and hands out the same map afterwards. The lock is held while
// the provider's code runs, so a concurrent first caller waits and then finds the finished result
// instead of registering a second time.
std::pair<std::shared_ptr<const ResourceFactories>, diag::Diagnostics> Server::ResourceFuncs(
    const zestor::Context& ctx) {
  FrameworkTrace(ctx, "Checking ResourceTypes lock");
  std::lock_guard lock(resource_types_mutex_);
  // A non-null pointer marks the cache as filled, even if the map is empty or registration
  // reported errors. Registration is not retried in that case; its diagnostics are returned again
  // with every call. Both return values are copied while the lock is still held.
  if (resource_funcs_ != nullptr) return {resource_funcs_, resource_types_diags_};

  const std::string type_name = ProviderTypeName(ctx);
  FrameworkTrace(ctx, "Calling provider defined Provider Resources");
  std::vector<provider::ResourceFactory> factories = provider_->Resources(ctx);
  FrameworkTrace(ctx, "Called provider defined Provider Resources");
  diag::Diagnostics diagnostics;
  // The map and its diagnostics are stored under one lock, so no caller can see the new map with
  // the old diagnostics. If provider code throws before this assignment, the pointer stays null
  // and the next call starts over.
  resource_funcs_ = Register<provider::Resource>(ctx, factories, type_name, &diagnostics);
  resource_types_diags_ = std::move(diagnostics);
  return {resource_funcs_, resource_types_diags_};
}

// Same fill-once scheme as ResourceFuncs, but with its own mutex and cache fields, so filling one
// kind does not hold the lock of another.
std::pair<std::shared_ptr<const DataSourceFactories>, diag::Diagnostics> Server::DataSourceFuncs(
    const zestor::Context& ctx) {
  FrameworkTrace(ctx, "Checking DataSourceTypes lock");
  std::lock_guard lock(data_source_types_mutex_);
  if (data_source_funcs_ != nullptr) return {data_source_funcs_, data_source_types_diags_};

  const std::string type_name = ProviderTypeName(ctx);
  FrameworkTrace(ctx, "Calling provider defined Provider DataSources");
  std::vector<provider::DataSourceFactory> factories = provider_->DataSources(ctx);
  FrameworkTrace(ctx, "Called provider defined Provider DataSources");
  diag::Diagnostics diagnostics;
  data_source_funcs_ = Register<provider::DataSource>(ctx, factories, type_name, &diagnostics);
  data_source_types_diags_ = std::move(diagnostics);
  return {data_source_funcs_, data_source_types_diags_};
}

// Same scheme again, except that the provider may not offer this kind at all.
std::pair<std::shared_ptr<const EphemeralResourceFactories>, diag::Diagnostics>
Server::EphemeralResourceFuncs(const zestor::Context& ctx) {
  FrameworkTrace(ctx, "Checking EphemeralResourceFuncs lock");
  std::lock_guard lock(ephemeral_resource_funcs_mutex_);
  if (ephemeral_resource_funcs_ != nullptr) {
    return {ephemeral_resource_funcs_, ephemeral_resource_funcs_diags_};
  }

  const std::string type_name = ProviderTypeName(ctx);
  std::vector<provider::EphemeralResourceFactory> factories;
  // A provider without this interface leaves `factories` empty. Register then yields an empty,
  // non-null map, which is cached like any other, and every later lookup reports the type as not
  // found.
  if (const auto* with_ephemeral =
          dynamic_cast<const provider::ProviderWithEphemeralResources*>(provider_.get())) {
    FrameworkTrace(ctx, "Calling provider defined Provider EphemeralResources");
    factories = with_ephemeral->EphemeralResources(ctx);
    FrameworkTrace(ctx, "Called provider defined Provider EphemeralResources");
  }
  diag::Diagnostics diagnostics;
  ephemeral_resource_funcs_ =
      Register<provider::EphemeralResource>(ctx, factories, type_name, &diagnostics);
  ephemeral_resource_funcs_diags_ = std::move(diagnostics);
  return {ephemeral_resource_funcs_, ephemeral_resource_funcs_diags_};
}

// The local `funcs` shares ownership of the map, so it stays alive while Lookup runs the factory
// after the cache lock has been released. The data source and ephemeral resource lookups work the
// same way.
std::pair<std::unique_ptr<provider::Resource>, diag::Diagnostics> Server::Resource(
    const zestor::Context& ctx, std::string_view type_name) {
  auto [funcs, diagnostics] = ResourceFuncs(ctx);
  return Lookup<provider::Resource>(*funcs, std::move(diagnostics), type_name);
}

std::pair<std::unique_ptr<provider::DataSource>, diag::Diagnostics> Server::DataSource(
    const zestor::Context& ctx, std::string_view type_name) {
  auto [funcs, diagnostics] = DataSourceFuncs(ctx);
  return Lookup<provider::DataSource>(*funcs, std::move(diagnostics), type_name);
}

std::pair<std::unique_ptr<provider::EphemeralResource>, diag::Diagnostics>
Server::EphemeralResource(const zestor::Context& ctx, std::string_view type_name) {
  auto [funcs, diagnostics] = EphemeralResourceFuncs(ctx);
  return Lookup<provider::EphemeralResource>(*funcs, std::move(diagnostics), type_name);
}

// Registration errors do not empty the listing: the names that did register are returned next to
// the diagnostics.
std::pair<std::vector<ResourceMetadata>, diag::Diagnostics> Server::ResourceMetadatas(
    const zestor::Context& ctx) {
  auto [funcs, diagnostics] = ResourceFuncs(ctx);
  return {Metadatas<ResourceMetadata>(*funcs), std::move(diagnostics)};
}

std::pair<std::vector<DataSourceMetadata>, diag::Diagnostics> Server::DataSourceMetadatas(
    const zestor::Context& ctx) {
  auto [funcs, diagnostics] = DataSourceFuncs(ctx);
  return {Metadatas<DataSourceMetadata>(*funcs), std::move(diagnostics)};
}

std::pair<std::vector<EphemeralResourceMetadata>, diag::Diagnostics>
Server::EphemeralResourceMetadatas(const zestor::Context& ctx) {
  auto [funcs, diagnostics] = EphemeralResourceFuncs(ctx);
  return {Metadatas<EphemeralResourceMetadata>(*funcs), std::move(diagnostics)};
}

// Only the factories are cached, not the schemas, so each call creates the objects and asks for
// their schemas again.
std::pair<std::map<std::string, schema::Schema>, diag::Diagnostics> Server::ResourceSchemas(
    const zestor::Context& ctx) {
  auto [funcs, diagnostics] = ResourceFuncs(ctx);
  return Schemas<provider::Resource>(ctx, *funcs, std::move(diagnostics));
}

std::pair<std::map<std::string, schema::Schema>, diag::Diagnostics> Server::DataSourceSchemas(
    const zestor::Context& ctx) {
  auto [funcs, diagnostics] = DataSourceFuncs(ctx);
  return Schemas<provider::DataSource>(ctx, *funcs, std::move(diagnostics));
}

std::pair<std::map<std::string, schema::Schema>, diag::Diagnostics>
Server::EphemeralResourceSchemas(const zestor::Context& ctx) {
  auto [funcs, diagnostics] = EphemeralResourceFuncs(ctx);
  return Schemas<provider::EphemeralResource>(ctx, *funcs, std::move(diagnostics));
}

}  // namespace fwserver
