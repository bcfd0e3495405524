// The part the message window and the choice menu share: the button bar's state rules, the modes
// that advance text without a click (the skip latch, read-skip, auto), the read-already test and
// mark of the current message, and the loop's own key order: the mouse buttons come right after
// Enter and after keypad 0, and the skip latch advances where advancing is allowed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "meswnd/mes_button_parts.h"
#include "meswnd/mes_button_table.h"
#include "script/game_parts.h"
#include "ui/hover.h"
#include "ui/select.h"
#include "ui/shared_parts.h"

class CSpriteLayer;
class ScreenAnimation;

class CMesButton : public ISelect, public IMesWnd {
 public:
  // Byte flag that opens the notebook button.
  static constexpr int32_t kNotebookFlag = 899;
  // The channel of the bar's sounds.
  static constexpr int32_t kBarSoundChannel = 4;
  static constexpr uint32_t kSkipIndicatorPriority = 75;
  // Script value 68: jumping ahead (scene skip) is off.
  static constexpr size_t kValueJumpDisabled = 68;

  // advanceAllowed: the window advances on the skip latch and on read-skip; the choice menu does not.
  CMesButton(const ScreenContext& context, bool advanceAllowed);
  // Lets go of the shared parts.
  ~CMesButton() override;

  // Holds the shared parts, made first when nobody holds them: 1, or 0 with nothing of them
  // left, so that a later call tries again (a failure is told). A screen holds them once however
  // often it asks; the last screen to let go frees them.
  virtual int32_t CreateParts();
  virtual void ReleaseParts();
  MesButtonParts& Parts() { return partsHold_.Get(); }

  // Copies the button's picture in the state into its sprite; withHint shows the id's hint too
  // (an id without a picture only that).
  void DrawButton(int32_t id, ItemState state, bool withHint = false);
  // Buttons 0-13, each in its current state.
  void DrawAllButtons(bool fromChoice);
  // The hovered id becomes the button under the pointer in the list the bar answers to; only a
  // change draws: the button left in its state, the one entered (lit when it is at rest) with its
  // hint.
  void TrackHover(bool fromChoice);
  // The list the pointer is looked up in: the current one for the choice menu; for the window
  // the closed bar's while the bar is closed or skipping, else the open bar's.
  CHitAreaList* HoverList(bool fromChoice);

  // The balloon that explains the button, next to its area in the current list (mes_button_hint.cpp).
  // Look 1 shows it at once, look 0 only marks it shown for the next redraw. The window body,
  // no button, a disabled press, a hidden hide button, a hidden menu button and hints switched
  // off in the settings hide it instead.
  void ShowHint(int32_t id, int32_t look);
  void HideHint();
  // Draws the player's eye to the notebook: its hint shown and its button blinking a few times,
  // the bar opened for it when closed and closed again after; a skip input cuts it short.
  void ShowNotebookHint() override;

  bool IsShown() override { return shown_ != 0; }
  // The click wait of a screen that shows no message of its own: the message id and the mode
  // taken, the loop run with history recording off; the result the loop left.
  CScriptValue WaitClick(const CScriptValue& messageId, const CScriptValue& argument) override;

  // The read record's bit of the current message, or true when every message counts as read
  // or the message has no id. A message beyond the record is unread; that is reported once.
  bool IsCurrentMessageRead();
  void MarkCurrentMessageRead();
  void SetCurrentMessageId(int32_t id) { Parts().messageId = id; }
  int32_t GetCurrentMessageId() { return Parts().messageId; }
  // Script value 69: every message counts as read.
  virtual bool IsForcedRead();

  // The state of a button: at rest, on or off (the lit look is the tracker's).
  ItemState GetButtonState(int32_t id, bool fromChoice);
  mes_button::Conditions ReadConditions(bool fromChoice);

  bool IsSkipLatchOn();
  void SetSkipLatch(bool on);

  int32_t GetHoveredId() const { return hover_.Current(); }

  // The message's voice: the channel's name taken as the voice name (none when the channel holds
  // none); true when voices are on and the player's switches let the name play.
  bool VoiceTest(int32_t channel);
  // The voice state from the test; the voice played again unless Ctrl is held.
  virtual void PlayVoice(int32_t channel);
  // Without force, and unless the player's setting lets a click end voices, only channel 0's
  // name is forgotten and the voice plays on; else the channel stops.
  virtual void StopVoice(int32_t channel, bool force);
  void ReplayVoice() { PlayVoice(0); }
  void StopReplayVoice() { StopVoice(0, false); }
  bool IsVoicePlaying(int32_t channel = 0);
  int32_t GetVoiceState() const { return voiceState_; }

  // The action of a decided button; may change the id (100: a disabled button, -2: the message
  // advances, the id itself: the screen opens what the button names).
  void HandleButtons(int32_t& id, bool fromChoice);
  // Scene skip: the skip latch on, the skip indicator shown, the scene-skip setting on (the main
  // loop then runs without pause and text is not drawn), the shared flags merged into flag file 0.
  void StartSceneSkip();
  // Scene skip off without a restart: the setting, the latch and the indicator.
  void StopSceneSkip() override;
  // The bar's buttons slide up into view, or down out of it (the menu button too withMenu).
  void OpenBar(bool fromChoice);
  void CloseBar(bool fromChoice, bool withMenu);

 protected:
  std::span<const KeyBinding> GetKeyTable() const override;
  // Read-skip advances a read message once its earliest time has come.
  bool OnNoKey() override;
  std::optional<uint32_t> GetNextDeadline() override;
  // The skip latch's key: hovered id := advance, then OnDecide.
  void OnSkipLatchKey();

  bool ReadSkipApplies();
  int32_t ScriptValue(size_t n);

  // The id the handlers act on: the button under the pointer as Update last found it, or what a
  // handler put there (kAdvance, kNoButton).
  HoverTracker hover_;
  int32_t waitMode_ = 0;
  int32_t shown_ = 0;
  uint32_t readSkipTime_ = 0;
  uint32_t autoTime_ = 0;
  std::string voiceName_;
  int32_t voiceState_ = 0;
  int32_t advanceAllowed_ = 0;
  uint8_t autoFlag_ = 0;

 private:
  bool MakeParts(MesButtonParts& parts);
  // The decide (or cancel) sound, the button pressed until the decide keys are let go.
  void Press(int32_t id);
  void PlayBarAnimation(bool open, bool fromChoice, bool withMenu);

 protected:
  // The bar's slide as steps of the animation, which the caller plays.
  void QueueBarSlide(ScreenAnimation& animation, bool open, bool fromChoice, bool withMenu);
  // The menu button alone, when it is not already where the slide would take it.
  void QueueMenuSlide(ScreenAnimation& animation, bool open);
  // The sprite layer of text register 53; one that is not registered is a script error (null).
  CSpriteLayer* FindMessageLayer();

 private:
  int32_t reportedOverrun_ = -1;
  PartsHold<MesButtonParts> partsHold_;
};
