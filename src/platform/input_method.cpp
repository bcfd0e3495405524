/*
 * Turns what the desktop reports about typed and composed text into composition messages for a
 * window. Reports come in through NoteTypedText and NoteEditingText, which settle their order and
 * hand over to PostResultText and PostCompositionText; these convert the text, store a record and
 * post its number, and the receiver fetches the record with GetComposition. They share the state
 * behind Ime() without a lock, and its composing flag keeps start and end messages paired.
 */
#include "platform/input_method.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/text_codec.h"
#include "platform/window_host_state.h"

namespace platform {
namespace {

// Enough for every message a turn of the queue can hold unread.
constexpr size_t kKeptRecords = 64;

struct ImeState {
  bool composing = false;
  std::string lastText;  // CP932: the composition as last posted, for the change start
  std::deque<std::pair<uintptr_t, ImeComposition>> records;
  uintptr_t nextRecord = 1;
  // Text typed outside a composition during one gathering of the host's events: it goes out as
  // one finished composition, so that a fast typist's letters are not lost between two turns.
  WindowHandle typedWindow = 0;
  std::string typedUtf8;
};

ImeState& Ime() {
  static ImeState state;
  return state;
}

// Numbers start at 1 and skip 0 on wrapping, because a wParam of 0 already means an emptied
// composition. Past 64 records the oldest goes, so a message read too late finds nothing.
uintptr_t Keep(ImeComposition composition) {
  ImeState& ime = Ime();
  const uintptr_t number = ime.nextRecord++;
  if (ime.nextRecord == 0) ime.nextRecord = 1;
  ime.records.emplace_back(number, std::move(composition));
  while (ime.records.size() > kKeptRecords) ime.records.pop_front();
  return number;
}

// A double-byte character counts once: 82 A0 41 gives 2. A lead byte with nothing after it counts
// as one character.
uint32_t CountCharacters(std::string_view cp932) {
  uint32_t count = 0;
  for (size_t i = 0; i < cp932.size(); ++count) {
    i += IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
  }
  return count;
}

// Compares whole characters, since two different ones can share a lead byte: 82 A0 82 A2 against
// 82 A0 82 A4 gives 1.
uint32_t CommonCharacters(std::string_view a, std::string_view b) {
  uint32_t count = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++count) {
    const size_t length = IsCp932LeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size() ? 2 : 1;
    if (a.substr(i, length) != b.substr(i, length)) break;
    i += length;
  }
  return count;
}

void Start(WindowHandle window) {
  if (Ime().composing) return;
  Ime().composing = true;
  Ime().lastText.clear();
  PostAppMessage(window, WM_IME_STARTCOMPOSITION, 0, 0);
}

void End(WindowHandle window) {
  Ime().composing = false;
  Ime().lastText.clear();
  PostAppMessage(window, WM_IME_ENDCOMPOSITION, 0, 0);
}

}  // namespace

bool GetImeOpenStatus() { return host::State().textInput; }

void SetImeOpenStatus(WindowHandle window, bool open) {
  if (host::State().textInput == open) return;
  host::State().textInput = open;
  if (host::State().video) {
    if (open) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  PostAppMessage(window, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
}

void SetImeWindowPosition(WindowHandle window, Point client) {
  if (!host::State().video) return;
  const host::HostWindow* host = host::Find(window);
  SDL_Rect rect{client.x, client.y + (host ? host::BandHeight(*host) : 0), 1, 1};
  SDL_SetTextInputRect(&rect);
}

void CancelComposition(WindowHandle window) {
  if (host::State().video) SDL_ClearComposition();
  if (!Ime().composing) return;
  PostAppMessage(window, WM_IME_COMPOSITION, 0, 0);
  End(window);
}

bool GetComposition(uintptr_t number, ImeComposition* composition) {
  for (const auto& [kept, record] : Ime().records) {
    if (kept == number) {
      *composition = record;
      return true;
    }
  }
  return false;
}

void PostCompositionText(WindowHandle window, std::string_view utf8, int32_t cursor, int32_t marked) {
  if (utf8.empty()) {
    if (!Ime().composing) return;  // the composition already ended with its result
    PostAppMessage(window, WM_IME_COMPOSITION, 0, 0);
    End(window);
    return;
  }
  // Start comes before lastText is read below: for a new composition it clears it, so deltaStart
  // is 0.
  Start(window);
  std::vector<uint32_t> keptBefore;
  ImeComposition composition;
  // keptBefore turns a character index of the UTF-8 text into one of the converted text; its last
  // entry is the converted length.
  composition.text = Utf8ToCp932Dropping(utf8, &keptBefore);
  const auto at = [&](int32_t character) {
    return keptBefore[static_cast<size_t>(std::clamp<int32_t>(character, 0, static_cast<int32_t>(keptBefore.size()) - 1))];
  };
  const uint32_t length = keptBefore.back();
  composition.cursor = at(cursor);
  composition.deltaStart = CommonCharacters(Ime().lastText, composition.text);
  // The desktop tells only which run it marks: that run is a clause, and so is what lies on
  // either side of it.
  composition.clauses.push_back(0);
  if (marked > 0) {
    // With length 5, cursor 1 and marked 2 the clauses become 0, 1, 3, 5; with cursor 0 and marked
    // 5 the checks drop both starts, leaving 0, 5.
    for (const uint32_t start : {composition.cursor, at(cursor + marked)}) {
      if (start < length && composition.clauses.back() < start) composition.clauses.push_back(start);
    }
  }
  composition.clauses.push_back(length);
  Ime().lastText = composition.text;
  const uintptr_t number = Keep(std::move(composition));
  PostAppMessage(window, WM_IME_COMPOSITION, number, GCS_COMPSTR | GCS_CURSORPOS | GCS_DELTASTART | GCS_COMPCLAUSE);
}

void PostResultText(WindowHandle window, std::string_view utf8) {
  ImeComposition composition;
  composition.text = Utf8ToCp932Dropping(utf8);
  const uint32_t length = CountCharacters(composition.text);
  composition.cursor = length;
  composition.clauses = {0, length};
  Start(window);
  const uintptr_t number = Keep(std::move(composition));
  PostAppMessage(window, WM_IME_COMPOSITION, number, GCS_RESULTSTR | GCS_RESULTCLAUSE);
  End(window);
}

namespace host {

void NoteTypedText(WindowHandle window, const char* utf8) {
  ImeState& ime = Ime();
  if (ime.composing) {
    FlushTypedText();
    PostResultText(window, utf8);
    return;
  }
  // Text gathered for another window goes out first, so that two windows' letters do not mix.
  if (ime.typedWindow != window) FlushTypedText();
  ime.typedWindow = window;
  ime.typedUtf8 += utf8;
}

// Letters typed earlier must be posted before this change, or the window would get them out of
// order.
void NoteEditingText(WindowHandle window, const char* utf8, int32_t cursor, int32_t marked) {
  FlushTypedText();
  PostCompositionText(window, utf8, cursor, marked);
}

void FlushTypedText() {
  ImeState& ime = Ime();
  if (ime.typedUtf8.empty()) return;
  // The exchange empties the buffer; the temporary string lives until the call returns, so the
  // view into it stays valid.
  PostResultText(ime.typedWindow, std::exchange(ime.typedUtf8, std::string()));
}

}  // namespace host
}  // namespace platform
