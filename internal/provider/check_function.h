// CheckFunction: the base of the provider's check functions. It answers
// Metadata and Definition from the name and definition a function hands it,
// so that each function's own file holds only those and its Run.
#pragma once

#include <string_view>

#include "common/context.h"
#include "framework/function/definition.h"
#include "framework/function/function.h"

namespace provider {

class CheckFunction : public function::Function {
 public:
  void Metadata(const zestor::Context& ctx, const function::MetadataRequest& request,
                function::MetadataResponse* response) const final;
  void Definition(const zestor::Context& ctx, const function::DefinitionRequest& request,
                  function::DefinitionResponse* response) const final;

 protected:
  // `name` must outlive the object (a string literal). The definition is made
  // by `make_definition` each time it is asked for, so that making a function
  // object, which the framework does for every call, builds nothing.
  CheckFunction(std::string_view name, function::Definition (*make_definition)())
      : name_(name), make_definition_(make_definition) {}

 private:
  std::string_view name_;
  function::Definition (*make_definition_)();
};

}  // namespace provider
