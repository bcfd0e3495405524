// The desktop's input method, as an entry field sees it: while it is open, what the player
// composes reaches the window as composition messages (WM_IME_STARTCOMPOSITION, then
// WM_IME_COMPOSITION for each change and for the finished text, then WM_IME_ENDCOMPOSITION).
// Text typed without a composition (no input method running, or one that passes letters
// straight through) arrives as a composition that finishes at once, so one path takes both.
// Texts are CP932; characters it has no form for are dropped. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_host.h"

namespace platform {

// What one WM_IME_COMPOSITION message carries: its wParam names the record, its lParam tells
// which parts are there (GCS_COMPSTR, GCS_CURSORPOS, GCS_DELTASTART and GCS_COMPCLAUSE while
// composing; GCS_RESULTSTR and GCS_RESULTCLAUSE for the finished text). wParam and lParam both 0:
// the composition was emptied without a result.
struct ImeComposition {
  std::string text;               // the text being composed, or the finished text
  uint32_t cursor = 0;            // characters before the cursor
  uint32_t deltaStart = 0;        // characters unchanged since the composition's last change
  std::vector<uint32_t> clauses;  // each clause's first character, then the text's length
};

// Whether the input method is open. Opening or closing it sends WM_IME_NOTIFY with
// IMN_SETOPENSTATUS to the window (posted).
bool GetImeOpenStatus();
void SetImeOpenStatus(WindowHandle window, bool open);
// Where the desktop shows its own composition and candidate windows: from this client point.
void SetImeWindowPosition(WindowHandle window, Point client);
// Drops the composition under way: the window is told that it was emptied and that it ended.
void CancelComposition(WindowHandle window);
// The record a composition message names; false when it is no longer kept (only the most
// recent records are).
bool GetComposition(uintptr_t number, ImeComposition* composition);

// What the desktop reports, turned into messages to the window (the host's events use these;
// so do tests). The text being composed, UTF-8, with the cursor and the run it marks (the
// clause being converted) in characters; an empty text empties the composition and ends it.
void PostCompositionText(WindowHandle window, std::string_view utf8, int32_t cursor, int32_t marked);
// Finished text, UTF-8: ends the composition under way with it, or comes as a whole composition
// of its own.
void PostResultText(WindowHandle window, std::string_view utf8);

}  // namespace platform
