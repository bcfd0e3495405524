// The names of the files the save folder holds for each save slot and for the game as a whole.
#pragma once
#include <cstdint>
#include <string>

std::string MakeFlagFileName(uint32_t number);
std::string MakeOneMesFileName();
std::string MakeSaveDataFileName(uint32_t number);
std::string MakeThumbnailFileName(uint32_t number);
std::string MakeSelectionFileName(uint32_t number);
// The ledger of the save slots' files and the two commit records that take turns (see
// slot_records.h); `which` is 0 or 1.
std::string MakeSlotLedgerFileName();
std::string MakeSlotCommitFileName(int which);
