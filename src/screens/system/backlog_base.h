// What any backlog screen needs, between the system screens' base and the screen that draws it:
// the run, which keeps a copy of the variable store and writes the message window's text
// registers back from it on leaving (the screen draws the logged messages with those registers);
// the scroll position counted in entries back from the newest; wheel scrolling and leaving by
// cancel; hover tracking; and the replay of a logged message's voices.
//
// While the backlog runs, history recording is off (status bit 0x80, restored on leaving when it
// was on), the voice library lists the voices of a redrawn message instead of reserving them
// (0x400), and text is drawn into the backlog's own sprite layer (system value 53 = 4).
//
// A run that ends by restoring a logged state (document code kRestoreScriptStack) keeps that
// state's own registers: the copy taken when the run began belongs to the state left behind.
#pragma once
#include <cstdint>
#include <string>

#include "screens/system/system_parts.h"
#include "script/game_parts.h"
#include "script/script_flags.h"
#include "ui/hover.h"

class CHistoryBuffer;

class IBackLogBase : public ISystemParts, public IBackLog {
 public:
  // The message window's text registers, in the order they are written back on leaving.
  static constexpr size_t kWriteBackOrder[] = {
      CScriptFlags::kTextLeft,  CScriptFlags::kTextTop,    CScriptFlags::kTextRight,  CScriptFlags::kTextBottom,
      CScriptFlags::kCellWidth, CScriptFlags::kLineHeight, CScriptFlags::kGlyphWidth, CScriptFlags::kGlyphHeight,
      CScriptFlags::kPenX,      CScriptFlags::kPenY,       CScriptFlags::kTextColour, CScriptFlags::kEdgeColour,
      CScriptFlags::kTextLayer,
  };

  explicit IBackLogBase(const ScreenContext& context);
  ~IBackLogBase() override;

  // The run from a scroll position (clamped as the screen begins); the screen's result: -1 when
  // the player left, a system tab's number to go on to that screen. Builds the parts on the first
  // run; a backlog whose parts cannot be built leaves the menu at once (-1).
  CScriptValue Run(int32_t startPosition) override;
  CScriptValue DoModal() override { return Run(0); }
  int32_t GetScrollPosition() override { return position_; }

  void Show() override { shown_ = 1; }
  void Hide() override { shown_ = 0; }
  bool IsShown() override { return shown_ != 0; }

  virtual int32_t GetPageSize() = 0;
  // Leaving: with the close animation when another system screen follows.
  virtual void CloseAnimation(bool animated) { (void)animated; }
  // Plays voice i of the redrawn message's list on voice channel 0: 2 when it plays, 0 when the
  // list has no such voice or the player switched it off.
  virtual int32_t PlayVoice(int32_t i);
  // Draws an element in a state; with redraw, also its help text, and the screen is redrawn.
  virtual void SetHighlight(int32_t id, ItemState state, bool redraw) { (void)id, (void)state, (void)redraw; }
  virtual void DrawPage(ItemState thumbState, bool redraw) { (void)thumbState, (void)redraw; }

  // Stops voice channel 0 at once and forgets its voice.
  void StopVoice();
  bool EntryHasVoice(int32_t entry);
  // The history entry of a display index (0 newest), or -1.
  int32_t EntryFromDisplay(int32_t display) const;
  // One run of text at the pen in the layer of system value 53, laid out by the text registers.
  void DrawEntryText(const std::string& text);

  int32_t GetEntryCount() const { return entryCount_; }
  int32_t GetHovered() const { return hover_.Current(); }

 protected:
  void Begin() override;
  void End() override;
  // The hover rule: when the hit id under the pointer is not the one hovered, the one left is
  // drawn normal and the new one highlighted, each with its help text and a frame (the line is
  // left with the text of the one left when the pointer comes onto nothing).
  void Update() override;
  void OnKeyBackspace() override;
  void OnWheel(int32_t value) override;
  void OnCancel() override;

  CHistoryBuffer* History() const;
  // A system value of the live store, when it has that many.
  void SetRegister(size_t n, int32_t value);
  int32_t GetRegister(size_t n) const;
  // The pointer's wheel count back to 0.
  void ClearWheel() { ISelect::OnWheel(0); }

  uint32_t shown_ = 0;
  uint32_t modeWord_ = 0;
  HoverTracker hover_;
  int32_t position_ = 0;
  int32_t entryCount_ = 0;
  int32_t maximumScroll_ = 0;
  bool partsMade_ = false;

 private:
  void WriteBackRegisters();
  bool PartsReady() const override { return partsMade_; }

  CScriptFlags snapshot_;
  bool recordingWasOn_ = false;
  // Set while leaving into a restored state, whose registers are its own.
  bool leavingToRestoredState_ = false;
};
