/*
 * Computes SHA-256 through a crypto library reached at run time by LoadCrypto. The constructor
 * prepares a context, Add feeds it, and FinishHex closes it and spells the result in hex. A null
 * context_ marks a digest that failed to start, so the later steps test it before they touch the
 * library.
 */
#include "platform/sha256.h"

#include <cctype>

#include "platform/crypto_library.h"

namespace platform {
namespace {

EVP_MD_CTX* Context(void* context) { return static_cast<EVP_MD_CTX*>(context); }

}  // namespace

// A digest that cannot get its library or context has none: Add does nothing and FinishHex gives
// the empty text, which no digest ever matches.
Sha256::Sha256() {
  const CryptoFunctions* crypto = LoadCrypto();
  if (!crypto) return;
  context_ = crypto->EVP_MD_CTX_new();
  if (context_ && crypto->EVP_DigestInit_ex(Context(context_), crypto->EVP_sha256(), nullptr) != 1) {
    // Freed here because the destructor skips a null context_.
    crypto->EVP_MD_CTX_free(Context(context_));
    context_ = nullptr;
  }
}

Sha256::~Sha256() {
  if (context_) LoadCrypto()->EVP_MD_CTX_free(Context(context_));
}

void Sha256::Add(const void* data, size_t size) {
  if (context_) LoadCrypto()->EVP_DigestUpdate(Context(context_), data, size);
}

std::string Sha256::FinishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context_ || LoadCrypto()->EVP_DigestFinal_ex(Context(context_), digest, &length) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: byte 0x3a becomes "3a".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 sum;
  sum.Add(bytes.data(), bytes.size());
  return sum.FinishHex();
}

bool SameDigest(std::string_view givenHex, std::string_view digestHex) {
  while (!givenHex.empty() && std::isspace(static_cast<unsigned char>(givenHex.front()))) givenHex.remove_prefix(1);
  while (!givenHex.empty() && std::isspace(static_cast<unsigned char>(givenHex.back()))) givenHex.remove_suffix(1);
  // The empty text of a failed digest stops here, so two empty texts do not match.
  if (digestHex.size() != 64 || givenHex.size() != digestHex.size()) return false;
  for (size_t i = 0; i < givenHex.size(); ++i) {
    // Only the given side is lowered, so digestHex must already be in lower case.
    if (std::tolower(static_cast<unsigned char>(givenHex[i])) != digestHex[i]) return false;
  }
  return true;
}

}  // namespace platform
