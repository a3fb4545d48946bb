// IsHTTPSuccessFunction: "http_success", whether an integer is one of the success status codes
// 200 to 208 and 226; other codes of the class and values beyond them give false.
#pragma once

#include <memory>

#include "common/context.h"
#include "framework/function/function.h"

namespace provider {

class IsHTTPSuccessFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context& ctx, const function::MetadataRequest& request,
                function::MetadataResponse* response) const override;
  void Definition(const zestor::Context& ctx, const function::DefinitionRequest& request,
                  function::DefinitionResponse* response) const override;
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

std::unique_ptr<function::Function> NewIsHTTPSuccessFunction();

}  // namespace provider
