// IsHTTPServerErrorFunction: "http_server_error", whether an integer is one of the server error
// status codes 500 to 508, 510 and 511; other codes of the class and values beyond them give false.
#pragma once

#include <memory>

#include "common/context.h"
#include "framework/function/function.h"

namespace provider {

class IsHTTPServerErrorFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context& ctx, const function::MetadataRequest& request,
                function::MetadataResponse* response) const override;
  void Definition(const zestor::Context& ctx, const function::DefinitionRequest& request,
                  function::DefinitionResponse* response) const override;
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

std::unique_ptr<function::Function> NewIsHTTPServerErrorFunction();

}  // namespace provider
