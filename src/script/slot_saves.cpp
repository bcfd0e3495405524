/*
 * Pairs a slot's save data with the flag file that follows it, so that both reach the disk in one
 * commit, and checks a slot's files before a load. StageSaveData leaves the state staged or
 * failed, and WriteFlagFile or CommitPending uses it up. The free functions first have the running
 * document settle what waits for the same number, so they do not work beside an unfinished save.
 */
#include "script/slot_saves.h"

#include "frame/file.h"
#include "frame/interrupted_writes.h"
#include "frame/save_file_names.h"
#include "frame/text_util.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/script_document.h"

void ReportSlotNotWritten(const CSlotCommit& commit) {
  std::string message =
      Format(platform::Sjis("%s が作成出来ません。\n%s").c_str(), platform::DisplayPath(commit.GetFailedFile()).c_str(),
             FileErrorText(commit.GetFailedError()).c_str());
  if (commit.IsLeftToComplete()) {
    message += platform::Sjis("\nこのセーブの残りの書き込みは、次にセーブを読み込む時か次の起動時に行います。");
  }
  ShowScriptError(message);
}

namespace {

void BeforeAccessOfTheDocument(uint32_t number) {
  if (IScriptDocument* document = GetScriptDocument()) document->GetSlotSaves().BeforeAccess(number);
}

}  // namespace

void CSlotSaves::StageSaveData(uint32_t number, const std::vector<uint8_t>& bytes) {
  // There is one staged commit, so another slot's data is written out before its place is taken;
  // data of the same number is dropped for the newer bytes.
  if (state_ != State::kNone && number_ != number) CommitPending();
  staged_.Abandon();
  number_ = number;
  if (staged_.Stage(number, MakeSaveDataFileName(number), bytes)) {
    state_ = State::kStaged;
    return;
  }
  // The report takes the file and the error from the commit, so it comes before Abandon.
  ReportSlotNotWritten(staged_);
  staged_.Abandon();
  state_ = State::kFailed;
}

int CSlotSaves::WriteFlagFile(uint32_t number, const std::vector<uint8_t>& bytes) {
  const std::string name = MakeFlagFileName(number);
  if (state_ == State::kNone || number_ != number) {
    CommitPending();
    return WriteSlotFile(number, name, bytes);
  }
  const State state = state_;
  // The state is used up before anything is written, so a second flag file of this number is
  // written alone.
  state_ = State::kNone;
  if (state == State::kFailed) {
    ShowScriptError(Format(
        platform::Sjis("%s が作成出来ません。\n同じ番号のセーブデータを書き込めなかったため、前のセーブのままです。")
            .c_str(),
        platform::DisplayPath(name).c_str()));
    return 0;
  }
  // The flag file joins the commit that already holds the save data; if it cannot be staged,
  // Commit is not called and both are abandoned below.
  const bool written = staged_.Stage(number, name, bytes) && staged_.Commit();
  TellSetAsideSaveFiles();
  if (written) return 1;
  ReportSlotNotWritten(staged_);
  staged_.Abandon();
  return 0;
}

void CSlotSaves::BeforeAccess(uint32_t number) {
  if (state_ != State::kNone && number_ == number) CommitPending();
}

void CSlotSaves::CommitPending() {
  const State state = state_;
  state_ = State::kNone;
  if (state != State::kStaged) return;
  const bool written = staged_.Commit();
  TellSetAsideSaveFiles();
  if (!written) {
    ReportSlotNotWritten(staged_);
    staged_.Abandon();
  }
}

int WriteSlotFile(uint32_t number, const std::string& name, const std::vector<uint8_t>& bytes) {
  BeforeAccessOfTheDocument(number);
  CSlotCommit commit;
  const bool written = commit.Stage(number, name, bytes) && commit.Commit();
  TellSetAsideSaveFiles();  // a folder found in the file's place
  if (written) return 1;
  ReportSlotNotWritten(commit);
  return 0;
}

bool CanReadSlotFile(uint32_t number, const std::string& name) {
  BeforeAccessOfTheDocument(number);
  RepairSaveFolderIfPending();
  // The check comes last, after the waiting save is committed and interrupted writes are repaired,
  // so that it judges the files as they will be read.
  const SlotCheckResult result = CheckSlotFiles(number);
  const char* reason = nullptr;
  switch (result.check) {
    case SlotCheck::kTogether:
    case SlotCheck::kUnrecorded:
      return true;
    case SlotCheck::kMixed:
      reason = "%s を読み込めません。\n%s が同じ時にセーブされたファイルではありません。";
      break;
    case SlotCheck::kDamagedRecord:
      reason = "%s を読み込めません。\n%s が壊れています。";
      break;
    case SlotCheck::kUnreadable:
      reason = "%s を読み込めません。\n%s を確かめられません。";
      break;
    case SlotCheck::kUnfinished:
      reason = "%s を読み込めません。\n中断されたセーブ %s を完了出来ません。";
      break;
  }
  // Each reason takes two names in this order: the file asked for, then the one the check found at
  // fault.
  std::string message = Format(platform::Sjis(reason).c_str(), platform::DisplayPath(name).c_str(),
                               platform::DisplayPath(result.file).c_str());
  if (result.error != 0) message += "\n" + FileErrorText(result.error);
  ShowScriptError(message);
  return false;
}
