// RegexMatchesFunction: "regex", whether a regular expression (RE2 syntax) matches somewhere in a
// text. A pattern that does not compile is a function error with the engine's message and no
// argument position; the result is then left unset.
#pragma once

#include <memory>

#include "common/context.h"
#include "framework/function/function.h"

namespace provider {

class RegexMatchesFunction final : public function::Function {
 public:
  void Metadata(const zestor::Context& ctx, const function::MetadataRequest& request,
                function::MetadataResponse* response) const override;
  void Definition(const zestor::Context& ctx, const function::DefinitionRequest& request,
                  function::DefinitionResponse* response) const override;
  void Run(const zestor::Context& ctx, const function::RunRequest& request,
           function::RunResponse* response) const override;
};

std::unique_ptr<function::Function> NewRegexMatchesFunction();

}  // namespace provider
