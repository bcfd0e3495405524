#include "script/func_onemes.h"

#include "frame/file.h"
#include "frame/save_file_names.h"
#include "frame/text_util.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/read_buffer.h"
#include "script/script_document.h"
#include "script/script_engine.h"

CFuncOneMes::CFuncOneMes() : readBuffer_(engine_ ? engine_->GetReadBuffer() : nullptr) {}

void CFuncOneMes::Execute(CScript*) {
  switch (static_cast<ReadRecordFunction>(PopInt())) {
    case ReadRecordFunction::kCreate: {
      const int32_t count = PopInt();
      if (readBuffer_) readBuffer_->Resize(count);
      break;
    }
    case ReadRecordFunction::kClear:
      if (readBuffer_) readBuffer_->Clear();
      break;
    case ReadRecordFunction::kLoad:
      Load();
      break;
    case ReadRecordFunction::kSave:
      Save();
      break;
    case ReadRecordFunction::kMark: {
      const int32_t n = PopInt();
      if (readBuffer_ && n >= 0) readBuffer_->Mark(static_cast<uint32_t>(n));
      break;
    }
    case ReadRecordFunction::kTest: {
      // A message without a number (negative) is never held back by skip mode: it counts as read.
      const int32_t n = PopInt();
      PushInt(n < 0 || (readBuffer_ && readBuffer_->Test(static_cast<uint32_t>(n))) ? 1 : 0);
      break;
    }
    default:
      break;
  }
}

void CFuncOneMes::Load() {
  if (!readBuffer_ || readBuffer_->Bytes().empty()) {
    ShowScriptError(platform::Sjis("既読バッファが作成されていません"));
    return;
  }
  const std::string name = MakeOneMesFileName();
  // A file that is there but cannot be read is told with the system's reason, as the other
  // files' failures are.
  const auto reportUnreadable = [&name] {
    const std::string error = FileErrorText(platform::LastFileError());
    ShowScriptError(Format(platform::Sjis("%s を読み込めません。\n%s").c_str(), platform::DisplayPath(name).c_str(),
                           error.c_str()));
  };
  CFile file;
  if (!file.OpenRead(name)) {
    const uint32_t error = platform::LastFileError();
    if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) {
      ShowScriptError(platform::DisplayPath(name) + platform::Sjis(" が存在しません"));
    } else {
      reportUnreadable();
    }
    return;
  }
  // Exactly the buffer's size: a shorter file (written with a smaller buffer) fills only its
  // length and the rest stays; a longer one is read no further.
  std::vector<uint8_t>& bytes = readBuffer_->Bytes();
  size_t done = 0;
  while (done < bytes.size()) {
    if (!file.Read(bytes.data() + done, static_cast<uint32_t>(bytes.size() - done))) {
      reportUnreadable();
      break;
    }
    if (file.GetMoved() == 0) break;
    done += file.GetMoved();
  }
  file.Close();
}

void CFuncOneMes::Save() {
  if (!readBuffer_ || readBuffer_->Bytes().empty()) {
    ShowScriptError(platform::Sjis("既読バッファが作成されていません"));
    return;
  }
  const std::string name = MakeOneMesFileName();
  const std::vector<uint8_t>& bytes = readBuffer_->Bytes();
  if (WriteWholeFile(name, bytes.data(), bytes.size()) != 1) {
    const std::string error = FileErrorText(platform::LastFileError());
    ShowScriptError(Format(platform::Sjis("%s が作成出来ません。\n%s").c_str(), platform::DisplayPath(name).c_str(),
                           error.c_str()));
  }
}
