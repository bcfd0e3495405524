// The save and load screens: the save slots as cards in a list that scrolls by rows of two, the
// page, scroll and delete buttons, the newest quick and auto save buttons, the system tabs and a
// help line for whatever is under the pointer. ISaveLoad draws and drives both; CSaveDialog
// saves into the player's slots 0-99 and CLoadDialog loads any of the 120 slots.
//
// The screens read the save directory straight from the variable store's raw bytes and change
// the slots only through ISaveLoadSlots, so that what they draw is what the slot operations
// have written. The save screen asks for the player's note through ISaveNote.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/save_directory.h"
#include "screens/save_load_layout.h"
#include "screens/system_parts.h"

class CAppTask;
class CSpriteLayer;
class IConfirmDialog;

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
using ConfirmMaker = std::function<std::unique_ptr<IConfirmDialog>()>;

namespace save_load {

constexpr const char* kSheetName = "save_load_p.akb";
constexpr const char* kAreaName = "saveload.area";
// Depth of the confirmation boxes the screens ask.
constexpr int32_t kConfirmDepth = 118;
constexpr int32_t kConfirmLoad = 2;
constexpr int32_t kConfirmDeleteAll = 3;
constexpr int32_t kConfirmDelete = 5;

}  // namespace save_load

class ISaveLoad : public ISystemParts {
 public:
  ISaveLoad(const ScreenContext& context, save_load::ScreenKind kind);
  ~ISaveLoad() override;

  int CreateParts() override;
  void ReleaseParts() override;
  // Builds the parts on the first run; a screen whose parts cannot be built leaves the menu (-1).
  CScriptValue DoModal() override;

  void Begin() override;
  void End() override;
  void Update() override;
  void OnWheel(int32_t value) override;
  void OnMouseDrag() override;
  void OnKeyUp() override;
  void OnKeyDown() override;
  void OnKeyLeft() override;
  void OnKeyRight() override;
  void OnCancel() override;
  void OnDecide() override;

  void SetSlots(ISaveLoadSlots* slots) { slots_ = slots; }
  void SetSlots(std::unique_ptr<ISaveLoadSlots> slots) {
    ownedSlots_ = std::move(slots);
    slots_ = ownedSlots_.get();
  }
  void SetConfirmMaker(ConfirmMaker maker) { confirmMaker_ = std::move(maker); }
  // The task list of the open and close animations (null: the application's). For tests.
  void SetAnimationTaskList(CAppTask* tasks) { animationTasks_ = tasks; }

  void DrawScreen(int32_t page, int32_t rowInPage);
  void DrawList(int32_t page, int32_t rowInPage, bool withButtons);
  void DrawItem(int32_t id, int32_t state, bool redraw);
  void DrawCard(int32_t slot, int32_t place, int32_t state);
  void DrawQuickButton(int32_t state);
  void DrawAutoButton(int32_t state);
  void DrawDigits(ILayer* target, int32_t x, int32_t y, const std::string& text);
  void DrawScrollThumb(int32_t state, bool redraw);
  int32_t RowFromPointer();
  void DragScrollBar();
  void DeleteSlot(int32_t slot);
  void DeleteAll();

  int32_t GetTopRow() const { return topRow_; }
  int32_t GetHighlighted() const { return highlighted_; }
  bool IsDeleteMode() const { return deleteMode_ != 0; }
  int32_t GetSelectedSlot() const { return selectedSlot_; }
  save_load::ScreenKind GetKind() const { return kind_; }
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
  // Asks the confirmation of the kind: true to go on.
  bool Confirm(int32_t kind, bool goOnWhenNotShown);
  void DrawHelpLine(int32_t id);
  // Fills the thumbnail bitmap with the slot's picture: false when it has none.
  bool ReadThumbnail(int32_t slot);
  void DrawNewestButton(uint32_t index, int32_t state, int32_t slot, platform::Point date, platform::Point time,
                        platform::Point thumbnail);
  // The cards of the shown rows and the rows around them, copied to the list.
  void DrawRows();
  void DrawNewestButtons();
  void Show();
  void MoveByArrow(int arrow, uint32_t scanCode);
  void ScrollTo(int32_t row);
  void UpdateAnythingToDelete();
  // Leaves the delete mode with the buttons redrawn.
  void LeaveDeleteMode();

  save_load::ScreenKind kind_;
  int32_t highlighted_ = -1;
  int32_t topRow_ = 0;
  uint32_t anythingToDelete_ = 0;
  uint32_t deleteMode_ = 0;
  int32_t selectedSlot_ = -1;
  ISaveLoadSlots* slots_ = nullptr;
  std::unique_ptr<ISaveLoadSlots> ownedSlots_;
  ConfirmMaker confirmMaker_;
  std::unique_ptr<CSpriteLayer> background_;
  CAppTask* animationTasks_ = nullptr;
  // Whether this screen counts among the holders of the parts both screens share.
  bool holdsParts_ = false;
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
