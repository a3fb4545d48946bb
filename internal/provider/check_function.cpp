/*
 * Answers the framework's two descriptive queries from what the constructor was given, ignoring
 * context and request, so a derived class has only Run left to implement.
 */
#include "internal/provider/check_function.h"

#include <string>

namespace provider {

void CheckFunction::Metadata(const zestor::Context& /*ctx*/,
                             const function::MetadataRequest& /*request*/,
                             function::MetadataResponse* response) const {
  // Copies the viewed characters into a string of its own.
  response->Name = std::string(name_);
}

void CheckFunction::Definition(const zestor::Context& /*ctx*/,
                               const function::DefinitionRequest& /*request*/,
                               function::DefinitionResponse* response) const {
  response->Definition = make_definition_();
}

}  // namespace provider
