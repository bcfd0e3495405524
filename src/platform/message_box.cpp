#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/window_host.h"

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;

uint32_t IconFlags(uint32_t flags) {
  switch (flags & kMbIconMask) {
    case kMbIconHand:
      return SDL_MESSAGEBOX_ERROR;
    case kMbIconExclamation:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

// The box on the desktop, with the buttons of its type; -1 when the desktop cannot show one.
int ShowOnDesktop(const std::string& text, const std::string& caption, uint32_t flags) {
  if (!HasVideo()) return -1;
  std::vector<SDL_MessageBoxButtonData> buttons;
  const auto add = [&](int id, const char* label, uint32_t keys) {
    buttons.push_back(SDL_MessageBoxButtonData{keys, id, label});
  };
  switch (flags & kMbTypeMask) {
    case kMbOkCancel:
      add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(kIdCancel, "キャンセル", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case kMbYesNo:
      add(kIdYes, "はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(kIdNo, "いいえ", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case kMbYesNoCancel:
      add(kIdYes, "はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(kIdNo, "いいえ", 0);
      add(kIdCancel, "キャンセル", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    default:
      add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
  }
  const SDL_MessageBoxData data{
      IconFlags(flags), nullptr, caption.c_str(), text.c_str(), static_cast<int>(buttons.size()),
      buttons.data(),   nullptr};
  int answer = -1;
  if (SDL_ShowMessageBox(&data, &answer) != 0) return -1;
  return answer < 0 ? (buttons.size() > 1 ? buttons.back().buttonid : kIdOk) : answer;
}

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
  const int answer = ShowOnDesktop(text, caption, flags);
  if (answer >= 0) return answer;
  // No desktop to show it on: the text goes to standard error and the default answer is taken.
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  const uint32_t type = flags & kMbTypeMask;
  return (type == kMbYesNo || type == kMbYesNoCancel) ? kIdYes : kIdOk;
}

}  // namespace platform
