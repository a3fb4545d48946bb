// The diagnostic added when the provider defers a response that the host's
// request did not allow to be deferred.
#pragma once

#include "protocol/ovprotov6/deferred.h"
#include "protocol/ovprotov6/diagnostic.h"

namespace ov6server {

ovprotov6::Diagnostic InvalidDeferredResponseDiagnostic(ovprotov6::DeferredReason reason);

}  // namespace ov6server
