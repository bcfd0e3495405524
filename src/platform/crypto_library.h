// OpenSSL's libcrypto, opened when the first digest is made rather than when the program starts:
// only an update check that downloads an updater needs it, and loading it in every run cost
// start-up time and memory. The digest code calls libcrypto through this table only.
#pragma once
#include <openssl/evp.h>

#include <string>

namespace platform {

struct CryptoFunctions {
  decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
  decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
  decltype(&::EVP_sha256) EVP_sha256 = nullptr;
  decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex = nullptr;
  decltype(&::EVP_DigestUpdate) EVP_DigestUpdate = nullptr;
  decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex = nullptr;
};

// The file name of libcrypto's major version whose headers the program was built with.
std::string CryptoLibraryName();

// The library of that version, opened at the first call from any thread (once for the process);
// null when it cannot be opened or lacks a function. The first failure is written to standard
// error: no download can then be verified, and the player should learn why.
const CryptoFunctions* LoadCrypto();

}  // namespace platform
