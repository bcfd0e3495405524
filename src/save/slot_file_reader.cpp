/*
 * Reads slot files and checks them against ledger_, which Open fills and Read only looks up, so
 * Open has to return true before the first Read. Open settles the folder before it takes the
 * ledger, and Read judges each file by its sum.
 */
#include "save/slot_file_reader.h"

#include "frame/file.h"
#include "frame/interrupted_writes.h"
#include "frame/save_file_names.h"
#include "frame/slot_commit.h"
#include "frame/text_util.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/script_document.h"

namespace {

// The format takes two names, first the file the load was for, then the file at fault. An error of
// 0 leaves out the system's text, for refusals that no failed call caused.
void Report(const char* reasonUtf8, const std::string& name, const std::string& file, uint32_t error) {
  std::string message = Format(platform::Sjis(reasonUtf8).c_str(), platform::DisplayPath(name).c_str(),
                               platform::DisplayPath(file).c_str());
  if (error != 0) message += "\n" + FileErrorText(error);
  ShowScriptError(message);
}


}  // namespace

bool CSlotFileReader::Open(const std::string& enginePath) {
  RepairSaveFolderIfPending();
  std::string file;
  if (!FinishInterruptedSlotCommit(&file)) {
    Report("%s を読み込めません。\n中断されたセーブ %s を完了出来ません。", enginePath, file, platform::LastFileError());
    return false;
  }
  const std::string ledger = MakeSlotLedgerFileName();
  switch (ReadSlotLedger(&ledger_)) {
    case LedgerRead::kRead:
    case LedgerRead::kNone:
      return true;
    case LedgerRead::kUnreadable:
      Report("%s を読み込めません。\n%s を確かめられません。", enginePath, ledger, platform::LastFileError());
      return false;
    case LedgerRead::kDamaged:
      Report("%s を読み込めません。\n%s が壊れています。", enginePath, ledger, 0);
      return false;
  }
  return false;
}

CSlotFileReader::Result CSlotFileReader::Read(uint32_t number, const std::string& enginePath,
                                              std::vector<uint8_t>* bytes) {
  const std::string name = RecordedSlotFileName(enginePath);
  // Null when the ledger lacks the number or lists the number without this name; either way there
  // is no sum to hold the bytes against.
  const SlotLedgerEntry* listed = LedgerListsNumber(ledger_, number) ? FindInLedger(ledger_, name) : nullptr;
  switch (ReadWholeFile(enginePath, bytes)) {
    case WholeFileRead::kRead:
      if (!listed || SumOfFile(name, *bytes) == listed->sum) return Result::kRead;
      break;
    // A listed file that is gone ends in the same report as one with the wrong sum, because the
    // slot is no longer the set that was committed.
    case WholeFileRead::kNotFound:
      if (!listed) return Result::kMissing;
      break;
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      Report("%s を読み込めません。\n%s を確かめられません。", enginePath, enginePath, platform::LastFileError());
      return Result::kRefused;
  }
  Report("%s を読み込めません。\n%s が同じ時にセーブされたファイルではありません。", enginePath, enginePath, 0);
  return Result::kRefused;
}
