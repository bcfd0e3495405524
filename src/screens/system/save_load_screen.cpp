// The save and load screens' parts, run, input and decide (their drawing: save_load_draw.cpp).
#include "screens/system/save_load_screen.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "screens/system/save_load_arrows.h"
#include "screens/system/save_note.h"
#include "script/confirmation.h"
#include "script/game_parts.h"
#include "script/script_flags.h"
#include "ui/hit_id.h"
#include "ui/screen_animation.h"
#include "ui/scroll_bar.h"

using namespace save_load;

namespace {

constexpr uint32_t kShadeColour = 0x80000000;

// The delete buttons ride on two spare tab sprites.
constexpr size_t kDeleteSprites[2] = {10, 11};
// Each entry pairs with the sprite of the same index above: button 0 is tab sprite 10 at x 887,
// button 1 is sprite 11 at x 947.
constexpr int32_t kDeleteButtonX[2] = {887, 947};

// Where the sheet holds the tab images and the help bar's background.
constexpr int32_t kTabSheetX = 832;
constexpr int32_t kTabSheetY = 547;
constexpr int32_t kHelpBarSheetX = 832;
constexpr int32_t kHelpBarSheetY = 830;

// The game's own note box.
class SaveNoteBox final : public ISaveNote {
 public:
  explicit SaveNoteBox(const ScreenContext& context) : box_(context) {}
  // SaveCard reads the result: 0 saves at once without a note, 1 goes on to DoModal for the text,
  // and anything else gives the save up.
  int32_t Run(const std::string& note, bool used) override { return box_.Run(note, used); }
  CScriptValue DoModal() override { return box_.DoModal(); }
  std::string GetText() const override { return box_.GetText(); }

 private:
  CSaveNote box_;
};

// One set of parts serves both screens. It is a function-local static, so it is built on the first
// call, and every ISaveLoad binds its parts_ to it in the constructor.
SharedParts<SharedSaveLoadParts>& SharedSaveLoad() {
  static SharedParts<SharedSaveLoadParts> parts;
  return parts;
}

}  // namespace

// --- Parts ------------------------------------------------------------------------------------------

SharedSaveLoadParts::SharedSaveLoadParts() = default;
SharedSaveLoadParts::~SharedSaveLoadParts() = default;

// The frame is only borrowed, so its pointer is dropped and not deleted. Its sheet pointer is
// cleared before the sheet is destroyed, or it would dangle; the comparison leaves alone a sheet
// that someone else has attached since.
void SharedSaveLoadParts::Free() {
  if (frame && frame->sheet == sheet.get()) frame->sheet = nullptr;
  frame = nullptr;
  thumbnail.reset();
  help.reset();
  shade.reset();
  caption.reset();
  cards.reset();
  sheet.reset();
}

ISaveLoad::ISaveLoad(const ScreenContext& context, ScreenKind kind)
    : ISystemParts(context), kind_(kind), helpLine_(system_frame::kHelpLineLook), parts_(SharedSaveLoad()) {}

// A virtual call in a destructor does not reach a derived class, so the qualified name says which
// version runs. The derived destructors have already released by then, so releasing must bear
// being repeated.
ISaveLoad::~ISaveLoad() { ISaveLoad::ReleaseParts(); }

// Returns 1 when the frame's parts and the shared ones are both held, else 0 with the base parts
// given back. The base goes first because the shared parts keep a pointer to its frame.
int ISaveLoad::CreateParts() {
  if (ISystemParts::CreateParts() == 0) return 0;
  // Has to be read before Take, which makes this screen a holder itself.
  const bool first = SharedSaveLoad().CountHolders() == 0;
  const auto build = [this](SharedSaveLoadParts& parts) {
    parts.frame = &Frame();
    parts.sheet.reset(LoadPictureSprite(kSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    const auto make = [this](int32_t w, int32_t h) {
      return std::unique_ptr<CSpriteLayer>(CreateSprite(0, 0, w, h, CSprite::kNoPriority, ILayer::kTexture));
    };
    // These layers are made without a priority, which keeps them off the draw list: they are
    // surfaces to copy from, as ThumbDrag does with the cards, and are not shown themselves.
    parts.cards = make(kCardLayerWidth, kCardLayerHeight);
    parts.caption = make(kCaptionWidth, kCaptionHeight);
    parts.shade = make(kCardWidth, kCardHeight);
    parts.help = make(system_frame::kHelpSpriteWidth, system_frame::kHelpSpriteHeight);
    parts.thumbnail = make(kThumbWidth, kThumbHeight);
    // One missing piece fails the whole build, so code that holds the parts need not expect a
    // half-filled set. The check also has to come before the shade is filled.
    if (!parts.sheet || !parts.cards || !parts.caption || !parts.shade || !parts.help || !parts.thumbnail) return false;
    ScreenRenderLock lock(*this);
    parts.shade->FillRect(0, 0, kCardWidth, kCardHeight, kShadeColour, 1);
    return true;
  };
  bool held = false;
  // Both handlers leave held false, so a throw ends in the same clean-up below as a build that
  // returned false. Only the CString kind is reported to the player.
  try {
    held = parts_.Take(build);
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  if (!held) {
    ISystemParts::ReleaseParts();
    return 0;
  }
  if (first) AttachSheet(parts_.Get().sheet.get(), kTabSheetX, kTabSheetY, 0, 0, kHelpBarSheetX, kHelpBarSheetY);
  return 1;
}

// The shared parts go before the base's, because freeing them still writes to the frame. Resetting
// prepared_ makes the next PrepareStep begin again with MakeReady.
void ISaveLoad::ReleaseParts() {
  prepared_ = Prepared::kNothing;
  parts_.Release(*this);
  ISystemParts::ReleaseParts();
}

CSpriteLayer* ISaveLoad::GetCardLayer() const { return SharedSaveLoad().Get().cards.get(); }

// The pointer stays owned by the frame's tab sprite; an index above 1 gives null.
CSpriteLayer* ISaveLoad::GetDeleteButton(uint32_t index) const {
  return index < 2 ? Frame().tabs[kDeleteSprites[index]].get() : nullptr;
}

// Without flags or a directory in them, or for a negative slot, this gives a default entry, so
// callers can ask without checking first.
SaveSlotEntry ISaveLoad::Slot(int32_t slot) const {
  if (!context_.flags || slot < 0 || !CSaveDirectory::HoldsDirectory(context_.flags->raw)) return {};
  return CSaveDirectory(context_.flags->raw).Get(static_cast<uint32_t>(slot));
}

int32_t ISaveLoad::LastOrdinarySlot() const {
  if (!context_.flags || !CSaveDirectory::HoldsDirectory(context_.flags->raw)) return 0;
  return CSaveDirectory(context_.flags->raw).GetLastOrdinarySlot();
}

// Looks at slots 0-109 only, the ones DeleteSlot accepts. If slot 112 is the only one used, the
// flag stays 0 and both delete buttons do nothing.
void ISaveLoad::UpdateAnythingToDelete() {
  anythingToDelete_ = 0;
  for (int32_t slot = 0; slot < kFirstAutoSlot; ++slot) {
    if (IsUsed(slot)) anythingToDelete_ = 1;
  }
}

// --- Run ------------------------------------------------------------------------------------------

bool ISaveLoad::PrepareStep() {
  // Each call does one stage, so the work can be spread out: parts, then data, then drawing. True
  // means another stage remains; false means either that the page is drawn or that MakeReady
  // failed, in which case the stage is unchanged and a later call tries again.
  switch (prepared_) {
    case Prepared::kNothing:
      if (!MakeReady()) return false;
      prepared_ = Prepared::kParts;
      return true;
    case Prepared::kParts:
      LoadPage();
      prepared_ = Prepared::kLoaded;
      return true;
    case Prepared::kLoaded:
      DrawFirstPage();
      prepared_ = Prepared::kDrawn;
      return false;
    case Prepared::kDrawn:
      break;
  }
  return false;
}

// Does whatever PrepareStep has not reached; the comparisons rely on the stages being declared in
// order. MakeReady is not called here, so the parts must exist already. Going back to kNothing
// makes the next run load and draw afresh.
void ISaveLoad::Begin() {
  running_ = 1;
  closeMode_ = 0;
  if (prepared_ < Prepared::kLoaded) LoadPage();
  if (prepared_ < Prepared::kDrawn) DrawFirstPage();
  prepared_ = Prepared::kNothing;
  if (background_) background_->SetVisible(1);
  Show();
}

void ISaveLoad::LoadPage() {
  deleteMode_ = 0;
  hover_.Forget();
  // The directory is reloaded first, since both the selected slot and the deletable flag below are
  // read from it.
  if (Slots()) Slots()->ReloadDirectory();
  selectedSlot_ = LastOrdinarySlot();
  UpdateAnythingToDelete();
  for (uint32_t i = 0; i < 2; ++i) {
    CSpriteLayer* button = GetDeleteButton(i);
    if (!button) continue;
    // A button already on screen keeps its shown place, while a hidden one waits at the place from
    // which AnimateOwnParts slides it in.
    button->SetPosition(kDeleteButtonX[i], button->IsVisible() ? system_frame::kTabShownY : system_frame::kTabHiddenY);
  }
  try {
    // At the base picture's priority, over the base and under the work layers. Sprites of one
    // priority are drawn in the order they hold on the draw list, and a picture loaded as a new
    // texture sprite joins the list at priority 0 before it is raised, so it would keep its place
    // before the base and lie under it. Taken off and put on again, it goes after the base (a
    // frame built anew while this sprite was kept would otherwise lie over it too).
    background_.reset(LoadPictureSprite(BackgroundName(), background_.release(), ILayer::kTexture,
                                        system_frame::kBasePriority, nullptr, 0, 0));
    if (background_) {
      background_->SetPriority(CSprite::kNoPriority);
      background_->SetPriority(system_frame::kBasePriority);
      background_->SetAlpha(255);
      // Shown as the run begins: the page may be made while another picture is on screen.
      background_->SetVisible(0);
    }
    LoadHitAreas(kAreaName, kKnownAreas);
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  // Attached on every run and not just at creation, because the frame's sheet pointer may have
  // been set to another sheet in between.
  AttachSheet(parts_.Get().sheet.get(), kTabSheetX, kTabSheetY, 0, 0, kHelpBarSheetX, kHelpBarSheetY);
}

void ISaveLoad::DrawFirstPage() { DrawScreen(0, StartingTopRow(kind_, selectedSlot_, IsUsed(selectedSlot_))); }

// Closing slides both buttons out. Opening slides in only those not yet visible, so a button that
// is already up does not repeat its entrance.
void ISaveLoad::AnimateOwnParts(ScreenAnimation& animation, bool open) {
  for (uint32_t i = 0; i < 2; ++i) {
    CSpriteLayer* button = GetDeleteButton(i);
    if (!open) {
      animation.Slide(button, kDeleteButtonX[i], system_frame::kTabShownY, system_frame::kTabHiddenY, false);
    } else if (button && !button->IsVisible()) {
      animation.Slide(button, kDeleteButtonX[i], system_frame::kTabHiddenY, system_frame::kTabShownY, true);
    }
  }
}

void ISaveLoad::End() { CloseScreen(); }

void ISaveLoad::HideOwnParts() {
  if (background_) background_->Hide();
}

bool ISaveLoad::FollowPointer() {
  // An item draws its own help line; only the pointer leaving every item empties the line here.
  bool drew = false;
  // The draw call stands left of || on purpose: the other way round, an earlier true would skip
  // the drawing of later items. The result tells the caller whether a redraw is due.
  StepHover(
      hover_, HitTestCursor(), [&](int32_t id, ItemState state) { drew = DrawItem(id, state, false) || drew; },
      [&](int32_t id) {
        if (HitId::IsNone(id)) drew = DrawHelpLine(HitId::kNone) || drew;
      });
  return drew;
}

void ISaveLoad::Update() {
  if (FollowPointer()) Host().Redraw();
}

// --- Input ----------------------------------------------------------------------------------------

bool ISaveLoad::ScrollTo(int32_t row) {
  // Callers may pass a row one past either end. The save screen's last top row is 46, where the
  // cards show slots 0 + 2 x 46 = 92 to 7 + 92 = 99; asking for 47 there comes back to 46 and
  // returns false with nothing drawn.
  row = std::clamp(row, 0, LastTopRow(kind_));
  if (row == topRow_) return false;
  DrawList(0, row, false);
  // The rows moved under a pointer that stayed where it was: the card there shows another slot
  // now, drawn in its normal state with the rest, so it is taken as newly pointed at.
  hover_.Forget();
  FollowPointer();
  return true;
}

// Only the sign of the value counts, so a larger turn still moves one row: positive towards the
// first slots, negative towards the last.
void ISaveLoad::OnWheel(int32_t value) {
  ISelect::OnWheel(value);
  bool drew = DrawHelpLine(HitId::kNone);
  if (value > 0) drew = ScrollTo(topRow_ - 1) || drew;
  if (value < 0) drew = ScrollTo(topRow_ + 1) || drew;
  if (drew) Host().Redraw();
  ISelect::OnWheel(0);
}

// A drag counts only when it starts on the bar. The hover is forgotten afterwards because the rows
// may have moved under the pointer.
void ISaveLoad::OnMouseDrag() {
  if (hover_.Current() != Id(kScroll, kScrollBar)) return;
  DragScrollBar();
  hover_.Forget();
}

// The arrow moves the real cursor to the target item, and Update then highlights it as if the
// mouse had gone there. Waiting for the release keeps a held key to one step.
void ISaveLoad::OnArrow(Arrow arrow) {
  const std::optional<int32_t> target = ArrowTarget(hover_.Current(), arrow);
  if (target) hitAreas_.MoveCursorToArea(static_cast<uint32_t>(*target));
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}

// Callers settle deleteMode_ before calling this, so that the buttons and cards are drawn for the
// new mode.
void ISaveLoad::DrawDeleteState() {
  DrawItem(Id(kDeleteButtons, kDeleteMode), ItemState::kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteAll), ItemState::kNormal, false);
  DrawList(0, topRow_, true);
  Host().Redraw();
}

void ISaveLoad::LeaveDeleteMode() {
  deleteMode_ = 0;
  DrawDeleteState();
}

// In delete mode the first cancel only leaves that mode and the screen keeps running; a cancel
// outside it ends the run with the result -1.
void ISaveLoad::OnCancel() {
  PlayCancelSound(0);
  if (deleteMode_) {
    LeaveDeleteMode();
    ISelect::OnCancel();
    return;
  }
  result_ = CScriptValue(-1);
  running_ = 0;
  closeMode_ = 0;
  ISelect::OnCancel();
}

bool ISaveLoad::Confirm(int32_t kind) { return AskConfirmation(kind, kConfirmDepth) == ConfirmAnswer::kYes; }

// --- Decide ---------------------------------------------------------------------------------------

void ISaveLoad::OnDecide() {
  if (HitId::IsNone(hover_.Current())) {
    ISelect::OnDecide();
    return;
  }
  const int32_t id = hover_.Current();
  const HitId hit = HitId::Of(id);
  const uint32_t index = hit.index;
  // A break means the click had no effect and falls through to the base OnDecide at the end; cases
  // that act return by themselves.
  switch (hit.group) {
    case kCards:
    case kNewest:
      DecideOwn(hit.group, index);
      return;
    case kTabs: {
      const bool leave = index == static_cast<uint32_t>(system_frame::kTabLeave);
      // The sound is handed over as a callback, so DecideTab settles whether and when it plays. A
      // false result is treated as a click without effect.
      if (!DecideTab(index, [this, leave] { leave ? PlayCancelSound(0) : PlayDecideSound(0); })) break;
      return;
    }
    case kPages: {
      // The save screen's list ends at slot 99, so it has no rows for these two pages.
      if (kind_ == ScreenKind::kSave && (index == kQuickPage || index == kAutoPage)) break;
      PlayDecideSound(0);
      DrawItem(id, ItemState::kPressed, true);
      ISelect::OnDecide();
      // Here the page is given with row 0, where scrolling gives page 0 and an absolute row. With
      // five rows to a page, page 3 begins at row 15, which is slot 30.
      DrawList(static_cast<int32_t>(index), 0, false);
      Host().Redraw();
      return;
    }
    case kScroll: {
      if (index == kScrollBar) {
        DragScrollBar();
        return;
      }
      const bool up = index == kScrollUp;
      // At either end the arrow is ignored before its pressed picture is drawn.
      if (up ? topRow_ <= 0 : topRow_ >= LastTopRow(kind_)) break;
      DrawItem(id, ItemState::kPressed, true);
      ISelect::OnDecide();
      DrawList(0, topRow_ + (up ? -1 : 1), false);
      Host().Redraw();
      return;
    }
    case kDeleteButtons: {
      if (!anythingToDelete_) break;
      if (index == kDeleteMode) {
        PlayDecideSound(0);
        // DrawDeleteState draws the buttons in their normal state, so the hover is forgotten to
        // let the next Update highlight the pointed item again.
        hover_.Forget();
        deleteMode_ = deleteMode_ ? 0 : 1;
        DrawDeleteState();
        ISelect::OnDecide();
        return;
      }
      // Delete all answers only outside delete mode; within it the click has no effect.
      if (index == kDeleteAll && !deleteMode_) {
        PlayDecideSound(0);
        DeleteAll();
        return;
      }
      break;
    }
    default:
      break;
  }
  ISelect::OnDecide();
}

// Empty slots and auto saves (110 and up) are refused without a sound or a question. Otherwise the
// state is redrawn whether or not the player agrees, which also clears the pressed picture.
void ISaveLoad::DeleteSlot(int32_t slot) {
  if (!IsUsed(slot) || slot >= kFirstAutoSlot) {
    ISelect::OnDecide();
    return;
  }
  PlayDecideSound(0);
  DrawItem(hover_.Current(), ItemState::kPressed, true);
  ISelect::OnDecide();
  if (Confirm(kConfirmDelete) && Slots()) Slots()->DeleteSlot(static_cast<uint32_t>(slot));
  // Counted again after the deletion: when the last deletable slot is gone, delete mode ends by
  // itself.
  UpdateAnythingToDelete();
  if (!anythingToDelete_) deleteMode_ = 0;
  hover_.Forget();
  DrawDeleteState();
}

void ISaveLoad::DeleteAll() {
  if (!Confirm(kConfirmDeleteAll)) return;
  if (Slots()) Slots()->DeleteAll();
  UpdateAnythingToDelete();
  deleteMode_ = 0;
  DrawItem(Id(kTabs, static_cast<uint32_t>(ownTab_)), ItemState::kNormal, false);
  DrawDeleteState();
}

// --- The scroll bar -------------------------------------------------------------------------------

// The list's arithmetic of the thumb's drag: the thumb moves by whole rows, unit pixels a row; the
// drag counts the pointer's moves into an offset from the bar's top that has no upper limit, so
// that after running past the bar's end the pointer must come back as far before the thumb
// moves again. Each change of row shows the list half a row on first.
class ISaveLoad::ThumbDrag final : public IScrollBarOwner {
 public:
  explicit ThumbDrag(ISaveLoad& screen) : screen_(screen) {}

  platform::Rect ThumbRect() override { return ThumbHitRect(screen_.kind_, screen_.topRow_); }
  // The whole screen is drawn at the new row first and the pressed thumb after it, so that the
  // thumb keeps its pressed look during the drag.
  void JumpTo(int32_t y) override {
    screen_.DrawScreen(0, save_load::RowFromPointer(screen_.kind_, y));
    screen_.DrawScrollThumb(ItemState::kPressed, true);
  }
  void Grab(int32_t y) override {
    // The offset starts from the thumb's row and not from the pointer, so grabbing the thumb off
    // its top edge does not make it jump. At row 12 of the save screen it is 10 x 12 = 120.
    offset_ = ThumbUnit(screen_.kind_) * screen_.topRow_;
    lastY_ = y;
  }
  void DragTo(int32_t y) override {
    // The top end is cut off at 0, unlike the bottom: from offset 30, moving up 50 gives 0, and
    // moving down 20 then gives 20 at once.
    offset_ = std::max(0, offset_ + y - lastY_);
    lastY_ = y;
    const int32_t row = RowFromDragOffset(screen_.kind_, offset_);
    if (row == screen_.topRow_) return;
    CSpriteLayer* lower = screen_.LowerWork();
    CSpriteLayer* cards = screen_.GetCardLayer();
    if (lower && cards) {
      ScreenRenderLock lock(screen_);
      // The layer still holds the old rows with one spare row above and below. At rest the copy
      // starts at y 130; the half step starts at 65 or 195, and 195 + 520 = 715 stays within the
      // layer's 780.
      lower->Copy(kListOrigin.x, kListOrigin.y, kShownRows.right - kShownRows.left, kShownRows.bottom - kShownRows.top,
                  cards, 0, row < screen_.topRow_ ? kHalfRowUp : kHalfRowDown, 1);
    }
    // The half step is a frame of its own: a frame only asked for would be drawn after the list
    // below has already moved to the new row.
    screen_.Host().RedrawAtOnce();
    screen_.DrawList(0, row, false);
    screen_.DrawScrollThumb(ItemState::kPressed, true);
  }
  void LetGo() override {
    // The row does not change; the list is drawn again because the drag left the thumb in its
    // pressed picture.
    screen_.DrawList(0, screen_.topRow_, false);
    screen_.Host().Redraw();
  }

 private:
  ISaveLoad& screen_;
  int32_t offset_ = 0;
  int32_t lastY_ = 0;
};

// The namespace must be written out, because the member of the same name hides the free function.
int32_t ISaveLoad::RowFromPointer() { return save_load::RowFromPointer(kind_, GetCursorPoint().y); }

void ISaveLoad::DragScrollBar() {
  // The drag's state lives on the stack and lasts for this one call, which handles the whole drag.
  ThumbDrag drag(*this);
  ::DragScrollBar(*this, drag);
}

// --- The two screens ------------------------------------------------------------------------------

CSaveDialog::CSaveDialog(const ScreenContext& context) : ISaveLoad(context, ScreenKind::kSave) {
  ownTab_ = system_frame::kTabSave;
}

// background_ is a base class member and would otherwise outlive the release of the parts;
// resetting it here makes it go first.
CSaveDialog::~CSaveDialog() {
  background_.reset();
  CSaveDialog::ReleaseParts();
}

void CSaveDialog::DecideOwn(uint32_t group, uint32_t index) {
  if (group == kNewest) {
    // The newest auto save cannot be written or deleted from this screen, so its button does
    // nothing.
    if (index != kNewestQuick) {
      ISelect::OnDecide();
      return;
    }
    if (deleteMode_) {
      DeleteSlot(kFirstQuickSlot);
      return;
    }
    // A quick save asks for neither note nor confirmation. The whole screen is drawn again
    // afterwards to show the new save.
    if (Slots()) Slots()->QuickSave(false);
    hover_.Forget();
    DrawScreen(0, topRow_);
    Host().Redraw();
    ISelect::OnDecide();
    return;
  }
  // Card 5 at top row 46 is slot 5 + 2 x 46 = 97.
  const int32_t slot = SlotOfCard(static_cast<int32_t>(index), topRow_);
  if (deleteMode_) {
    DeleteSlot(slot);
    return;
  }
  SaveCard(slot, static_cast<int32_t>(index));
}

void CSaveDialog::SaveCard(int32_t slot, int32_t index) {
  PlayDecideSound(0);
  const int32_t card = Id(kCards, static_cast<uint32_t>(index));
  DrawItem(card, ItemState::kPressed, true);
  ISelect::OnDecide();
  const SaveSlotEntry entry = Slot(slot);
  // noteMaker_, when set, supplies another note box in place of the game's own. A null box counts
  // as -1 below, so nothing is saved.
  std::unique_ptr<ISaveNote> note = noteMaker_ ? noteMaker_() : std::make_unique<SaveNoteBox>(context_);
  const int32_t shown = note ? note->Run(entry.note, entry.used) : -1;
  bool saved = false;
  if (shown == 0) {
    saved = Slots() && Slots()->SaveSlot(static_cast<uint32_t>(slot), nullptr);
  } else if (shown == 1 && note->DoModal().integer == 0) {
    const std::string text = note->GetText();
    saved = Slots() && Slots()->SaveSlot(static_cast<uint32_t>(slot), &text);
  }
  // Giving up and a failed save end alike: the card returns to its normal picture and the
  // selection stays where it was.
  if (!saved) {
    DrawItem(card, ItemState::kNormal, true);
    return;
  }
  // Set before DrawScreen, so that the card just saved is drawn as the selected one.
  selectedSlot_ = slot;
  UpdateAnythingToDelete();
  DrawScreen(0, topRow_);
  Host().Redraw();
}

CLoadDialog::CLoadDialog(const ScreenContext& context) : ISaveLoad(context, ScreenKind::kLoad) {
  ownTab_ = system_frame::kTabLoad;
}

CLoadDialog::~CLoadDialog() {
  background_.reset();
  CLoadDialog::ReleaseParts();
}

void CLoadDialog::DecideOwn(uint32_t group, uint32_t index) {
  if (group == kNewest) {
    // The newest saves sit at the start of their ranges: slot 100 for quick, 110 for auto.
    const int32_t slot = index == kNewestQuick ? kFirstQuickSlot : kFirstAutoSlot;
    if (deleteMode_ && index == kNewestQuick) {
      DeleteSlot(slot);
      return;
    }
    // Loads at once, while a card asks first. In delete mode a click on the auto button gets here
    // too, and the check keeps it from loading.
    if (!deleteMode_ && IsUsed(slot) && Slots()) Slots()->LoadSlot(static_cast<uint32_t>(slot));
    ISelect::OnDecide();
    return;
  }
  const int32_t slot = SlotOfCard(static_cast<int32_t>(index), topRow_);
  if (deleteMode_) {
    DeleteSlot(slot);
    return;
  }
  if (!IsUsed(slot)) {
    ISelect::OnDecide();
    return;
  }
  PlayDecideSound(0);
  DrawItem(Id(kCards, index), ItemState::kPressed, true);
  ISelect::OnDecide();
  if (Confirm(kConfirmLoad) && Slots()) Slots()->LoadSlot(static_cast<uint32_t>(slot));
  // Reached whether the player declined or the load call returned, so the card does not stay
  // pressed.
  DrawItem(Id(kCards, index), ItemState::kNormal, true);
}
