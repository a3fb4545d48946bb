#include "protocol/ovprotov6/ov6server/with_managed_debug.h"

namespace ov6server {

std::shared_ptr<const ServeOpt> WithManagedDebug() {
  return MakeServeOpt([](ServeConfig& config) -> zestor::Error {
    // An option that hands in its own reattach queue has already chosen a
    // debug serve of its own.
    if (config.debugCh) {
      return zestor::Error::New("cannot set both WithDebug and WithManagedDebug");
    }
    config.managedDebug = true;
    return {};
  });
}

}  // namespace ov6server
