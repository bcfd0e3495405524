#include "platform/sha256.h"

#include <openssl/evp.h>

#include <cctype>

namespace platform {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_) EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

void Sha256::Add(const void* data, size_t size) {
  if (context_) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), data, size);
}

std::string Sha256::FinishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // No digest matches an empty text, so a context that could not be made never passes a check.
  if (!context_ || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest, &length) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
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
  if (digestHex.size() != 64 || givenHex.size() != digestHex.size()) return false;
  for (size_t i = 0; i < givenHex.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(givenHex[i])) != digestHex[i]) return false;
  }
  return true;
}

}  // namespace platform
