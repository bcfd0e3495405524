// Text entry through the desktop's input method: while an entry field runs, the composition
// messages of the main window are collected (the text being composed, its clauses and cursor,
// the finished text), and the text being composed is drawn into the field with the glyph
// renderer. The input method is open only while entry runs.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/win_hook.h"
#include "graphics/glyph_font.h"
#include "platform/critical_section.h"

class CSpriteLayer;

// What the entry field's owner hands to BeginInput; it stays the owner's.
struct ImeEntryField {
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t fullWidthAdvance = 0;  // a one-byte character advances half of it
  uint32_t glyphFlags = 0;
  uint32_t textColour = 0;
  uint32_t edgeColour = 0;
  uint32_t highlightColour = 0;  // the clause at the cursor
  uint32_t highlightBackground = 0;
  uint32_t background = 0;  // each character's cell
  int32_t top = 0;          // the field in the layer: top, right limit and bottom
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t maxBytes = 0;         // the most text the field takes
  std::string* text = nullptr;  // receives the text being composed
  CSpriteLayer* layer = nullptr;
};

class CIme : public IWinHook {
 public:
  static constexpr size_t kBufferSize = 1024;
  enum State : uint32_t { kNone = 0, kComposing = 1, kDone = 2 };  // kDone: finished or emptied

  CIme() = default;
  ~CIme() override;
  CIme(const CIme&) = delete;
  CIme& operator=(const CIme&) = delete;

  // Makes the font of the field's text and hooks the main window's messages: 1, or 0 after
  // telling the player that the font could not be made.
  int CreateFont();
  void BeginInput(const ImeEntryField& field);
  // Shows the composition from x on, at most width pixels, until it finishes or is emptied.
  void EditText(int32_t x, int32_t y, int32_t width);
  // Drops a composition under way and closes the input method.
  void EndInput();
  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  bool IsActive() const { return active_ != 0; }
  bool IsComposing() const { return composing_ != 0; }
  uint32_t GetState() const { return state_; }
  // The finished text (Shift-JIS) once the state is kDone.
  const std::string& GetResult() const { return result_; }
  const std::string& GetComposition() const { return composition_; }
  uint32_t GetCursor() const { return cursor_; }
  bool IsHighlighted() const { return highlight_ != 0; }
  // The clause that starts at the cursor (bytes), or an empty one.
  std::pair<uint32_t, uint32_t> ClauseAtCursor() const;

 private:
  void OnComposition(uintptr_t wParam, intptr_t lParam);
  void AddResult(uintptr_t wParam);
  void WaitInputsReleased();
  void DrawComposition(int32_t x, int32_t y, int32_t width);

  CGlyphFont font_;
  bool fontMade_ = false;
  WindowHandle window_ = 0;
  uint32_t active_ = 0;
  uint32_t composing_ = 0;
  uint32_t highlight_ = 0;
  uint32_t state_ = kNone;
  std::string composition_;  // Shift-JIS, within the field's limit
  std::string result_;
  std::vector<uint32_t> clauses_;  // clause starts in bytes, the last one the text's end
  uint32_t cursor_ = 0;            // bytes
  ImeEntryField field_;
  CCriticalSection lock_;
};
