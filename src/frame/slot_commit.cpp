#include "frame/slot_commit.h"

#include <algorithm>
#include <optional>

#include "frame/file.h"
#include "frame/win_app.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

// The save folder as a host path, without the trailing '/'.
std::optional<std::string> SaveFolderHost() {
  CWinApp* app = GetApp();
  if (!app) return std::nullopt;
  auto folder = platform::HostPath(app->GetSaveFolder());
  if (!folder) return std::nullopt;
  while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  return folder;
}

std::string HostFile(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::string CommitRecordHost() { return platform::HostPath(MakeSlotCommitFileName()).value_or(std::string()); }

// The engine path of a file of the save folder.
std::string EngineFile(const std::string& name) {
  CWinApp* app = GetApp();
  return (app ? app->GetSaveFolder() : std::string()) + platform::Utf8ToCp932(name).value_or(name);
}

std::string FileName(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// The sums of the slot record of a number; none when it is missing, damaged or unreadable (the
// files not staged then go unchecked, which loses nothing).
std::vector<SlotFileSum> ReadSlotSums(uint32_t number) {
  std::vector<uint8_t> bytes;
  std::vector<SlotFileSum> sums;
  if (ReadWholeFile(MakeSlotRecordFileName(number), &bytes) != WholeFileRead::kRead || !ParseSlotSums(bytes, &sums)) {
    sums.clear();
  }
  return sums;
}

}  // namespace

CSlotCommit::~CSlotCommit() { Abandon(); }

bool CSlotCommit::Stage(uint32_t number, const std::string& enginePath, const std::vector<uint8_t>& bytes) {
  return StageFile(number, true, enginePath, bytes);
}

bool CSlotCommit::StageFile(uint32_t number, bool recorded, const std::string& enginePath,
                            const std::vector<uint8_t>& bytes) {
  failedFile_.clear();
  failedError_ = 0;
  leftToComplete_ = false;
  const auto folder = SaveFolderHost();
  const auto host = platform::HostPath(enginePath);
  if (!folder || !host || host->substr(0, host->find_last_of('/')) != *folder) {
    // The commit and slot records lie in the save folder and name its files only.
    failedFile_ = enginePath;
    failedError_ = platform::kErrorAccessDenied;
    return false;
  }
  const std::string name = FileName(*host);
  std::erase_if(staged_, [&name](const StagedFile& file) { return file.sum.name == name; });
  auto writer = std::make_unique<platform::DurableFileWriter>();
  if (!BeginDurableWrite(*writer, enginePath) || !writer->Write(bytes.data(), bytes.size()) || !writer->Stage()) {
    return Fail(enginePath);
  }
  staged_.push_back({number, recorded, SumOfFile(name, bytes), std::move(writer)});
  return true;
}

bool CSlotCommit::StageSlotRecords() {
  std::vector<uint32_t> numbers;
  for (const StagedFile& file : staged_) {
    if (file.recorded && std::find(numbers.begin(), numbers.end(), file.number) == numbers.end()) {
      numbers.push_back(file.number);
    }
  }
  for (uint32_t number : numbers) {
    // The files of this number that are not staged keep what the record said of them.
    std::vector<SlotFileSum> sums = ReadSlotSums(number);
    for (const StagedFile& file : staged_) {
      if (!file.recorded || file.number != number) continue;
      auto same =
          std::find_if(sums.begin(), sums.end(), [&](const SlotFileSum& sum) { return sum.name == file.sum.name; });
      if (same != sums.end()) {
        *same = file.sum;
      } else {
        sums.push_back(file.sum);
      }
    }
    if (!StageFile(number, false, MakeSlotRecordFileName(number), SerializeSlotSums(sums))) return false;
  }
  return true;
}

bool CSlotCommit::WriteCommitRecord(const std::string& folder) {
  std::vector<PendingRename> renames;
  for (const StagedFile& file : staged_) {
    renames.push_back({FileName(file.writer->TemporaryPath()), file.sum.name});
  }
  const std::vector<uint8_t> bytes = SerializeCommitRecord(renames);
  const std::string record = MakeSlotCommitFileName();
  platform::DurableFileWriter writer;
  if (BeginDurableWrite(writer, record) && writer.Write(bytes.data(), bytes.size()) && writer.Commit()) return true;
  const uint32_t error = platform::LastFileError();
  const std::string recordHost = CommitRecordHost();
  // A record renamed into place whose folder sync failed must be gone for sure before the staged
  // files it names go.
  if (!platform::FileExists(recordHost) || (platform::RemoveFile(recordHost) && platform::SyncFolder(folder))) {
    return AbandonAfterFailure(record, error);
  }
  // The commit may have happened: the staged files stay for whoever completes it, or for the
  // next start to sweep when the record turns out to be gone.
  return ReleaseAfterFailure(record, error);
}

bool CSlotCommit::Commit() {
  leftToComplete_ = false;
  if (staged_.empty()) return true;
  const auto folder = SaveFolderHost();
  const std::string first = EngineFile(staged_.front().sum.name);
  if (!folder) return AbandonAfterFailure(first, platform::kErrorPathNotFound);
  if (!FinishInterruptedSlotCommit()) return AbandonAfterFailure(MakeSlotCommitFileName(), platform::LastFileError());
  if (!StageSlotRecords()) return AbandonAfterFailure(failedFile_, failedError_);
  // The staged files' names must be on disk before a record names them.
  if (!platform::SyncFolder(*folder)) return AbandonAfterFailure(first, platform::LastFileError());
  if (!WriteCommitRecord(*folder)) return false;
  // From here the commit has happened; what is not done now is done from the record.
  for (StagedFile& file : staged_) {
    if (!file.writer->PutInPlace()) return ReleaseAfterFailure(EngineFile(file.sum.name), platform::LastFileError());
  }
  staged_.clear();
  if (!platform::SyncFolder(*folder)) return ReleaseAfterFailure(first, platform::LastFileError());
  // A record left behind names no staged file any more: completing it again changes nothing.
  platform::RemoveFile(CommitRecordHost());
  return true;
}

void CSlotCommit::Abandon() { staged_.clear(); }

void CSlotCommit::Release() {
  for (StagedFile& file : staged_) file.writer->Release();
  staged_.clear();
}

bool CSlotCommit::Fail(const std::string& enginePath) {
  failedFile_ = enginePath;
  failedError_ = platform::LastFileError();
  return false;
}

bool CSlotCommit::AbandonAfterFailure(std::string enginePath, uint32_t error) {
  Abandon();
  failedFile_ = std::move(enginePath);
  failedError_ = error;
  return false;
}

bool CSlotCommit::ReleaseAfterFailure(std::string enginePath, uint32_t error) {
  Release();
  failedFile_ = std::move(enginePath);
  failedError_ = error;
  leftToComplete_ = true;
  return false;
}

bool FinishInterruptedSlotCommit() {
  const auto folder = SaveFolderHost();
  if (!folder) return true;
  const std::string record = CommitRecordHost();
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(MakeSlotCommitFileName(), &bytes)) {
    case WholeFileRead::kRead:
      break;
    case WholeFileRead::kNotFound:
      return true;
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      return false;
  }
  std::vector<PendingRename> renames;
  // A record that does not read back names nothing that could be put in place: its staged files
  // are leftovers.
  if (!ParseCommitRecord(bytes, &renames)) return platform::RemoveFile(record);
  for (const PendingRename& rename : renames) {
    // A staged file that is gone was renamed before the commit was cut off.
    const std::string staged = HostFile(*folder, rename.staged);
    if (platform::FileExists(staged) && !platform::RenameFile(staged, HostFile(*folder, rename.target))) return false;
  }
  if (!platform::SyncFolder(*folder)) return false;
  return platform::RemoveFile(record) || platform::LastFileError() == platform::kErrorFileNotFound;
}

SlotCheckResult CheckSlotFiles(uint32_t number) {
  if (!FinishInterruptedSlotCommit()) {
    return {SlotCheck::kUnfinished, MakeSlotCommitFileName(), platform::LastFileError()};
  }
  const std::string record = MakeSlotRecordFileName(number);
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(record, &bytes)) {
    case WholeFileRead::kRead:
      break;
    case WholeFileRead::kNotFound:
      return {SlotCheck::kUnrecorded, std::string(), 0};
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      return {SlotCheck::kUnreadable, record, platform::LastFileError()};
  }
  std::vector<SlotFileSum> sums;
  if (!ParseSlotSums(bytes, &sums)) return {SlotCheck::kDamagedRecord, record, 0};
  for (const SlotFileSum& sum : sums) {
    const std::string file = EngineFile(sum.name);
    switch (ReadWholeFile(file, &bytes)) {
      case WholeFileRead::kRead:
        if (SumOfFile(sum.name, bytes) != sum) return {SlotCheck::kMixed, file, 0};
        break;
      case WholeFileRead::kNotFound:
        return {SlotCheck::kMixed, file, 0};
      case WholeFileRead::kNotOpened:
      case WholeFileRead::kNotRead:
        return {SlotCheck::kUnreadable, file, platform::LastFileError()};
    }
  }
  return {SlotCheck::kTogether, std::string(), 0};
}
