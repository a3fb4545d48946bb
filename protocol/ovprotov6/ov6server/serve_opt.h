// ServeOpt: one serve option, applied to a ServeConfig before serving and
// again when the protocol server is built.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/error.h"
#include "protocol/ovprotov6/ov6server/serve_config.h"

namespace ov6server {

class ServeOpt {
 public:
  virtual ~ServeOpt() = default;
  // Changes `config`, or returns why the option cannot apply.
  virtual zestor::Error ApplyServeOpt(ServeConfig& config) const = 0;
};

using ServeOpts = std::vector<std::shared_ptr<const ServeOpt>>;

// A plain function of the ApplyServeOpt shape, as a ServeOpt.
class ServeOptFunc final : public ServeOpt {
 public:
  using Fn = std::function<zestor::Error(ServeConfig&)>;
  explicit ServeOptFunc(Fn fn) : fn_(std::move(fn)) {}
  zestor::Error ApplyServeOpt(ServeConfig& config) const override {
    return fn_ ? fn_(config) : zestor::Error();
  }

 private:
  Fn fn_;
};

inline std::shared_ptr<const ServeOpt> MakeServeOpt(ServeOptFunc::Fn fn) {
  return std::make_shared<ServeOptFunc>(std::move(fn));
}

// Applies each option in order; the first error is returned unchanged.
inline zestor::Error ApplyServeOpts(const ServeOpts& options, ServeConfig& config) {
  for (const std::shared_ptr<const ServeOpt>& option : options) {
    if (!option) continue;
    zestor::Error error = option->ApplyServeOpt(config);
    if (error) return error;
  }
  return {};
}

}  // namespace ov6server
