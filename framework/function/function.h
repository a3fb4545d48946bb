// Function: the contract of a provider-defined function. The framework asks
// it for its name (Metadata), its signature (Definition) and calls it (Run).
// Function objects are made by factories, one fresh object per lookup, and
// are used by one request at a time; they hold no mutable state.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/function/definition.h"
#include "framework/function/run_request.h"
#include "framework/function/run_response.h"

namespace function {

struct MetadataRequest {};

struct MetadataResponse {
  // The function's name as the host calls it.
  std::string Name{};
};

struct DefinitionRequest {};

struct DefinitionResponse {
  function::Definition Definition{};
  diag::Diagnostics Diagnostics{};
};

class Function {
 public:
  virtual ~Function() = default;

  virtual void Metadata(const zestor::Context& ctx, const MetadataRequest& request,
                        MetadataResponse* response) const = 0;
  virtual void Definition(const zestor::Context& ctx, const DefinitionRequest& request,
                          DefinitionResponse* response) const = 0;
  // Reads the arguments, computes, stores the result with Set on
  // response->Result and reports failure in response->Error.
  virtual void Run(const zestor::Context& ctx, const RunRequest& request,
                   RunResponse* response) const = 0;

  // The class name as %T prints it in messages. The default is the
  // demangled C++ class name ("provider::BetweenFunction").
  virtual std::string TypeName() const;
};

// Makes a fresh function object.
using FunctionFactory = std::function<std::unique_ptr<Function>()>;

}  // namespace function
