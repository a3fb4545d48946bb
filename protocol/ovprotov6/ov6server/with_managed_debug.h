// WithManagedDebug: the serve option of managed-debug mode, in which the
// plug-in serves without a host having started it and prints what a user
// needs to attach a host to it.
#pragma once

#include <memory>

#include "protocol/ovprotov6/ov6server/serve_opt.h"

namespace ov6server {

// Sets managedDebug. Fails with "cannot set both WithDebug and
// WithManagedDebug" when another option already set the configuration's
// reattach queue (debugCh).
std::shared_ptr<const ServeOpt> WithManagedDebug();

}  // namespace ov6server
