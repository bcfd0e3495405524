// The save folder's bookkeeping (the ledger, both commit records, flag file 0) with one of its
// files damaged: cut short, bytes changed, gone, or a folder in its place. A folder with four saves
// (an ordinary one, a quick save and two auto saves, and between the last two a file the script
// writes on its own, so that the newest commit is the only one that names flag file 0) is made
// once; every input starts from it, damages one file as the input says, and starts the program's
// save code afresh. The check: every save whose own files are whole (all four: only the
// bookkeeping is damaged) loads; the next save into a slot, the quick save and two auto saves
// land; and after them every earlier save still loads where the rotations moved it.
// The same input may instead damage one file of the older auto save (slot 111), which the newest
// commit's rotation made where there was none (a finding: one of them gone dropped that whole
// commit, and with it flag file 0 and the newest save). Then that save alone may be lost (of its
// thumbnail, only the picture): every other save loads, nothing is set aside as damaged, and the
// saves after it land. The ledger file may then also be the one from before the newest save, as a
// crash right after that save's renames leaves it (it is written last and not synced): the
// commit record and the files on disk still show the save was made.
//
// Input: byte 0 picks the file, byte 1 the damage (keep, cut, gone, folder; its top bit puts back
// the ledger file from before the newest save, with a file of slot 111), bytes 2-3 the length it
// is cut to; the rest are changes, three bytes each: a position (two bytes) and what is XORed into
// the byte there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame/interrupted_writes.h"
#include "frame/save_file_names.h"
#include "frame/settings.h"
#include "frame/slot_commit.h"
#include "save/save_slots.h"
#include "save/system_file_repair.h"
#include "screens/system/document_slots.h"
#include "script/document.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"
#include "support/fuzz_game.h"
#include "support/fuzz_host.h"

namespace {

// The bookkeeping first, then slot 111's files.
constexpr const char* kFiles[] = {"SlotSums.dat", "SlotCommitA.dat", "SlotCommitB.dat", "FLAG000",
                                  "FLAG112",      "SaveData112.dat", "thm112"};
constexpr size_t kBookkeepingCount = 4;
constexpr const char* kThumbnail = "thm112";
constexpr const char* kLedger = "SlotSums.dat";
constexpr uint8_t kLedgerBeforeNewest = 0x80;
constexpr uint32_t kOwnFilesSlot = 111;
constexpr uint32_t kOwnFilesMovedSlot = 113;
constexpr uint32_t kSavedSlots[] = {0, 100, 110, 111};
// Where they are after the quick save and two auto saves.
constexpr uint32_t kMovedSlots[] = {0, 101, 112, 113};
constexpr uint32_t kScriptFile = 131;
enum Damage : uint8_t { kChanged, kCut, kGone, kFolder, kDamageCount };

void SizeStores(CScriptFlags& flags) {
  flags.byteFlags.resize(1100);
  flags.raw.resize(6000);
  flags.values.resize(80);
}

// Whether the slot loads: a load that took its files restarts the script stack.
bool Loads(CSaveSlots& slots, uint32_t slot) {
  try {
    slots.LoadSlot(slot);
  } catch (const tagDOCUMENT_CODE&) {
    return true;
  }
  return false;
}

std::vector<uint8_t> Bytes(const std::string& hostPath) {
  const std::string bytes = ReadHostFile(hostPath);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The ledger file as it was before the newest save.
std::vector<uint8_t> g_ledgerBeforeNewest;

// The save folder's files after the four saves, made once.
const std::map<std::string, std::vector<uint8_t>>& SavedFolder() {
  static const std::map<std::string, std::vector<uint8_t>> files = [] {
    fuzz::DocumentSession session;
    SizeStores(session.Document().GetFlags());
    const auto slots = MakeDocumentSaveSlots(&session.Document(), &UserSettings());
    if (!slots || !slots->SaveSlot(0, nullptr) || !slots->AutoSave() || !slots->QuickSave(true) ||
        WriteSlotFile(kScriptFile, MakeFlagFileName(kScriptFile), session.Document().GetFlags().Serialize()) != 1) {
      __builtin_trap();
    }
    g_ledgerBeforeNewest = Bytes(fuzz::Host::Get().SaveFile(kLedger));
    if (g_ledgerBeforeNewest.empty() || !slots->AutoSave()) __builtin_trap();
    std::map<std::string, std::vector<uint8_t>> saved;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::Host::Get().SaveFile(""))) {
      if (!entry.is_regular_file()) continue;
      saved[entry.path().filename()] = Bytes(entry.path());
    }
    return saved;
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  fuzz::MakeGameFiles();
  const auto& saved = SavedFolder();
  fuzz::DocumentSession session;
  SetSaveFolderRepair(RepairSystemFile);
  for (const auto& [name, bytes] : saved) fuzz::Host::WriteBytes(fuzz::Host::Get().SaveFile(name), bytes.data(), bytes.size());

  const size_t picked = data[0] % std::size(kFiles);
  const std::string name = kFiles[picked];
  const std::string target = fuzz::Host::Get().SaveFile(name);
  std::vector<uint8_t> bytes = saved.at(name);
  const uint8_t damage = data[1] % kDamageCount;
  switch (damage) {
    case kCut:
      bytes.resize(std::min<size_t>(bytes.size(), data[2] | (data[3] << 8)));
      [[fallthrough]];
    case kChanged:
      for (size_t at = 4; at + 3 <= size && !bytes.empty(); at += 3) {
        bytes[(data[at] | (data[at + 1] << 8)) % bytes.size()] ^= data[at + 2];
      }
      fuzz::Host::WriteBytes(target, bytes.data(), bytes.size());
      break;
    case kGone:
      std::filesystem::remove(target);
      break;
    case kFolder:
      std::filesystem::remove(target);
      std::filesystem::create_directory(target);
      break;
  }

  // A file of one save: only that save may be lost, unless the damage left it as it was or hit
  // only its picture.
  const bool ownFile = picked >= kBookkeepingCount;
  if (ownFile && (data[1] & kLedgerBeforeNewest)) {
    fuzz::Host::WriteBytes(fuzz::Host::Get().SaveFile(kLedger), g_ledgerBeforeNewest.data(), g_ledgerBeforeNewest.size());
  }
  const bool saveLost = ownFile && name != kThumbnail && (damage == kGone || damage == kFolder || bytes != saved.at(name));
  auto mayBeLost = [&](uint32_t slot) {
    return saveLost && (slot == kOwnFilesSlot || slot == kOwnFilesMovedSlot);
  };

  RecoverInterruptedWrites();
  if (ownFile) {
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::Host::Get().SaveFile(""))) {
      if (entry.path().filename().string().ends_with(".damaged")) __builtin_trap();
    }
  }
  SizeStores(session.Document().GetFlags());
  const auto slots = MakeDocumentSaveSlots(&session.Document(), &UserSettings());
  if (!slots) return 0;
  for (uint32_t slot : kSavedSlots) {
    if (!mayBeLost(slot) && !Loads(*slots, slot)) __builtin_trap();
  }
  if (!slots->ReloadDirectory() || !slots->SaveSlot(5, nullptr) || !slots->QuickSave(true) || !slots->AutoSave() ||
      !slots->AutoSave()) {
    __builtin_trap();
  }
  for (uint32_t slot : kMovedSlots) {
    if (!mayBeLost(slot) && !Loads(*slots, slot)) __builtin_trap();
  }
  TakeSetAsideSaveFiles();
  return 0;
}
