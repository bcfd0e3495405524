/*
 * Checks that the files of a slot belong together before their bytes are used. Open must come
 * first for each number: it finishes an interrupted commit and fills recorded_ and sums_, by which
 * Read then judges every file. Report words each refusal for the script-error path.
 */
#include "screens/slot_file_reader.h"

#include <algorithm>

#include "frame/file.h"
#include "frame/slot_commit.h"
#include "frame/text_util.h"
#include "frame/win_app.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/script_document.h"

namespace {

void Report(const char* reasonUtf8, const std::string& name, const std::string& file, uint32_t error) {
  std::string message = Format(platform::Sjis(reasonUtf8).c_str(), platform::DisplayPath(name).c_str(),
                               platform::DisplayPath(file).c_str());
  if (error != 0) message += "\n" + FileErrorText(error);
  ShowScriptError(message);
}

// The plain name a slot record lists a file by.
std::string RecordedName(const std::string& enginePath) {
  // A path without a host form is used as it stands. Only the part after the last slash is kept,
  // so "a/b/x.dat" gives "x.dat".
  const std::string host = platform::HostPath(enginePath).value_or(enginePath);
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

}  // namespace

bool CSlotFileReader::Open(uint32_t number) {
  // What an earlier number left is dropped first, and recorded_ turns true only at the very end.
  recorded_ = false;
  sums_.clear();
  const std::string record = MakeSlotRecordFileName(number);
  // This comes before the record is read, so that record and files are both in the state the
  // commit leaves.
  if (!FinishInterruptedSlotCommit()) {
    Report("%s を読み込めません。\n中断されたセーブ %s を完了出来ません。", record, MakeSlotCommitFileName(),
           platform::LastFileError());
    return false;
  }
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(record, &bytes)) {
    case WholeFileRead::kRead:
      break;
    case WholeFileRead::kNotFound:
      // A slot without a record still opens; recorded_ stays false and Read compares nothing.
      return true;
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      Report("%s を読み込めません。\n%s を確かめられません。", record, record, platform::LastFileError());
      return false;
  }
  if (!ParseSlotSums(bytes, &sums_)) {
    Report("%s を読み込めません。\n%s が壊れています。", record, record, 0);
    return false;
  }
  recorded_ = true;
  return true;
}

CSlotFileReader::Result CSlotFileReader::Read(const std::string& enginePath, std::vector<uint8_t>* bytes) {
  const std::string name = RecordedName(enginePath);
  const auto listed =
      std::find_if(sums_.begin(), sums_.end(), [&](const SlotFileSum& sum) { return sum.name == name; });
  const bool checked = recorded_ && listed != sums_.end();
  switch (ReadWholeFile(enginePath, bytes)) {
    case WholeFileRead::kRead:
      // A listed file with a different sum, like a listed file that is absent, breaks out to the
      // refusal below the switch.
      if (!checked || SumOfFile(name, *bytes) == *listed) return Result::kRead;
      break;
    case WholeFileRead::kNotFound:
      if (!checked) return Result::kMissing;
      break;
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      Report("%s を読み込めません。\n%s を確かめられません。", enginePath, enginePath, platform::LastFileError());
      return Result::kRefused;
  }
  Report("%s を読み込めません。\n%s が同じ時にセーブされたファイルではありません。", enginePath, enginePath, 0);
  return Result::kRefused;
}
