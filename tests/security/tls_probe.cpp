/*
 * Opens a single TLS connection to a unix socket as a bare OpenSSL client, sends the start of an
 * HTTP/2 session and waits for a reply. A setup problem comes back as an error, while a refused
 * handshake, write or read gives a normal result with the reason in `failure`. The result fills in
 * order, first handshake_done, then version and certificate, then served, so a caller can tell how
 * far the connection got.
 */
#include "tests/security/tls_probe.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/error.h"

namespace zestor::security {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using CtxPtr = std::unique_ptr<SSL_CTX, Deleter<SSL_CTX, SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, Deleter<SSL, SSL_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;

// Owns one descriptor and closes it once; copying is disabled since two owners would close it
// twice. SSL_set_fd leaves the descriptor open when the SSL object is freed, so the closing is
// done here.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Empties the calling thread's error queue, oldest entry first, so a later call does not report
// the same errors again. The queue can be empty after a failure outside OpenSSL, such as a read
// timeout.
std::string OpenSslReason() {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? "no OpenSSL error" : text;
}

// The HTTP/2 client connection preface followed by an empty SETTINGS frame.
constexpr char kHttp2Preface[] =
    "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"
    "\x00\x00\x00\x04\x00\x00\x00\x00\x00";
// The frame holds NUL bytes, so strlen would stop at 24, and sizeof would count the literal's own
// terminator and give 34.
constexpr size_t kHttp2PrefaceSize = 24 + 9;

}  // namespace

zestor::Result<TlsProbeResult> ProbeTls(const std::string& path, const TlsProbeOptions& options) {
  // A plug-in that hangs up mid-handshake must fail the write, not end the
  // test process.
  ::signal(SIGPIPE, SIG_IGN);
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return zestor::Error::New(std::string("socket: ") + std::strerror(errno));
  // No probe may hang the test: every read and write gives up after 5 s.
  timeval timeout{5, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating NUL, which the copy below includes: with a 108-byte
  // sun_path, 107 bytes is the longest that fits.
  if (path.size() >= sizeof address.sun_path) return zestor::Error::New("socket path too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return zestor::Error::New(std::string("connect ") + path + std::string(": ") +
                              std::strerror(errno));
  }

  // Errors left in the queue by earlier code on this thread would otherwise turn up in this
  // probe's messages.
  ERR_clear_error();
  CtxPtr ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return zestor::Error::New(std::string("SSL_CTX_new: ") + OpenSslReason());
  // Security level 0, so that this client really offers the old versions a
  // test asks for; the plug-in alone decides whether to accept them.
  SSL_CTX_set_security_level(ctx.get(), 0);
  if ((options.min_version != 0 &&
       SSL_CTX_set_min_proto_version(ctx.get(), options.min_version) != 1) ||
      (options.max_version != 0 &&
       SSL_CTX_set_max_proto_version(ctx.get(), options.max_version) != 1)) {
    return zestor::Error::New(std::string("protocol versions: ") + OpenSslReason());
  }
  static const unsigned char kAlpn[] = {2, 'h', '2'};
  SSL_CTX_set_alpn_protos(ctx.get(), kAlpn, sizeof kAlpn);
  // The test inspects the plug-in's certificate itself.
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
  if (options.client) {
    BioPtr cert_bio(BIO_new_mem_buf(options.client->cert_pem.data(),
                                    static_cast<int>(options.client->cert_pem.size())));
    BioPtr key_bio(BIO_new_mem_buf(options.client->key_pem.data(),
                                   static_cast<int>(options.client->key_pem.size())));
    X509Ptr cert(cert_bio ? PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr) : nullptr);
    PKeyPtr key(key_bio ? PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr)
                        : nullptr);
    // The certificate goes in first, so that setting the key checks that the two belong together.
    // The context takes its own references, which lets both pointers be released at the end of
    // this block.
    if (!cert || !key || SSL_CTX_use_certificate(ctx.get(), cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx.get(), key.get()) != 1) {
      return zestor::Error::New(std::string("client certificate: ") + OpenSslReason());
    }
  }

  SslPtr ssl(SSL_new(ctx.get()));
  if (!ssl || SSL_set_fd(ssl.get(), fd.get()) != 1) {
    return zestor::Error::New(std::string("SSL_new: ") + OpenSslReason());
  }
  SSL_set_tlsext_host_name(ssl.get(), "localhost");

  TlsProbeResult result;
  if (SSL_connect(ssl.get()) != 1) {
    result.failure = std::string("handshake: ") + OpenSslReason();
    return result;
  }
  result.handshake_done = true;
  result.version = SSL_version(ssl.get());
  // The peer certificate is borrowed and must not be freed here, whereas i2d_X509 allocates the
  // DER buffer, which must be.
  if (X509* peer = SSL_get0_peer_certificate(ssl.get())) {
    unsigned char* der = nullptr;
    const int size = i2d_X509(peer, &der);
    if (size > 0) result.peer_cert_der.assign(reinterpret_cast<char*>(der), size);
    OPENSSL_free(der);
  }
  if (SSL_write(ssl.get(), kHttp2Preface, static_cast<int>(kHttp2PrefaceSize)) <= 0) {
    result.failure = std::string("write: ") + OpenSslReason();
    return result;
  }
  char buffer[256];
  // A single byte is enough to count as served. A close, an alert or the 5 s timeout gives n <= 0
  // and ends as a failure, with handshake_done still true.
  const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
  if (n <= 0) {
    result.failure = std::string("read: ") + OpenSslReason();
    return result;
  }
  result.served = true;
  return result;
}

}  // namespace zestor::security
