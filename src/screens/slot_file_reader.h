// Reads the files of one file number as the last commit left them. Each file is read once and
// compared with the slot record of its number, so that a load never takes a file of another save;
// a slot saved before records were written is taken as it is, as is a file the record does not
// list. Refusals are told through the script-error path.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/slot_records.h"

class CSlotFileReader {
 public:
  enum class Result {
    kRead,
    kMissing,  // no such file, and the record does not list one (not told)
    kRefused,  // told: not the file the record lists, or it cannot be read or checked
  };

  // Completes a commit that was cut off, then reads the slot record of the number. False, told,
  // when either cannot be done.
  bool Open(uint32_t number);
  Result Read(const std::string& enginePath, std::vector<uint8_t>* bytes);

 private:
  bool recorded_ = false;
  std::vector<SlotFileSum> sums_;
};
