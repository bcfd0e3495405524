// A compiled script (.mes) as the document's main script on the generated game: loaded, then run
// by the interpreter through the registered libraries for a bounded number of steps and time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DocumentSession session;
  session.Play(std::vector<uint8_t>(data, data + size), "fuzz.mes");
  return 0;
}
