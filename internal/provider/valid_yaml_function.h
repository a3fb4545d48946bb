// ValidYAMLFunction: "valid_yaml", whether the first YAML document of a text is empty, null or a
// mapping with scalar, unrepeated keys; an invalid text gives false, never an error.
#pragma once

#include <memory>

#include "common/context.h"
#include "framework/function/function.h"

namespace provider {

class ValidYAMLFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context& ctx, const function::MetadataRequest& request,
                function::MetadataResponse* response) const override;
  void Definition(const zestor::Context& ctx, const function::DefinitionRequest& request,
                  function::DefinitionResponse* response) const override;
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

std::unique_ptr<function::Function> NewValidYAMLFunction();

}  // namespace provider
