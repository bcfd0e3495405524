/*
 * Fills one process-wide table of libcrypto functions: LoadCrypto has BindAll open the library and
 * look up each entry, and hands the table out only when all were bound.
 */
#include "platform/crypto_library.h"

#include <openssl/opensslv.h>

#include <cstdio>

#include "platform/shared_library.h"

namespace platform {
namespace {

// Needs locals called binder and functions; the field's name doubles as the symbol's.
#define VORLENT_BIND(name) binder.Bind(#name, &functions.name)

// Stops at the first failure, which can leave the table partly filled.
bool BindAll(CryptoFunctions& functions, std::string* error) {
  SharedLibraryBinder binder(error);
  return binder.Open(CryptoLibraryName()) && VORLENT_BIND(EVP_MD_CTX_new) && VORLENT_BIND(EVP_MD_CTX_free) &&
         VORLENT_BIND(EVP_sha256) && VORLENT_BIND(EVP_DigestInit_ex) && VORLENT_BIND(EVP_DigestUpdate) &&
         VORLENT_BIND(EVP_DigestFinal_ex);
}

#undef VORLENT_BIND

}  // namespace

// A shared-library version of 3 gives "libcrypto.so.3".
std::string CryptoLibraryName() { return "libcrypto.so." + std::to_string(OPENSSL_SHLIB_VERSION); }

const CryptoFunctions* LoadCrypto() {
  // A null result is kept as well: later calls neither try again nor repeat the message.
  static const CryptoFunctions* const loaded = []() -> const CryptoFunctions* {
    static CryptoFunctions functions;
    std::string error;
    if (BindAll(functions, &error)) return &functions;
    std::fprintf(stderr, "vorlent: no digest can be made: %s\n", error.c_str());
    return nullptr;
  }();
  return loaded;
}

}  // namespace platform
