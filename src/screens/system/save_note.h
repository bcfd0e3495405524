// The save note box: the save screen asks it before saving into a slot, with the slot's comment
// in a text field the player can keep, extend, clear or shorten. It looks like the confirmation
// of kind 0 (an empty slot) or 1 (a used slot), taller, with the field, a clear button and the
// do-not-ask mark; a kind switched off is saved without asking and without a comment.
//
// Text arrives through the input method (letters typed straight, or compositions, which are shown
// in the field while they run), in Shift-JIS, and never grows past 32 bytes: what does not fit is
// cut at a whole character.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/ime.h"
#include "screens/system/dialog.h"

class CGlyphFont;

class CSaveNote final : public CDialogBox {
 public:
  static constexpr int32_t kTextLimit = 32;  // bytes of Shift-JIS
  static constexpr uint32_t kCaretBlinkMs = 300;
  // What "savenote.area" may hold: yes and no, the mark and the clear button.
  static constexpr HitAreaGroup kKnownAreas[] = {{0, 2}, {1, 1}, {2, 1}};

  explicit CSaveNote(const ScreenContext& context);
  ~CSaveNote() override;

  // 1 when the box is ready for DoModal, 0 when the kind (0 empty slot, 1 used slot) is switched
  // off and nothing is shown, -1 when it cannot be made. DoModal then gives 0 to save with the
  // text, 1 (no) or -1 (cancelled) not to save.
  int32_t Run(const std::string& comment, bool used);
  const std::string& GetText() const { return text_; }
  CSpriteLayer* GetTextLayer() const { return textLayer_.get(); }

  void Begin() override;
  void End() override;
  void Update() override;
  void OnDecide() override;
  void OnKeyBackspace() override;

 protected:
  void DrawBox() override;
  bool HasMark() const override { return true; }
  std::span<const SheetCut> ItemCuts() const override;
  const char* AreaName() const override { return "savenote.area"; }
  std::span<const HitAreaGroup> KnownAreas() const override { return kKnownAreas; }
  platform::Point FrameInSheet() const override;
  std::span<const ArrowMoves> ArrowTable() const override;
  std::vector<CSpriteLayer*> ShownLayers() const override { return {layer_.get(), textLayer_.get()}; }
  void DrawItem(int32_t item, ItemState state) override;
  std::optional<uint32_t> GetNextDeadline() override { return caretTime_; }

 private:
  // The field's text and the caret, from the start of the layer.
  void DrawText();
  void DrawCaret();
  // Entry from here on only (a composition under way is dropped), with room for what is left.
  void RestartEntry();
  // Runs the composition under way in the field and adds what it finished with.
  void TakeComposition();

  std::string text_;
  std::unique_ptr<CGlyphFont> font_;
  std::unique_ptr<CSpriteLayer> textLayer_;
  uint32_t caretTime_ = 0;
  bool caretOn_ = false;
  int32_t roomLeft_ = kTextLimit;
  CIme ime_;
  std::string composing_;  // what the field shows of the composition under way
};
