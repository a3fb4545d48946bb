// ExpiredFunction: "expired", whether an RFC 3339 timestamp lies before the current system time;
// a text that is not such a timestamp gives false, never an error.
#pragma once

#include <memory>

#include "common/context.h"
#include "framework/function/function.h"

namespace provider {

class ExpiredFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context& ctx, const function::MetadataRequest& request,
                function::MetadataResponse* response) const override;
  void Definition(const zestor::Context& ctx, const function::DefinitionRequest& request,
                  function::DefinitionResponse* response) const override;
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

std::unique_ptr<function::Function> NewExpiredFunction();

}  // namespace provider
