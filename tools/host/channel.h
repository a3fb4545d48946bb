// Connect: the gRPC channel a host opens to a plug-in from its handshake:
// plain text when the handshake carries no certificate, else TLS that trusts
// exactly the plug-in's certificate and presents the host's own.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <optional>

#include "common/result.h"
#include "tools/host/client_certificate.h"
#include "tools/host/handshake.h"

namespace zestor::host {

// The message size limit in both directions, matching the plug-in's.
inline constexpr int kMaxMessageSize = 268435456;

// A channel to the handshake's address (not yet connected). `client` is the
// certificate to present under TLS; without it a TLS handshake carries no
// client certificate.
zestor::Result<std::shared_ptr<grpc::Channel>> Connect(
    const Handshake& handshake, const std::optional<ClientCertificate>& client);
// The same with further channel arguments of the caller's (the message size
// limits and the TLS target name are set on top of them).
zestor::Result<std::shared_ptr<grpc::Channel>> Connect(
    const Handshake& handshake, const std::optional<ClientCertificate>& client,
    grpc::ChannelArguments args);

// Connect, then wait up to `timeout` for the connection to be ready.
zestor::Result<std::shared_ptr<grpc::Channel>> ConnectAndWait(
    const Handshake& handshake, const std::optional<ClientCertificate>& client,
    std::chrono::milliseconds timeout);

}  // namespace zestor::host
