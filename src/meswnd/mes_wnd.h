// The message window: the story's text revealed cell by cell from the page the script drew, the
// speaker's name, the click prompt, auto and read-skip advance, the window's colour, its opening
// and closing, and dragging it; the button bar comes from CMesButton. One object lives for the
// whole game; the script waits on it after every message.
//
// The parts (sprites, the bar's shared parts, the fonts) are made on first use and again after a
// failure, which is told through the script-error path, so a game without the window's pictures
// still starts and says what is missing when a message waits.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "meswnd/arrow_keys.h"
#include "meswnd/mes_button.h"
#include "meswnd/message_reveal.h"
#include "meswnd/prompt_anime.h"
#include "ui/right_click_rule.h"

class CGlyphFont;
class CSpriteAnime;
class CSpriteLayer;
class ScreenAnimation;

class CMesWnd : public CMesButton, private IRightClickScreen {
 public:
  static constexpr int32_t kTextLeft = 280;
  static constexpr int32_t kTextTop = 66;
  static constexpr int32_t kTextRight = 1120;
  static constexpr int32_t kTextBottom = 202;
  static constexpr int32_t kPageLayer = 1;
  static constexpr int32_t kPromptX = 1126;

  explicit CMesWnd(const ScreenContext& context);
  ~CMesWnd() override;

  // IMesWnd
  void ShowWindowAnimated(bool animated) override;
  void ApplyWindowColor() override;
  void ResetWindow() override;
  // The notebook hint once the window's parts are there.
  void ShowNotebookHint() override;
  IEmoteFace* GetEmoteFace() override { return face_.get(); }
  // The base's, and the animated characters' lip sync with the voice.
  void PlayVoice(int32_t channel) override;
  void StopVoice(int32_t channel, bool force) override;
  CScriptValue WaitClick(const CScriptValue& messageId, const CScriptValue& argument) override;
  void Show() override { ShowWindowAnimated(true); }
  void Hide() override;
  CScriptValue DoModal() override { return WaitClick(CScriptValue(-1), CScriptValue(0)); }

  // The window's own parts: 1 once made (they are made at most once).
  int32_t CreateParts() override;
  void ReleaseParts() override;
  // Opens the window with the steps of the animation given, which may carry other sprites' steps
  // to play with it (the choice menu's fade), and plays it blocking. False, with nothing played,
  // while the window is shown, its parts are missing or scenes are skipped.
  bool PlayOpenAnimation(ScreenAnimation& animation, bool animated);
  // The speaker's name of the newest message drawn at once.
  void RedrawLastLog();
  // Hides everything at once, without animation.
  void HideWindowNow() override;
  // The text sprite emptied.
  void ClearTextLayer() override;

  bool IsRevealing() const { return revealing_ != 0; }
  bool IsPromptShown() const { return promptShown_ != 0; }
  int32_t GetWindowTop() const { return windowTop_; }
  CSpriteLayer* GetWindowSprite() { return windowSprite_.get(); }
  CSpriteLayer* GetTextSprite() { return textSprite_.get(); }
  CPronptAnm& GetPrompt() { return prompt_; }

 protected:
  void Begin() override;
  void End() override;
  void Update() override;
  std::optional<uint32_t> GetNextDeadline() override;
  void OnKeyDecide() override;
  void OnCtrl() override;
  void OnLeftClick() override;
  void OnMouseDrag() override;
  void OnKeyBackspace() override;
  // The arrows put the pointer on a button or in the window, then wait for their key's release.
  void OnArrow(Arrow arrow) override;
  void OnWheel(int32_t value) override;
  void OnDecide() override;
  void OnCancel() override;

 private:
  bool EnsureParts();
  void ShowWholePage(bool startPrompt);
  void RevealNextChar();
  void StartPrompt();
  void Advance();
  // Waits for the decide or cancel keys' release, as the base does.
  void WaitDecideRelease() { ISelect::OnDecide(); }
  bool CompletedOrOpened(bool waitAfterOpening);
  void WaitCancelRelease() { ISelect::OnCancel(); }
  void ResetClicks();
  // The backlog over the window, when the history holds a message; the window reopened after.
  void OpenBacklog();
  void PlaceWindow(int32_t top);
  void StartDrag();
  // One frame of a drag; false when the drag ended.
  bool DragStep();
  // Read-skip applies: it is on and the message is read.
  bool ReadSkipHere() { return Parts().readSkipFlag != 0 && IsCurrentMessageRead(); }
  bool SkipInstant();
  void StopReadSkip();
  // What a right click does by the player's setting (right_click_rule.h).
  void HideByRightClick() override;
  void AutoReadSwitched(bool on) override;
  void ReadSkipSwitched(bool on) override;
  void ShowAfterMenu() override;
  // Auto mode's advance, when its voices and its time allow: true when the message advanced.
  bool AutoAdvance();
  void LoopVoice();
  // The prompt's look: 0 while the message's voice plays, else 1.
  int32_t PromptLook();
  // Asks for a frame with the window's sprites as they are.
  void RefreshWindow();
  // The game's expression sequence player, when the game parts have one.
  IFaceVoice* FaceVoice();
  // The stage of animated characters, when the game has one.
  IEmoteCharacters* EmoteStage();

  std::unique_ptr<CSpriteLayer> windowSprite_;
  std::unique_ptr<CSpriteLayer> textSprite_;
  std::unique_ptr<CSpriteLayer> promptSprite_;
  std::unique_ptr<CSpriteAnime> promptAnime_;
  std::unique_ptr<CGlyphFont> nameFont_;
  CPronptAnm prompt_;
  bool partsMade_ = false;
  std::unique_ptr<IEmoteFace> face_;  // none when the game has no animated characters

  int32_t clearOnOpen_ = 1;
  int32_t keepButtons_ = 0;
  int32_t revealing_ = 0;
  int32_t startPenX_ = 0;
  int32_t startPenY_ = 0;
  int32_t nextStartPenX_ = kTextLeft;
  int32_t nextStartPenY_ = kTextTop;
  int32_t revealIndex_ = -1;
  MessageReveal reveal_;
  int32_t promptShown_ = 0;
  std::vector<uint32_t> attachedResults_;
  int32_t dragging_ = 0;
  int32_t dragLastY_ = 0;
  int32_t dragPressY_ = 0;
  int32_t windowTop_ = 505;
  int32_t skipStopped_ = 0;
  bool voiceTested_ = false;   // the voice test of this wait succeeded
  std::vector<uint8_t> text_;  // the newest history entry's text
};

// Registers the message window and the choice menu as the game's screens of those ids, each
// made with the context the maker gives.
void RegisterMessageWindowScreens(ScreenContext (*makeContext)());
