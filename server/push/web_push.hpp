#pragma once
// Web Push as the sending side sees it, with OpenSSL: the message body
// encrypted for one subscription (aes128gcm, RFC 8291) and the service's
// signed identification to the push service (VAPID, RFC 8292).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace qv::push {

struct CryptoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A P-256 key: the service's own pair, or a subscription's public half.
class EcKey {
 public:
  static EcKey generate();
  // `pub` is the uncompressed point (65 bytes); `priv` the 32-byte scalar, empty for a public key only.
  static EcKey fromRaw(std::string_view pub, std::string_view priv = {});
  static EcKey fromPem(const std::string& pem);  // a private key
  std::string privatePem() const;
  std::string publicRaw() const;
  EVP_PKEY* get() const { return key_.get(); }

 private:
  std::shared_ptr<EVP_PKEY> key_;
};

// What a subscription gives to encrypt for it: its p256dh key and auth secret, decoded.
struct Recipient {
  std::string publicRaw;   // 65 bytes
  std::string authSecret;  // 16 bytes
};

// The whole plaintext as the single record of an aes128gcm body. `sender`
// (a one-time key) and `salt` (16 bytes) are fresh for every message.
std::string encryptMessage(std::string_view plaintext, const Recipient& to, const EcKey& sender, std::string_view salt);
std::string encryptMessage(std::string_view plaintext, const Recipient& to);

// The largest plaintext that fits the one 4,096-byte record.
inline constexpr size_t kMaxPlaintext = 4096 - 16 - 1;

// The Authorization header value "vapid t={JWT}, k={public key}" for the
// push service at `audience` (its scheme, host and port), signed with ES256.
std::string vapidAuthorization(const EcKey& key, const std::string& audience, const std::string& subject,
                               int64_t expiresAtSeconds);

}  // namespace qv::push
