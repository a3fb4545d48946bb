/*
 * Answers the protocol-6 listing, function, provider configuration and stop calls by translating
 * between protocol records and the framework server's own types. Apart from the stop, a handler
 * builds a CallContext first and passes call.ctx(), not ctx, to the later steps, so that a stop
 * and the prepared logging reach them. Function calls and configurations are decoded against a
 * definition or schema fetched beforehand, and the handler leaves at the first stage that reports
 * an error, converting what the response holds by then. The handlers share framework_server_,
 * framework_loggers_ and context_cancels_.
 */
#include "framework/internal/proto6server/server.h"

#include <memory>
#include <utility>

#include "framework/internal/fromproto6/arguments_data.h"
#include "framework/internal/fromproto6/configure_provider_request.h"
#include "framework/internal/fromproto6/validate_provider_config_request.h"
#include "framework/internal/proto6server/call_context.h"
#include "framework/internal/toproto6/call_function_response.h"
#include "framework/internal/toproto6/config.h"
#include "framework/internal/toproto6/diagnostics.h"
#include "framework/internal/toproto6/get_functions_response.h"
#include "framework/internal/toproto6/get_metadata_response.h"
#include "framework/internal/toproto6/get_provider_schema_response.h"

namespace proto6server {

Server::Server(std::shared_ptr<const provider::Provider> provider,
               const zestor::Environment& environment)
    : framework_loggers_(environment), framework_server_(std::move(provider)) {}

zestor::Result<ovprotov6::GetMetadataResponse> Server::GetMetadata(
    const zestor::Context& ctx, const ovprotov6::GetMetadataRequest& /*request*/) {
  // The named local matters: the derived context has to last through the framework call and the
  // conversion in the return statement, and the call counts as running until this object goes
  // away.
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  fwserver::GetMetadataResponse response;
  framework_server_.GetMetadata(call.ctx(), fwserver::GetMetadataRequest{}, &response);
  return toproto6::GetMetadataResponse(call.ctx(), response);
}

zestor::Result<ovprotov6::GetProviderSchemaResponse> Server::GetProviderSchema(
    const zestor::Context& ctx, const ovprotov6::GetProviderSchemaRequest& /*request*/) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  fwserver::GetProviderSchemaResponse response;
  framework_server_.GetProviderSchema(call.ctx(), fwserver::GetProviderSchemaRequest{}, &response);
  return toproto6::GetProviderSchemaResponse(call.ctx(), response);
}

zestor::Result<ovprotov6::GetFunctionsResponse> Server::GetFunctions(
    const zestor::Context& ctx, const ovprotov6::GetFunctionsRequest& /*request*/) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  fwserver::GetFunctionsResponse response;
  framework_server_.GetFunctions(call.ctx(), fwserver::GetFunctionsRequest{}, &response);
  return toproto6::GetFunctionsResponse(call.ctx(), response);
}

zestor::Result<ovprotov6::CallFunctionResponse> Server::CallFunction(
    const zestor::Context& ctx, const ovprotov6::CallFunctionRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  fwserver::CallFunctionResponse response;

  // Each step's error is folded into the response; the first one ends the
  // call, which then answers with what it has.
  auto [fn, function_error] = framework_server_.Function(call.ctx(), request.Name);
  // The response is new here, so this only takes over the lookup's error, if there is one. The
  // same merge after each later step keeps one pattern for all stages.
  response.Error = function::ConcatFuncErrors(response.Error, function_error);
  // No stage before the run sets a result, so these early answers carry the error and leave Result
  // absent.
  if (response.Error) return toproto6::CallFunctionResponse(call.ctx(), response);

  auto [definition, definition_error] =
      framework_server_.FunctionDefinition(call.ctx(), request.Name);
  response.Error = function::ConcatFuncErrors(response.Error, definition_error);
  if (response.Error) return toproto6::CallFunctionResponse(call.ctx(), response);

  // The definition has to come first because it says how many arguments are expected and which
  // type each one decodes to. A surplus argument or one that does not decode ends the call here,
  // before the function runs.
  auto [arguments, arguments_error] =
      fromproto6::ArgumentsData(call.ctx(), request.Arguments, definition);
  response.Error = function::ConcatFuncErrors(response.Error, arguments_error);
  if (response.Error) return toproto6::CallFunctionResponse(call.ctx(), response);

  // The looked-up function, its definition and the decoded arguments are moved in, so the three
  // locals must not be used below this point. The initializers have to stay in the order in which
  // the struct declares its fields.
  const fwserver::CallFunctionRequest call_request{
      .Arguments = std::move(arguments),
      .Function = std::shared_ptr<const function::Function>(std::move(fn)),
      .FunctionDefinition = std::move(definition),
  };
  framework_server_.CallFunction(call.ctx(), &call_request, &response);
  return toproto6::CallFunctionResponse(call.ctx(), response);
}

zestor::Result<ovprotov6::ConfigureProviderResponse> Server::ConfigureProvider(
    const zestor::Context& ctx, const ovprotov6::ConfigureProviderRequest& request) {
  CallContext call(ctx, &context_cancels_, /*stoppable=*/true, framework_loggers_);
  provider::ConfigureResponse response;

  auto [schema, schema_diagnostics] = framework_server_.ProviderSchema(call.ctx());
  response.Diagnostics.Append(schema_diagnostics);
  // Only errors stop the call. Warnings from the schema stay in response.Diagnostics and go out
  // with the final answer, ahead of whatever the later stages add.
  if (response.Diagnostics.HasError()) {
    return ovprotov6::ConfigureProviderResponse{
        .Diagnostics = toproto6::Diagnostics(call.ctx(), response.Diagnostics)};
  }

  // The decoder gets a plain pointer to the schema, while the local `schema` keeps ownership until
  // the handler returns, after ConfigureProvider is done.
  auto [configure_request, request_diagnostics] =
      fromproto6::ConfigureProviderRequest(call.ctx(), request, schema.get());
  response.Diagnostics.Append(request_diagnostics);
  if (response.Diagnostics.HasError()) {
    return ovprotov6::ConfigureProviderResponse{
        .Diagnostics = toproto6::Diagnostics(call.ctx(), response.Diagnostics)};
  }

  framework_server_.ConfigureProvider(call.ctx(), &configure_request, &response);
  return ovprotov6::ConfigureProviderResponse{
      .Diagnostics = toproto6::Diagnostics(call.ctx(), response.Diagnostics)};
}

zestor::Result<ovprotov6::ValidateProviderConfigResponse> Server::ValidateProviderConfig(
    const zestor::Context& ctx, const ovprotov6::ValidateProviderConfigRequest& request) {
  // The protocol server never stops this call either.
  CallContext call(ctx, &context_cancels_, /*stoppable=*/false, framework_loggers_);
  fwserver::ValidateProviderConfigResponse response;

  auto [schema, schema_diagnostics] = framework_server_.ProviderSchema(call.ctx());
  response.Diagnostics.Append(schema_diagnostics);
  if (response.Diagnostics.HasError()) {
    return ovprotov6::ValidateProviderConfigResponse{
        .PreparedConfig = std::nullopt,
        .Diagnostics = toproto6::Diagnostics(call.ctx(), response.Diagnostics)};
  }

  // Decoding failures are reported as diagnostics and end the call before the provider's own
  // checks see the request. PreparedConfig stays absent then, as it does after a schema error.
  auto [validate_request, request_diagnostics] =
      fromproto6::ValidateProviderConfigRequest(call.ctx(), request, schema.get());
  response.Diagnostics.Append(request_diagnostics);
  if (response.Diagnostics.HasError()) {
    return ovprotov6::ValidateProviderConfigResponse{
        .PreparedConfig = std::nullopt,
        .Diagnostics = toproto6::Diagnostics(call.ctx(), response.Diagnostics)};
  }

  framework_server_.ValidateProviderConfig(call.ctx(), &validate_request, &response);

  ovprotov6::ValidateProviderConfigResponse out;
  out.Diagnostics = toproto6::Diagnostics(call.ctx(), response.Diagnostics);
  // The prepared configuration is encoded even when validation reported errors. Encoding can add
  // diagnostics of its own, so they are appended after the validation ones rather than replacing
  // them.
  auto [prepared, encode_diagnostics] = toproto6::Config(call.ctx(), response.PreparedConfig);
  out.PreparedConfig = std::move(prepared);
  // The converted list is a temporary that the loop keeps alive, so its entries can be moved out
  // one by one.
  for (std::optional<ovprotov6::Diagnostic>& diagnostic :
       toproto6::Diagnostics(call.ctx(), encode_diagnostics)) {
    out.Diagnostics.push_back(std::move(diagnostic));
  }
  return out;
}

zestor::Result<ovprotov6::StopProviderResponse> Server::StopProvider(
    const zestor::Context& /*ctx*/, const ovprotov6::StopProviderRequest& /*request*/) {
  // This handler creates no CallContext, so the stop is not itself among the calls it cancels. It
  // reaches the calls registered as stoppable; ValidateProviderConfig opts out with
  // stoppable=false.
  context_cancels_.CancelAll();
  return ovprotov6::StopProviderResponse{.Error = ""};
}

}  // namespace proto6server
