// A flag file (FLAG001): read whole into the document's store, read and written in ranges,
// merged into and written back, and loaded as a saved game (which opens the script the file
// names and rebuilds its call stack); its written form must load again to the same store.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/script_flags.h"
#include "support/saved_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CScriptFlags loaded;
  if (loaded.Deserialize(std::vector<uint8_t>(data, data + size))) {
    fuzz::CheckWrittenFormLoadsAgain(loaded, "flag file");
  }
  // Library 14: 0 sizes the stores (values, raw, words, bytes), 12 reads file n whole, 3-6 read
  // (count, start, n) of bytes, words, raw and values, 7-10 write them, 11 merges the shared
  // flags into file n, 2 writes file n, 1 loads file n as a saved game.
  fuzz::PlayWithSavedFile("FLAG001", data, size,
                          {R"(
    call 14 0 128 64 64 2048
    call 14 3 100 0 1
    call 14 4 30 2 1
    call 14 5 64 0 1
    call 14 6 50 0 1
    call 14 7 10 1000 1
    call 14 10 5 0 1
    call 14 11 1
    call 14 12 1
    ldval 3
    ldb 1001
    ldsys 29
    text "あ"
    call 14 2 2
    call 14 12 2
    end
)",
                           "call 14 1 1\nend\n"});
  return 0;
}
