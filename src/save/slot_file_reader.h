// Reads the files of the save slots as the last commit left them. Each file is read once and
// compared with the ledger, so that a load never takes a file of another save; a file number the
// ledger does not list (saved before it was written) is taken as it is, as is a file the ledger
// does not list. Refusals are told through the script-error path.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/slot_records.h"

class CSlotFileReader {
 public:
  enum class Result {
    kRead,
    kMissing,  // no such file, and the ledger does not list one (not told)
    kRefused,  // told: not the file the ledger lists, or it cannot be read or checked
  };

  // Completes a commit that was cut off, then reads the ledger. False, told, when either cannot be
  // done; `enginePath` is the file the load was for.
  bool Open(const std::string& enginePath);
  // A file numbered `number`.
  Result Read(uint32_t number, const std::string& enginePath, std::vector<uint8_t>* bytes);

 private:
  SlotLedger ledger_;
};
