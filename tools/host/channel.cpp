/*
 * Turns a parsed handshake into a gRPC channel over a Unix domain socket. The two-argument Connect
 * forwards to the three-argument one, which checks the network and protocol, picks credentials
 * from the certificate field and creates the channel. ConnectAndWait builds on that and is the one
 * function here that waits for the plug-in to be reachable.
 */
#include "tools/host/channel.h"

#include "common/error.h"

namespace zestor::host {

zestor::Result<std::shared_ptr<grpc::Channel>> Connect(
    const Handshake& handshake, const std::optional<ClientCertificate>& client) {
  return Connect(handshake, client, grpc::ChannelArguments());
}

zestor::Result<std::shared_ptr<grpc::Channel>> Connect(
    const Handshake& handshake, const std::optional<ClientCertificate>& client,
    grpc::ChannelArguments args) {
  // ParseHandshake requires this field to be non-empty but accepts any text in it, so unsupported
  // networks are turned away here.
  if (handshake.network != "unix") {
    return zestor::Error::New("unsupported network " + handshake.network);
  }
  if (handshake.protocol != "grpc") {
    return zestor::Error::New("unsupported plug-in protocol " + handshake.protocol);
  }
  // 268435456 is 256 * 1024 * 1024 bytes, or 256 MiB. Without this, gRPC's default receive limit
  // of 4 MiB would fail larger replies.
  args.SetMaxReceiveMessageSize(kMaxMessageSize);
  args.SetMaxSendMessageSize(kMaxMessageSize);
  std::shared_ptr<grpc::ChannelCredentials> credentials;
  if (handshake.server_cert_base64.empty()) {
    credentials = grpc::InsecureChannelCredentials();
  } else {
    // A certificate that cannot be decoded ends the call with its error; it does not fall back to
    // the plain-text branch.
    ZESTOR_ASSIGN_OR_RETURN(std::string server_pem,
                            CertificatePemFromBase64Der(handshake.server_cert_base64));
    grpc::SslCredentialsOptions ssl;
    ssl.pem_root_certs = server_pem;
    if (client) {
      ssl.pem_cert_chain = client->cert_pem;
      ssl.pem_private_key = client->key_pem;
    }
    credentials = grpc::SslCredentials(ssl);
    // The plug-in's certificate names "localhost".
    args.SetSslTargetNameOverride("localhost");
  }
  return grpc::CreateCustomChannel("unix:" + handshake.address, credentials, args);
}

zestor::Result<std::shared_ptr<grpc::Channel>> ConnectAndWait(
    const Handshake& handshake, const std::optional<ClientCertificate>& client,
    std::chrono::milliseconds timeout) {
  ZESTOR_ASSIGN_OR_RETURN(std::shared_ptr<grpc::Channel> channel, Connect(handshake, client));
  // Channels connect lazily; WaitForConnected starts the attempt and takes an absolute deadline,
  // hence now plus the timeout.
  if (!channel->WaitForConnected(std::chrono::system_clock::now() + timeout)) {
    return zestor::Error::New("plug-in connection not ready at " + handshake.address);
  }
  return channel;
}

}  // namespace zestor::host
