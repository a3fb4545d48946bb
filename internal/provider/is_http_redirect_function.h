// IsHTTPRedirectFunction: "http_redirect", whether an integer is one of the redirect status codes
// 300 to 305, 307 and 308; other codes of the class and values beyond them give false.
#pragma once

#include <memory>

#include "common/context.h"
#include "framework/function/function.h"

namespace provider {

class IsHTTPRedirectFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context& ctx, const function::MetadataRequest& request,
                function::MetadataResponse* response) const override;
  void Definition(const zestor::Context& ctx, const function::DefinitionRequest& request,
                  function::DefinitionResponse* response) const override;
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

std::unique_ptr<function::Function> NewIsHTTPRedirectFunction();

}  // namespace provider
