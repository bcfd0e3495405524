// The save and load screens: the save slots as cards in a list that scrolls by rows of two, the
// page, scroll and delete buttons, the newest quick and auto save buttons, the system tabs and a
// help line for whatever is under the pointer. ISaveLoad draws and drives both; CSaveDialog
// saves into the player's slots 0-99 and CLoadDialog loads any of the 120 slots.
//
// The screens read the save directory straight from the variable store's raw bytes and change
// the slots only through the context's save slots, so that what they draw is what the slot
// operations have written. The save screen asks for the player's note through ISaveNote.
//
// What is drawn changes only with what the player does: the item under the pointer is drawn
// highlighted when the pointer comes onto it and the help line says what it does, so a pointer
// resting anywhere draws nothing; the thumb's drag blocks between the pointer's moves.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "save/save_directory.h"
#include "screens/system/save_load_layout.h"
#include "screens/system/system_parts.h"
#include "ui/help_line.h"
#include "ui/hover.h"
#include "ui/shared_parts.h"

class CSpriteLayer;

// The box in which the player confirms a save and types its note; the game's own (save_note.h)
// unless the screen is given another.
class ISaveNote {
 public:
  virtual ~ISaveNote() = default;
  // 1 shown (DoModal runs it), 0 the confirmation is switched off, -1 it could not be made.
  virtual int32_t Run(const std::string& note, bool used) = 0;
  // Integer 0: save with the text.
  virtual CScriptValue DoModal() = 0;
  virtual std::string GetText() const = 0;
};

using SaveNoteMaker = std::function<std::unique_ptr<ISaveNote>()>;

namespace save_load {

constexpr const char* kSheetName = "save_load_p.akb";
constexpr const char* kAreaName = "saveload.area";
// Depth of the confirmation boxes the screens ask.
constexpr int32_t kConfirmDepth = 118;
constexpr int32_t kConfirmLoad = 2;
constexpr int32_t kConfirmDeleteAll = 3;
constexpr int32_t kConfirmDelete = 5;

// The parts both screens share while either holds them: the sheet, the card layer (six rows of
// two cards), the caption layer, the shade, the help line's canvas and the thumbnail.
struct SharedSaveLoadParts {
  std::unique_ptr<CSpriteLayer> sheet;
  std::unique_ptr<CSpriteLayer> cards;
  std::unique_ptr<CSpriteLayer> caption;
  std::unique_ptr<CSpriteLayer> shade;
  std::unique_ptr<CSpriteLayer> help;
  std::unique_ptr<CSpriteLayer> thumbnail;

  // The frame the sheet is attached to (set by the build).
  system_frame::Parts* frame = nullptr;

  SharedSaveLoadParts();
  ~SharedSaveLoadParts();
  // Frees every part, and takes the sheet off the frame when it stands there.
  void Free();
};

}  // namespace save_load

class ISaveLoad : public ISystemParts {
 public:
  ISaveLoad(const ScreenContext& context, save_load::ScreenKind kind);
  ~ISaveLoad() override;

  int CreateParts() override;
  void ReleaseParts() override;

  bool PrepareStep() override;
  void Begin() override;
  void End() override;
  void Update() override;
  void OnWheel(int32_t value) override;
  void OnMouseDrag() override;
  void OnArrow(Arrow arrow) override;
  void OnCancel() override;
  void OnDecide() override;

  void DrawScreen(int32_t page, int32_t rowInPage);
  void DrawList(int32_t page, int32_t rowInPage, bool withButtons);
  // Draws the item of a hit id in a state, and the help line for the item under the pointer;
  // true when anything was drawn (with redraw, a frame is asked for then).
  bool DrawItem(int32_t id, ItemState state, bool redraw);
  void DrawCard(int32_t slot, int32_t place, ItemState state);
  void DrawQuickButton(ItemState state);
  void DrawAutoButton(ItemState state);
  void DrawDigits(ILayer* target, int32_t x, int32_t y, const std::string& text);
  void DrawScrollThumb(ItemState state, bool redraw);
  int32_t RowFromPointer();
  void DragScrollBar();
  void DeleteSlot(int32_t slot);
  void DeleteAll();

  int32_t GetTopRow() const { return topRow_; }
  bool IsDeleteMode() const { return deleteMode_ != 0; }
  int32_t GetSelectedSlot() const { return selectedSlot_; }
  CSpriteLayer* GetCardLayer() const;
  // The delete buttons' sprites.
  CSpriteLayer* GetDeleteButton(uint32_t index) const;

 protected:
  // The screen's own part of the decide: cards and the newest buttons.
  virtual void DecideOwn(uint32_t group, uint32_t index) = 0;
  // The screen's background picture, loaded as the screen begins.
  virtual const char* BackgroundName() const = 0;

  // The slot's entry in the save directory of the variable store (empty when there is none).
  SaveSlotEntry Slot(int32_t slot) const;
  int32_t LastOrdinarySlot() const;
  bool IsUsed(int32_t slot) const { return Slot(slot).used; }
  // Asks the confirmation of the kind: true to go on (never when the box cannot be made).
  bool Confirm(int32_t kind);
  // Shows the help text of the item (none: the text for no item); true when the line changed.
  bool DrawHelpLine(int32_t id);
  // Fills the thumbnail bitmap with the slot's picture: false when it has none.
  bool ReadThumbnail(int32_t slot);
  void DrawNewestButton(uint32_t index, ItemState state, int32_t slot, platform::Point date, platform::Point time,
                        platform::Point thumbnail);
  // The cards of the shown rows and the rows around them, copied to the list.
  void DrawRows();
  void DrawNewestButtons();
  void Show() override { PlayOpen(); }
  bool PartsReady() const override { return parts_.IsHeld(); }
  // The delete buttons slide with the tabs.
  void AnimateOwnParts(ScreenAnimation& animation, bool open) override;
  void HideOwnParts() override;
  // Highlights what came under the pointer and puts back what it left, without a frame; true when
  // anything was drawn.
  bool FollowPointer();
  // The list from the row (kept within the rows there are), with the item under the pointer
  // highlighted, without a frame; false when the list was there already.
  bool ScrollTo(int32_t row);
  void UpdateAnythingToDelete();
  // What a run shows first, in the order a run makes it: the slots read, the background and hit
  // areas loaded (the background left hidden), then the first page drawn on the work layers.
  void LoadPage();
  void DrawFirstPage();
  // The delete buttons and the list with the newest buttons as the delete mode and the slots
  // are now, and a frame.
  void DrawDeleteState();
  // Leaves the delete mode with the buttons redrawn.
  void LeaveDeleteMode();

  // The context's save slots (none: nothing is saved, loaded or deleted).
  ISaveLoadSlots* Slots() const { return context_.saveSlots; }

  save_load::ScreenKind kind_;
  // The item under the pointer, drawn highlighted.
  HoverTracker hover_;
  HelpLine helpLine_;
  int32_t topRow_ = 0;
  uint32_t anythingToDelete_ = 0;
  uint32_t deleteMode_ = 0;
  int32_t selectedSlot_ = -1;
  std::unique_ptr<CSpriteLayer> background_;
  PartsHold<save_load::SharedSaveLoadParts> parts_;
  // How much of the next run's first frame was made ahead of it (PrepareStep).
  enum class Prepared { kNothing, kParts, kLoaded, kDrawn };
  Prepared prepared_ = Prepared::kNothing;

 private:
  class ThumbDrag;
};

class CSaveDialog final : public ISaveLoad {
 public:
  explicit CSaveDialog(const ScreenContext& context);
  ~CSaveDialog() override;
  void SetSaveNoteMaker(SaveNoteMaker maker) { noteMaker_ = std::move(maker); }

 protected:
  void DecideOwn(uint32_t group, uint32_t index) override;
  const char* BackgroundName() const override { return "save_bg.akb"; }

 private:
  void SaveCard(int32_t slot, int32_t index);
  SaveNoteMaker noteMaker_;
};

class CLoadDialog final : public ISaveLoad {
 public:
  explicit CLoadDialog(const ScreenContext& context);
  ~CLoadDialog() override;

 protected:
  void DecideOwn(uint32_t group, uint32_t index) override;
  const char* BackgroundName() const override { return "load_bg.akb"; }
};
