#include "script/read_buffer.h"

#include <algorithm>
#include <string>

#include "frame/text_util.h"
#include "frame/win_app.h"
#include "platform/text_codec.h"
#include "script/script.h"
#include "script/script_document.h"

namespace {

constexpr size_t kMessageLimit = 1023;

// "<lead> n = %u<middle>%s<tail>%d" with the current script's name and line: shown in the
// application's error box, the way the record has always named the place that overran it.
void ShowOverrun(const char* lead, uint32_t n, const char* middle, const char* tail) {
  std::string scriptName;
  uint32_t line = 0;
  if (IScriptDocument* document = GetScriptDocument()) {
    if (CScript* script = document->GetCurrentScript()) {
      scriptName = script->GetName();
      line = script->GetLine();
    }
  }
  std::string text =
      platform::Sjis(lead) + Format(" n = %u%s", n, middle) + scriptName + Format("%s%d", tail, static_cast<int>(line));
  if (text.size() > kMessageLimit) text.resize(kMessageLimit);
  ShowAppError(text, 0);
}

}  // namespace

void CReadBuffer::Mark(uint32_t n) {
  if (n / 8 < bytes_.size()) {
    bytes_[n / 8] |= static_cast<uint8_t>(0x80u >> (n % 8));
    return;
  }
  ShowOverrun("既読バッファを超えて登録しようとしています。", n, " adv = ", "  line = ");
}

bool CReadBuffer::Test(uint32_t n) {
  if (n / 8 < bytes_.size()) return (bytes_[n / 8] & (0x80u >> (n % 8))) != 0;
  ShowOverrun("既読バッファを超えてチェックしようとしています。", n, "  adv = ", " line = ");
  return false;
}

void CReadBuffer::Resize(int32_t count) {
  // In 64 bits so that counts near the top of the range do not overflow; the division
  // truncates toward zero as the script's arithmetic does.
  const int64_t size = (static_cast<int64_t>(count) + 7) / 8;
  if (size < 0) return;
  bytes_.resize(static_cast<size_t>(size), 0);
}

void CReadBuffer::Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }
