/*
 * Assembles the GetProviderSchema answer in fixed stages that all write into one response record.
 * A schema that fails to convert is reported as an error diagnostic and the partly filled record
 * is returned at once, so what earlier stages wrote stays in it. Functions sit between the
 * data-source and resource stages: they are still sent when a resource schema fails, but not when
 * a data-source schema does.
 */
#include "framework/internal/toproto6/get_provider_schema_response.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "framework/internal/toproto6/diagnostics.h"
#include "framework/internal/toproto6/function.h"
#include "framework/internal/toproto6/schema.h"
#include "framework/internal/toproto6/server_capabilities.h"

namespace toproto6 {
namespace {

// Begins with the quote that closes the schema's name and ends with a blank line, after which the
// converter's own message is appended.
constexpr std::string_view kReportRemainder =
    "\" couldn't be converted into a usable type. This is always a problem with the provider. "
    "Please report the following to the provider developer:\n\n";

// The diagnostic carries no attribute path, so the texts have to say which schema failed.
void AddError(ovprotov6::GetProviderSchemaResponse* out, std::string summary, std::string detail) {
  out->Diagnostics.emplace_back(ovprotov6::Diagnostic{
      .Severity = ovprotov6::DiagnosticSeverity::kError,
      .Summary = std::move(summary),
      .Detail = std::move(detail),
      .Attribute = std::nullopt,
  });
}

// Converts every schema of `schemas` into `target`; on the first failure
// stores that entry as an empty schema, adds the error named by `summary`
// and `kind` ("data source", "resource", "ephemeral resource") and returns
// false.
bool ConvertSchemas(const zestor::Context& ctx,
                    const std::map<std::string, schema::Schema>& schemas, std::string_view summary,
                    std::string_view kind, std::map<std::string, ovprotov6::Schema>* target,
                    ovprotov6::GetProviderSchemaResponse* out) {
  // The map is walked in key order, so the reported failure is predictable. With "a" valid and "b"
  // and "c" broken, the target ends up with "a" and an empty "b", the error names "b", and "c" is
  // not looked at.
  for (const auto& [name, framework_schema] : schemas) {
    // The address of a map entry is never null, so a successful result here holds a schema.
    zestor::Result<std::optional<ovprotov6::Schema>> converted = Schema(ctx, &framework_schema);
    if (!converted.ok()) {
      (*target)[name] = ovprotov6::Schema{};
      AddError(out, std::string(summary),
               "The schema for the " + std::string(kind) + " \"" + name +
                   std::string(kReportRemainder) + converted.error().Message());
      return false;
    }
    (*target)[name] = converted->value_or(ovprotov6::Schema{});
  }
  return true;
}

}  // namespace

ovprotov6::GetProviderSchemaResponse GetProviderSchemaResponse(
    const zestor::Context& ctx, const fwserver::GetProviderSchemaResponse& response) {
  ovprotov6::GetProviderSchemaResponse out;
  out.ServerCapabilities = ServerCapabilities(&response.ServerCapabilities);
  out.Diagnostics = Diagnostics(ctx, response.Diagnostics);

  // A null provider pointer is no failure: the result is ok but absent, and the later stages still
  // run.
  zestor::Result<std::optional<ovprotov6::Schema>> provider_schema =
      Schema(ctx, response.Provider.get());
  if (!provider_schema.ok()) {
    AddError(&out, "Error converting provider schema",
             "The provider schema couldn't be converted into a usable type. This is always a "
             "problem with the provider. Please report the following to the provider "
             "developer:\n\n" +
                 provider_schema.error().Message());
    // Provider stays unset on failure, unlike the map stages, which store an empty schema under
    // the failing name.
    return out;
  }
  // The dereference unwraps only the Result; the optional inside is stored as it is, so an absent
  // schema stays absent.
  out.Provider = std::move(*provider_schema);

  zestor::Result<std::optional<ovprotov6::Schema>> meta_schema =
      Schema(ctx, response.ProviderMeta.get());
  if (!meta_schema.ok()) {
    AddError(&out, "Error converting provider_meta schema",
             "The provider_meta schema couldn't be converted into a usable type. This is always a "
             "problem with the provider. Please report the following to the provider "
             "developer:\n\n" +
                 meta_schema.error().Message());
    return out;
  }
  out.ProviderMeta = std::move(*meta_schema);

  if (!ConvertSchemas(ctx, response.DataSourceSchemas, "Error converting data source schema",
                      "data source", &out.DataSourceSchemas, &out)) {
    return out;
  }
  for (const auto& [name, definition] : response.FunctionDefinitions) {
    out.Functions.emplace(name, Function(ctx, definition));
  }
  if (!ConvertSchemas(ctx, response.ResourceSchemas, "Error converting resource schema", "resource",
                      &out.ResourceSchemas, &out)) {
    return out;
  }
  // The returned flag is not needed because no stage follows; a failure has already been recorded
  // in the response.
  ConvertSchemas(ctx, response.EphemeralResourceSchemas,
                 "Error converting ephemeral resource schema", "ephemeral resource",
                 &out.EphemeralResourceSchemas, &out);
  return out;
}

}  // namespace toproto6
