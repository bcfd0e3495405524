#include "platform/message_box.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/message_box_in_window.h"
#include "platform/message_box_layout.h"
#include "platform/message_box_window.h"
#include "platform/window_host_state.h"

namespace platform {
namespace {

struct Box {
  std::string text;
  std::string caption;
  uint32_t flags = 0;
};

std::mutex g_mutex;  // guards everything below
MessageBoxResponder g_responder;
std::optional<std::thread::id> g_showingThread;  // the thread that started video, while it runs
std::deque<Box> g_handedOver;                    // asked for by other threads, not yet shown
bool g_boxOpen = false;                          // the showing thread is inside a box

int DefaultAnswer(uint32_t flags) { return ButtonsOf(flags).front().answer; }

// Where no box can be shown: the text goes to standard error and the default answer is taken.
int WriteToStandardError(const Box& box) {
  WriteMessageToStandardError(box.text, box.caption);
  return DefaultAnswer(box.flags);
}

// On the thread that started video. A box asked for while one is open (the game's window
// repainted under it failed again) goes to standard error instead of piling up.
int ShowHere(const Box& box) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_boxOpen) return WriteToStandardError(box);
    g_boxOpen = true;
  }
  // In the game's window where there is one to draw in; a box of its own otherwise.
  int answer = host::RunMessageBoxInGameWindow(box.text, box.caption, box.flags);
  if (answer < 0) answer = host::RunMessageBoxWindow(box.text, box.caption, box.flags);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_boxOpen = false;
  }
  return answer >= 0 ? answer : WriteToStandardError(box);
}

}  // namespace

void WriteMessageToStandardError(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
}

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_responder = std::move(responder);
}

int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  Box box{text, caption, flags};
  MessageBoxResponder responder;
  bool here = false;
  bool handedOver = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    responder = g_responder;
    if (!responder && g_showingThread) {
      here = *g_showingThread == std::this_thread::get_id();
      handedOver = !here;
      if (handedOver) g_handedOver.push_back(box);
    }
  }
  if (responder) return responder(text, caption, flags);
  if (here) return ShowHere(box);
  if (handedOver) {
    WakeMessageLoop();
    return DefaultAnswer(flags);
  }
  return WriteToStandardError(box);
}

namespace host {

void StartMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_showingThread = std::this_thread::get_id();
}

void StopMessageBoxes() {
  std::deque<Box> unseen;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_showingThread.reset();
    unseen.swap(g_handedOver);
  }
  for (const Box& box : unseen) WriteToStandardError(box);
}

void ShowHandedOverBoxes() {
  for (;;) {
    Box box;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_handedOver.empty() || g_boxOpen) return;
      box = std::move(g_handedOver.front());
      g_handedOver.pop_front();
    }
    ShowHere(box);
  }
}

}  // namespace host
}  // namespace platform
