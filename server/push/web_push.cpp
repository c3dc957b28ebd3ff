/*
 * Encrypts push messages and builds the signed VAPID header with OpenSSL. encryptMessage agrees on
 * a secret between a sender key and the subscription's key, stretches it through hkdf into a
 * cipher key and nonce, and puts what the receiver needs in front of the ciphertext.
 * vapidAuthorization signs its claims through signEs256, whose DER result joseSignature reshapes.
 * Failed steps throw CryptoError through check, and the Owned handles free their objects on the
 * way out.
 */
#include "push/web_push.hpp"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <vector>

#include "core/json.hpp"
#include "core/secrets.hpp"

namespace qv::push {

namespace {

// Announced in the message header; nothing here splits a message into several records.
constexpr uint32_t kRecordSize = 4096;
constexpr const char* kCurve = "prime256v1";

template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;
using PkeyCtx = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

// Callers chain their steps with &&, so a null handle or failed step keeps the later calls from
// running.
void check(bool ok, const char* what) {
  if (!ok) throw CryptoError(what);
}

const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  unsigned char md[32];
  unsigned int len = 0;
  check(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes(data), data.size(), md, &len),
        "HMAC failed");
  return std::string(reinterpret_cast<char*>(md), len);
}

// HKDF (RFC 5869) with SHA-256, for outputs of at most one block.
std::string hkdf(std::string_view salt, std::string_view ikm, std::string_view info, size_t length) {
  // Extract, then expand. The byte 1 is the counter of the first and only block, so a `length`
  // above 32 would still yield just 32 bytes; the callers ask for 32, 16 and 12.
  const std::string prk = hmacSha256(salt, ikm);
  return hmacSha256(prk, std::string(info) + '\x01').substr(0, length);
}

// `mine` must hold a private key, while `theirs` needs only the public point. The first derive
// call asks for the size, the second fills the buffer.
std::string ecdh(const EcKey& mine, const EcKey& theirs) {
  PkeyCtx ctx(EVP_PKEY_CTX_new(mine.get(), nullptr));
  size_t len = 0;
  check(ctx && EVP_PKEY_derive_init(ctx.get()) == 1 && EVP_PKEY_derive_set_peer(ctx.get(), theirs.get()) == 1 &&
            EVP_PKEY_derive(ctx.get(), nullptr, &len) == 1,
        "key agreement failed");
  std::string secret(len, '\0');
  check(EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &len) == 1, "key agreement failed");
  secret.resize(len);
  return secret;
}

// Returns the ciphertext followed by its 16-byte tag, so 12 bytes in give 28 out. OpenSSL gets
// bare pointers for key and nonce and reads 16 and 12 bytes, which the caller must supply.
std::string aes128gcm(std::string_view key, std::string_view nonce, std::string_view plain) {
  Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> ctx(EVP_CIPHER_CTX_new());
  std::string out(plain.size() + 16, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int len = 0, tail = 0;
  check(ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, bytes(key), bytes(nonce)) == 1 &&
            EVP_EncryptUpdate(ctx.get(), o, &len, bytes(plain), static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), o + len, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, o + len + tail) == 1,
        "encryption failed");
  return out;
}

std::string bigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// ECDSA's DER signature as JWS wants it: r and s, 32 bytes each.
std::string joseSignature(std::string_view der) {
  // d2i_ECDSA_SIG moves the pointer it is given, hence a separate variable.
  const unsigned char* p = bytes(der);
  Owned<ECDSA_SIG, ECDSA_SIG_free> sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size())));
  check(sig != nullptr, "bad signature");
  std::string out(64, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // DER drops leading zeros, so r may take only 31 bytes. Padding restores the fixed width;
  // without it s would not start at byte 32.
  check(BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), o, 32) == 32 &&
            BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), o + 32, 32) == 32,
        "bad signature");
  return out;
}

std::string signEs256(const EcKey& key, std::string_view data) {
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
  size_t len = 0;
  check(ctx && EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
            EVP_DigestSign(ctx.get(), nullptr, &len, bytes(data), data.size()) == 1,
        "signing failed");
  std::string der(len, '\0');
  check(EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(der.data()), &len, bytes(data), data.size()) == 1,
        "signing failed");
  // The first call gave an upper bound; the actual DER length varies with r and s.
  der.resize(len);
  return joseSignature(der);
}

}  // namespace

EcKey EcKey::generate() {
  EcKey k;
  k.key_.reset(EVP_EC_gen(kCurve), EVP_PKEY_free);
  check(k.key_ != nullptr, "key generation failed");
  return k;
}

// The public part is 0x04 followed by two 32-byte coordinates, 65 bytes in all. An empty `priv`
// makes a public-only key, which can serve as the other side of an agreement but cannot sign.
EcKey EcKey::fromRaw(std::string_view pub, std::string_view priv) {
  check(pub.size() == 65 && pub[0] == 0x04 && (priv.empty() || priv.size() == 32), "not a P-256 key");
  Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> build(OSSL_PARAM_BLD_new());
  // The builder keeps a pointer to this number until OSSL_PARAM_BLD_to_param runs, so it must live
  // past that call. Its deleter wipes the value.
  Owned<BIGNUM, BN_clear_free> scalar(priv.empty() ? nullptr : BN_bin2bn(bytes(priv), 32, nullptr));
  check(build && OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, kCurve, 0) == 1 &&
            OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size()) == 1 &&
            (priv.empty() || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()) == 1),
        "not a P-256 key");
  Owned<OSSL_PARAM, OSSL_PARAM_free> params(OSSL_PARAM_BLD_to_param(build.get()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* made = nullptr;
  check(
      params && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1 &&
          EVP_PKEY_fromdata(ctx.get(), &made, priv.empty() ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEYPAIR, params.get()) == 1,
      "not a P-256 key");
  EcKey k;
  // Owned before the check below, so a throw still frees it.
  k.key_.reset(made, EVP_PKEY_free);
  // A point off the curve would leak the private key through the agreement.
  PkeyCtx test(EVP_PKEY_CTX_new(made, nullptr));
  check(test && EVP_PKEY_public_check(test.get()) == 1, "not a P-256 key");
  return k;
}

EcKey EcKey::fromPem(const std::string& pem) {
  Owned<BIO, BIO_free_all> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EcKey k;
  k.key_.reset(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
  // A key on a larger curve such as P-384, whose point takes 97 bytes, does not fit publicRaw's
  // buffer and throws there.
  check(k.key_ && EVP_PKEY_is_a(k.get(), "EC") && k.publicRaw().size() == 65, "not a P-256 key");
  return k;
}

std::string EcKey::privatePem() const {
  Owned<BIO, BIO_free_all> out(BIO_new(BIO_s_mem()));
  check(out && PEM_write_bio_PrivateKey(out.get(), get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "key export failed");
  char* data = nullptr;
  long len = BIO_get_mem_data(out.get(), &data);
  // `data` points into the BIO's own buffer, so it is copied before `out` is freed.
  return std::string(data, static_cast<size_t>(len));
}

std::string EcKey::publicRaw() const {
  unsigned char buf[65];
  size_t len = 0;
  check(EVP_PKEY_get_octet_string_param(get(), OSSL_PKEY_PARAM_PUB_KEY, buf, sizeof buf, &len) == 1,
        "key export failed");
  return std::string(reinterpret_cast<char*>(buf), len);
}

std::string encryptMessage(std::string_view plaintext, const Recipient& to, const EcKey& sender,
                           std::string_view salt) {
  check(plaintext.size() <= kMaxPlaintext, "message too long");
  check(to.authSecret.size() == 16 && salt.size() == 16, "bad key material");
  // fromRaw also checks that the point lies on the curve, so this must come before the agreement.
  const EcKey receiver = EcKey::fromRaw(to.publicRaw);
  const std::string senderPublic = sender.publicRaw();
  // The receiver's key comes before the sender's; the receiver must build the same bytes to reach
  // the same key. The length 13 takes the label without its terminator, and the zero byte is then
  // added explicitly.
  const std::string keyInfo = std::string("WebPush: info", 13) + '\0' + to.publicRaw + senderPublic;
  const std::string ikm = hkdf(to.authSecret, ecdh(sender, receiver), keyInfo, 32);
  const std::string cek = hkdf(salt, ikm, std::string("Content-Encoding: aes128gcm") + '\0', 16);
  const std::string nonce = hkdf(salt, ikm, std::string("Content-Encoding: nonce") + '\0', 12);
  // One record, so it is also the last: its padding delimiter is 2.
  const std::string record = aes128gcm(cek, nonce, std::string(plaintext) + '\x02');
  // The header is 16 bytes of salt, 4 of record size, 1 of key length and 65 of key, 86 in all.
  // The record adds the delimiter and tag, so 100 bytes of text become 86 + 117 = 203.
  return std::string(salt) + bigEndian32(kRecordSize) + static_cast<char>(senderPublic.size()) + senderPublic + record;
}

std::string encryptMessage(std::string_view plaintext, const Recipient& to) {
  // A new key pair and salt for each message keep the derived key and nonce from repeating.
  return encryptMessage(plaintext, to, EcKey::generate(), randomBytes(16));
}

std::string vapidAuthorization(const EcKey& key, const std::string& audience, const std::string& subject,
                               int64_t expiresAtSeconds) {
  const std::string header = base64url(R"({"typ":"JWT","alg":"ES256"})");
  const std::string claims = base64url(json{{"aud", audience}, {"exp", expiresAtSeconds}, {"sub", subject}}.dump());
  // The signature covers this exact encoded text, so the same string must go into the token
  // unchanged.
  const std::string signingInput = header + "." + claims;
  return "vapid t=" + signingInput + "." + base64url(signEs256(key, signingInput)) +
         ", k=" + base64url(key.publicRaw());
}

}  // namespace qv::push
