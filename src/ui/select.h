// The base of every screen: the modal loop that reads input by code and calls the screen's
// handlers until one of them clears the running flag, and the services every screen uses (key
// waits, the status word and byte flags of the script, hit testing, sprites and pictures, the
// render lock, small script blocks). A screen overrides the handlers it needs; the base
// behaviour of each is noted where it is declared. The virtual operations stand in the order of
// the engine's screen table, which later screens extend.
//
// The loop, each frame: Update, then Ctrl and Shift, then the first input of the key table
// (select.cpp) that is on, and only that one. Button queries read held buttons, or, for the one
// frame after DoModal when clicked mode is set, fresh clicks (a release within the last second).
//
// Between frames the loop blocks until something arrives or the screen's next deadline comes:
// after an idle frame, and after a frame whose handler ran again on what the frame before had
// seen, with nothing arrived since. A frame whose handler ran on something new is followed by
// one frame at once, so that Update shows what the handler did. The deadlines are the screen's
// own (GetNextDeadline), the millisecond frames of clicked mode, and the moments at which input
// changes by itself (a click lapsing, wait_turn.h); the key waits block to their repeat delay.
// A screen whose Update animates or times something names its next moment, or it is not run
// again until the player does something.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/hit_area.h"
#include "platform/geometry.h"
#include "script/screen.h"
#include "ui/arrow_keys.h"
#include "ui/screen_context.h"

class CSprite;
class CSpriteLayer;
class CLayerFile;

class ISelect : public virtual IScreen {
 public:
  static constexpr uint32_t kKeyRepeatDelayMs = 300;
  // The loop's key table: an input code and its handler. The wheel stands in it as kWheelCode
  // and is tested by its value, going to OnWheel.
  struct KeyBinding {
    uint32_t code;
    void (ISelect::*handler)();
  };
  static constexpr uint32_t kWheelCode = 0xFFFFFFFF;

  // A screen works with what its context gives (MakeScreenContext: the running program's).
  explicit ISelect(const ScreenContext& context);
  ~ISelect() override;
  ISelect(const ISelect&) = delete;
  ISelect& operator=(const ISelect&) = delete;

  // Clears the wheel, runs the loop, then End; a copy of the result.
  CScriptValue DoModal() override;
  // Runs the screen (`run`: its loop); when the story goes on elsewhere from inside it (a load or
  // a return to the title, thrown as a document code), the screen is put away (End) before the
  // throw goes on, or its pictures and tasks would stay over the story that follows.
  CScriptValue PutAwayOnLeave(const std::function<CScriptValue()>& run);
  // Show, Hide, IsShown: IScreen's (nothing, nothing, false).
  virtual void End() {}     // tear-down after the loop
  virtual void Begin() {}   // set-up at the start of the loop
  virtual void Update() {}  // per-frame work before input
  // The engine-clock moment (GetTime) at which Update must run though nothing arrives: a screen
  // whose Update animates or times something returns its next step's moment; a moment come
  // already runs the next frame at once. None (the default): the loop waits for the player.
  virtual std::optional<uint32_t> GetNextDeadline() { return std::nullopt; }
  virtual void OnKeyDecide() { OnDecide(); }
  virtual void OnKeyCancel() { OnCancel(); }
  virtual void OnKeyDelete() { OnCancel(); }
  virtual void OnShift() {}
  virtual void OnCtrl() {}
  virtual void OnKeyBackspace() {}
  virtual void OnKeySpace() {}
  virtual void OnKeyTab() {}
  virtual void OnKeyHome() {}
  virtual void OnKeyEnd() {}
  virtual void OnKeyPageUp() {}
  virtual void OnKeyPageDown() {}
  // The four arrow keys come to one handler; the base waits for the key's release or the repeat
  // delay. A screen that moves the pointer by an arrow table (ui/arrow_keys.h) overrides OnArrow.
  virtual void OnArrow(Arrow arrow);
  // The key table's entries for the four keys: each gives its arrow to OnArrow, the one handler a
  // screen overrides.
  void OnKeyUp() { OnArrow(Arrow::kUp); }
  void OnKeyDown() { OnArrow(Arrow::kDown); }
  void OnKeyLeft() { OnArrow(Arrow::kLeft); }
  void OnKeyRight() { OnArrow(Arrow::kRight); }
  virtual void OnLeftClick() { OnDecide(); }
  virtual void OnRightClick() { OnCancel(); }
  virtual void OnMiddleClick() {}
  virtual void OnMouseDrag() {}
  // Clears the wheel, so that one turn reaches the screen once.
  virtual void OnWheel(int32_t value);
  virtual void ModalLoop();
  // Waits until each decide key is released, in the list's order.
  virtual void OnDecide() { WaitDecideRelease(); }
  // Waits until each cancel key is released.
  virtual void OnCancel() { WaitCancelRelease(); }
  virtual void PlayDecideSound(int32_t channel);
  virtual void PlayCancelSound(int32_t channel);
  // One turn of the pump: 0 when the program is ending, else the running flag.
  virtual int PumpFrame();
  // The id of the first hit area under the pointer, or -1.
  virtual int32_t HitTestCursor();
  virtual void PushScriptValue(const CScriptValue& value);
  // An empty stack reports the script error and gives integer 0.
  virtual CScriptValue PopScriptValue();
  // Runs the code block as the script "Attach Script" until its end.
  virtual void RunScriptToEnd(const std::vector<uint8_t>& code);
  // Runs the code block measuring its text: the byte count of each line; of all lines.
  virtual std::vector<uint32_t> AttachScriptWithArg(const std::vector<uint8_t>& code);
  virtual uint32_t AttachScript(const std::vector<uint8_t>& code);
  // The whole member of the data archive (a missing member passes on the archive's CString).
  virtual void ReadDataFile(const std::string& name, std::vector<uint8_t>& buffer);
  // The status word is system value 55 of the variable store; false when there is none.
  virtual bool TestStatusBits(uint32_t mask);
  virtual void SetStatusBits(uint32_t mask);
  virtual void ClearStatusBits(uint32_t mask);
  // Byte flag n as a signed byte; 0 for a flag the store does not hold (writes to one are dropped).
  virtual int8_t GetFlagByte(int32_t n);
  virtual void SetFlagByte(int32_t n, int8_t value);
  // The script's text style (system value 29), the flags every screen text is drawn with.
  uint32_t GetTextStyleFlags();
  // A system value of the script's variable store (0 for one it does not hold); setting one it does
  // not hold does nothing.
  int32_t SystemValue(size_t n) const;
  void SetSystemValue(size_t n, int32_t value);
  // The entries of the script's history that hold text: what the backlog would show.
  int32_t CountBacklogEntries();
  virtual uint32_t GetButton(uint32_t code);
  // Pumps until the button is off, or the program ends.
  virtual void WaitKeyRelease(uint32_t code);
  // WaitKeyRelease of each decide key, in the list's order; of each cancel key. The base's
  // OnDecide and OnCancel, for a screen whose own handlers end the same way.
  void WaitDecideRelease();
  void WaitCancelRelease();
  // Pumps until the button is off (0) or the repeat delay has passed (1; also when the program
  // ends).
  virtual int WaitKeyRepeat(uint32_t code);
  // A sprite of the layer type at the place and priority; the caller owns it. Null when it
  // cannot be made.
  virtual CSpriteLayer* CreateSprite(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority, int type);
  // The picture loaded into the given sprite's layer (which is returned), or into a new sprite
  // of the layer type at (0, 0) with the priority, which the caller owns. Null when the picture
  // cannot be loaded; a missing member passes on the archive's CString.
  virtual CSpriteLayer* LoadPictureSprite(const std::string& name, CSpriteLayer* sprite, int type, uint32_t priority,
                                          platform::Rect* rectOut, int32_t x, int32_t y);
  // The same from the second layer file (null when the screen set none).
  virtual CSpriteLayer* LoadPictureSpriteAlt(const std::string& name, CSpriteLayer* sprite, int type, uint32_t priority,
                                             platform::Rect* rectOut, int32_t x, int32_t y);
  virtual CSpriteLayer* FindSpriteLayer(int32_t number);
  // The render lock, taken only while drawing is possible; each unlock leaves what its lock took.
  virtual void LockRender();
  virtual void UnlockRender();

  // The pointer on the logical screen.
  platform::Point GetCursorPoint();
  // Puts the pointer on a point of the logical screen.
  void MovePointerTo(platform::Point logical);
  // Puts the pointer on the centre of the hit area; nothing for none or an id the list has not.
  void MovePointerToArea(int32_t id);
  // The hit areas of the data archive's member, for a screen that knows the ids of `known`. A
  // missing member passes on the archive's CString; a damaged one (HitAreaFault) is thrown the
  // same way, a CString naming it, so that each screen treats it as it treats a missing one. The
  // list is left as it was when the file is refused.
  void LoadHitAreas(const std::string& name, std::span<const HitAreaGroup> known);
  // The same, giving the checked bytes of the file.
  void ReadHitAreaFile(const std::string& name, std::span<const HitAreaGroup> known, std::vector<uint8_t>& bytes);

  // What holds a drag: the decide button alone, or also a touch dragging across the window.
  enum class DragHold { kDecide, kDecideOrTouch };
  // A drag: while it is held and the loop goes on, runs pass once a turn and then blocks until
  // input arrives or the next moment comes (nextDeadline, engine clock: a screen that animates
  // meanwhile names its next step), so that a drag held still costs nothing. What pass drew is
  // on screen before the loop blocks.
  void DragWhileHeld(const std::function<void()>& pass, DragHold hold = DragHold::kDecideOrTouch,
                     const std::function<std::optional<uint32_t>()>& nextDeadline = {});

  const CScriptValue& GetResult() const { return result_; }
  uint32_t IsRunning() const { return running_; }
  const ScreenContext& GetContext() const { return context_; }

 protected:
  // The program's services and the player's settings, as the context gives them.
  IScreenHost& Host() const { return *context_.host; }
  const CSettings& Settings() const { return *context_.settings; }

  // The keys the loop tests each frame, in order; the first one on is the frame's only one.
  virtual std::span<const KeyBinding> GetKeyTable() const;
  // A frame in which no key of the table was on; true when the screen acted on it, so that the
  // loop goes on without waiting.
  virtual bool OnNoKey() { return false; }

  uint32_t running_ = 1;
  CScriptValue result_;
  uint32_t keyRepeatDelay_ = kKeyRepeatDelayMs;
  CHitAreaList hitAreas_;
  std::vector<uint32_t> decideKeys_;
  std::vector<uint32_t> cancelKeys_;
  ScreenContext context_;
  uint32_t clickedMode_ = 0;
  uint32_t clickedModeFrames_ = 0;
  // While clicked mode counts frames, each frame lasts this long, so that the mode ends as soon
  // as a loop that paused a millisecond per idle frame would end it.
  static constexpr uint32_t kClickedModeFrameMs = 1;

 private:
  CSpriteLayer* LoadFrom(CLayerFile* file, const std::string& name, CSpriteLayer* sprite, int type, uint32_t priority,
                         platform::Rect* rectOut, int32_t x, int32_t y);
  void SetWheel(int32_t value);
  // The wait after a frame: handled tells whether a handler ran, changed whether anything
  // arrived, a deadline came or the loop blocked since the previous frame ended. True when the
  // loop blocked (or asked to).
  bool WaitAfterFrame(bool handled, bool changed);
  // How long the loop may block after this frame: to the nearest of its deadlines.
  uint32_t UntilNextDeadline();

  // Set when a repeat wait's delay came: the handler ran on something new.
  bool repeatDelayCame_ = false;

  // Render locks this screen holds (the lock is re-entrant).
  uint32_t renderLocks_ = 0;
};

// Holds the screen's render lock for a scope.
class ScreenRenderLock {
 public:
  explicit ScreenRenderLock(ISelect& screen) : screen_(screen) { screen_.LockRender(); }
  ~ScreenRenderLock() { screen_.UnlockRender(); }
  ScreenRenderLock(const ScreenRenderLock&) = delete;
  ScreenRenderLock& operator=(const ScreenRenderLock&) = delete;

 private:
  ISelect& screen_;
};
