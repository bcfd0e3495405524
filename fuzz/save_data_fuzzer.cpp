// A save-data file (SaveData001.dat): loaded into the document's table, its records and groups
// read into values, written as another save and read back, then the script call stack it holds
// restored and its restore label jumped to, as loading a saved game does; its written form must
// load again to the same table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/save_data.h"
#include "support/saved_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSaveData loaded;
  if (loaded.Deserialize(std::vector<uint8_t>(data, data + size))) {
    fuzz::CheckWrittenFormLoadsAgain(loaded, "save data");
  }
  // Library 27: 1 loads file n, 3 copies a group's indices into values (group, start), 2 a
  // record's values (index, group, start), 0 writes the save-point table as file n, 9 restores
  // the script stack, 10 jumps to the restore label. Library 14 function 0 sizes the stores.
  fuzz::PlayWithSavedFile("SaveData001.dat", data, size,
                          {R"(
    call 14 0 256 16 16 256
    call 27 1 1
    call 27 3 65535 0
    call 27 3 3 100
    call 27 2 0 65535 200
    call 27 2 5 3 220
    call 27 0 2
    call 27 1 2
    end
)",
                           "call 27 9\ncall 27 10\nend\n"});
  return 0;
}
