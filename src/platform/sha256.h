// SHA-256 digests, written as 64 lower-case hex digits.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(const void* data, size_t size);
  // The digest of everything added; the object is used up.
  std::string FinishHex();

 private:
  void* context_ = nullptr;
};

std::string Sha256Hex(std::string_view bytes);
// Whether a hex digest given by people or files (either case, blanks around it) names `digestHex`.
bool SameDigest(std::string_view givenHex, std::string_view digestHex);

}  // namespace platform
