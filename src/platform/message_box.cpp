#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
MessageBoxResponder g_responder;
}  // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_responder = std::move(responder);
}

int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  MessageBoxResponder responder;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    responder = g_responder;
  }
  if (responder) return responder(text, caption, flags);
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  const uint32_t type = flags & kMbTypeMask;
  return (type == kMbYesNo || type == kMbYesNoCancel) ? kIdYes : kIdOk;
}

}  // namespace platform
