// A choice-snapshot file (sel001): loaded, written as another file and loaded back, then the
// snapshots restored as the player steps back, forward and retries a choice (each restore puts
// the snapshot's stores and table in place and rebuilds the script stack), and the choice target
// jumped to; its written form must load again to the same snapshots.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/choice_save.h"
#include "support/saved_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CChoiceSave loaded;
  if (loaded.Deserialize(std::vector<uint8_t>(data, data + size))) {
    fuzz::CheckWrittenFormLoadsAgain(loaded, "choice file");
  }
  // Library 1: 7 loads file n, 6 writes file n, 3 steps back, 4 forward, 5 retries the current
  // snapshot, 8 jumps to the choice target. Library 14 function 0 sizes the stores.
  fuzz::PlayWithSavedFile("sel001", data, size,
                          {R"(
    call 14 0 256 16 16 256
    call 1 7 1
    call 1 6 2
    call 1 7 2
    call 1 3
    end
)",
                           "call 1 4\nend\n", "call 1 5\nend\n", "call 1 8\nend\n"});
  return 0;
}
