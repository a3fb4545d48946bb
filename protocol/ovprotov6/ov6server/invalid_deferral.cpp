#include "protocol/ovprotov6/ov6server/invalid_deferral.h"

#include <string>

#include "common/text.h"

namespace ov6server {

ovprotov6::Diagnostic InvalidDeferredResponseDiagnostic(ovprotov6::DeferredReason reason) {
  ovprotov6::Diagnostic diagnostic;
  diagnostic.Severity = ovprotov6::DiagnosticSeverity::kError;
  diagnostic.Summary = "Invalid Deferred Response";
  // The missing blank after "actions." is part of the text the host shows.
  diagnostic.Detail =
      "Provider returned a deferred response but the Orvane request did not indicate support for "
      "deferred actions.This is an issue with the provider and should be reported to the provider "
      "developers.\n\nDeferred reason - " +
      zestor::Quote(ovprotov6::String(reason));
  return diagnostic;
}

}  // namespace ov6server
