// The read-already record (onemes.dat): loaded into record buffers of two sizes (a file longer or
// shorter than the buffer), its bits tested and set inside and beyond the buffer, and written back.
#include <cstddef>
#include <cstdint>

#include "support/saved_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Library 24: 0 sizes the record (messages), 2 loads it, 5 tests message n, 4 marks it,
  // 3 writes the record.
  fuzz::PlayWithSavedFile("onemes.dat", data, size, {R"(
    call 24 0 4096
    call 24 2
    call 24 5 0
    call 24 5 4095
    call 24 5 4096
    call 24 4 17
    call 24 3
    call 24 0 9
    call 24 2
    call 24 5 8
    call 24 5 15
    end
)"});
  return 0;
}
