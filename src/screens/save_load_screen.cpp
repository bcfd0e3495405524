/*
 * Runs the save screen and the load screen on one common base that tracks the pointer, scrolls the
 * card list, handles deletion and draws everything. Begin resets the state, loads the background
 * and hit areas and draws; after that Update follows the highlight and OnDecide splits the
 * highlighted id into a group and an index. Cards and the newest-save buttons go on to DecideOwn,
 * which each screen fills in for itself. Cards are composed on a hidden layer and then copied to
 * the lower work layer. The sprites are shared by both screens and counted, and the drawing code
 * reads topRow_ and deleteMode_, so these must be set before anything is drawn.
 */
#include "screens/save_load_screen.h"

#include <algorithm>
#include <cstring>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/scan_codes.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/window_host.h"
#include "screens/save_load_arrows.h"
#include "screens/save_load_help.h"
#include "screens/save_note.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "ui/hit_id.h"

using namespace save_load;
using system_frame::SharedParts;

namespace {

constexpr int32_t kStates = 4;
constexpr int32_t kNormal = 0;
constexpr int32_t kHighlighted = 1;
constexpr int32_t kPressed = 2;
constexpr int32_t kUnavailable = 3;

constexpr int32_t kCardLayerWidth = 1134;
constexpr int32_t kCardLayerHeight = 780;
constexpr int32_t kCaptionWidth = 304;
constexpr int32_t kCaptionHeight = 62;
constexpr int32_t kHelpWidth = 522;
constexpr int32_t kHelpHeight = 24;
constexpr int32_t kHelpShownWidth = 432;
constexpr int32_t kHelpShownHeight = 18;
constexpr platform::Point kHelpAt = {505, 695};
constexpr int32_t kHelpSize = 16;
constexpr int32_t kCaptionSize = 30;
// Black at about half strength (alpha 0x80 of 0xFF), laid over autosave cards in delete mode to
// show that they cannot be deleted.
constexpr uint32_t kShadeColour = 0x80000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kCaptionColour = 0xFFFFFF;
constexpr uint32_t kSelectedCaptionColour = 0xFF8400;
constexpr int32_t kThumbWidth = 192;
constexpr int32_t kThumbHeight = 108;

// The delete buttons ride on two spare tab sprites.
constexpr size_t kDeleteSprites[2] = {10, 11};
constexpr int32_t kDeleteButtonX[2] = {887, 947};

// The list area and scroll column of the upper work layer, cleared when the list is redrawn.
constexpr platform::Rect kListArea = {6, 149, 6 + 1134, 149 + 519};
constexpr platform::Rect kScrollColumn = {1214, 115, 1214 + 54, 115 + 511};

constexpr uint32_t kAnimationFlags = 0x70;
constexpr uint32_t kAnimationParameter = 15;
constexpr int32_t kAnimationTicks = 12;

// The game's own note box.
class SaveNoteBox final : public ISaveNote {
 public:
  // Forwards to CSaveNote, so that SaveCard can use this box or one from noteMaker_ through the
  // same interface.
  explicit SaveNoteBox(const ScreenContext& context) : box_(context) {}
  int32_t Run(const std::string& note, bool used) override { return box_.Run(note, used); }
  CScriptValue DoModal() override { return box_.DoModal(); }
  std::string GetText() const override { return box_.GetText(); }

 private:
  CSaveNote box_;
};

// Parts both screens share while the sheet exists.
struct SharedSaveLoadParts {
  std::unique_ptr<CSpriteLayer> sheet;
  std::unique_ptr<CSpriteLayer> cards;
  std::unique_ptr<CSpriteLayer> caption;
  std::unique_ptr<CSpriteLayer> shade;
  std::unique_ptr<CSpriteLayer> help;
  std::unique_ptr<CSpriteLayer> thumbnail;
  // The screens that built or share these parts; the last one to let go frees them.
  uint32_t holders = 0;

  // The frame's shared parts keep a bare pointer to the sheet, so it is cleared before the sheet
  // is destroyed. It is cleared only if it still points at this sheet; another screen may have
  // attached its own since.
  void Free() {
    if (system_frame::SharedParts().sheet == sheet.get()) system_frame::SharedParts().sheet = nullptr;
    thumbnail.reset();
    help.reset();
    shade.reset();
    caption.reset();
    cards.reset();
    sheet.reset();
  }
};

// One instance for the whole program, made on first use. Both screens reach their sprites through
// it, so a pointer taken from it is good only while some screen still holds the parts.
SharedSaveLoadParts& Shared() {
  static SharedSaveLoadParts parts;
  return parts;
}

int32_t Width(const platform::Rect& r) { return r.right - r.left; }
int32_t Height(const platform::Rect& r) { return r.bottom - r.top; }

CSpriteStep FadeStep(bool in) { return CSpriteStep::Fade(kAnimationTicks, in); }

// The step moves only vertically: x is fixed, and the two heights swap with the direction, hidden
// to shown when opening and shown to hidden when closing.
CSpriteStep SlideStep(int32_t x, bool in) {
  return CSpriteStep::Slide(kAnimationTicks, x, in ? system_frame::kTabHiddenY : system_frame::kTabShownY,
                            in ? system_frame::kTabShownY : system_frame::kTabHiddenY, in);
}

}  // namespace

ISaveLoad::ISaveLoad(const ScreenContext& context, ScreenKind kind) : ISystemParts(context), kind_(kind) {}

// A virtual call in a destructor cannot reach a derived class, so the class is named outright. The
// derived destructor has usually released already; holdsParts_ keeps the holder count from
// dropping twice.
ISaveLoad::~ISaveLoad() { ISaveLoad::ReleaseParts(); }

// --- Parts ------------------------------------------------------------------------------------------

int ISaveLoad::CreateParts() {
  if (ISystemParts::CreateParts() == 0) return 0;
  SharedSaveLoadParts& parts = Shared();
  // The parts exist already, so this screen only joins as a holder, and only once however often it
  // is called. The sheet is not attached on this path; Begin attaches it on each run.
  if (parts.sheet) {
    if (!holdsParts_) ++parts.holders;
    holdsParts_ = true;
    return 1;
  }
  try {
    parts.sheet.reset(LoadPictureSprite(kSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    const auto make = [this](int32_t w, int32_t h) {
      return std::unique_ptr<CSpriteLayer>(CreateSprite(0, 0, w, h, CSprite::kNoPriority, ILayer::kTexture));
    };
    parts.cards = make(kCardLayerWidth, kCardLayerHeight);
    parts.caption = make(kCaptionWidth, kCaptionHeight);
    parts.shade = make(kCardWidth, kCardHeight);
    parts.help = make(kHelpWidth, kHelpHeight);
    parts.thumbnail = make(kThumbWidth, kThumbHeight);
    // One missing layer undoes the whole build. The parts therefore exist either all together or
    // not at all, which is why the test of the sheet above can stand for the other five.
    if (!parts.sheet || !parts.cards || !parts.caption || !parts.shade || !parts.help || !parts.thumbnail) {
      parts.Free();
      ISystemParts::ReleaseParts();
      return 0;
    }
    ScreenRenderLock lock(*this);
    // The shade never changes, so it is filled once here and DrawCard only lays it over cards.
    parts.shade->FillRect(0, 0, kCardWidth, kCardHeight, kShadeColour, 1);
  } catch (const CExecException&) {
    parts.Free();
    ISystemParts::ReleaseParts();
    return 0;
  } catch (const CString& missing) {
    ShowAppError(missing.GetText(), 0);
    parts.Free();
    ISystemParts::ReleaseParts();
    return 0;
  }
  // Counted only after the build has succeeded, so a failed attempt leaves no holder behind and
  // the next call starts afresh.
  if (!holdsParts_) ++parts.holders;
  holdsParts_ = true;
  AttachSheet(parts.sheet.get(), 832, 547, 0, 0, 832, 830);
  return 1;
}

// Can be called repeatedly, since holdsParts_ lets each screen give up its share once. With both
// screens holding, the first release takes the count from 2 to 1 and frees nothing; the second
// takes it to 0 and frees the sprites under the render lock.
void ISaveLoad::ReleaseParts() {
  SharedSaveLoadParts& parts = Shared();
  if (holdsParts_) {
    holdsParts_ = false;
    if (--parts.holders == 0) {
      ScreenRenderLock lock(*this);
      parts.Free();
    }
  }
  ISystemParts::ReleaseParts();
}

CScriptValue ISaveLoad::DoModal() {
  // Parts are made on demand if the caller has not created them. A failure gives -1, the same
  // result as a cancelled screen.
  if (!holdsParts_ && CreateParts() == 0) return CScriptValue(-1);
  try {
    return ISelect::DoModal();
  } catch (const tagDOCUMENT_CODE&) {
    // A load (or a return to the title) leaves the screen for a story that goes on elsewhere:
    // the screen is put away first, or its pictures would stay over the restarted scene.
    End();
    throw;
  }
}

CSpriteLayer* ISaveLoad::GetCardLayer() const { return Shared().cards.get(); }

// Index 0 is the delete mode button on tab sprite 10 and index 1 the delete all button on sprite
// 11. The pointer is borrowed from the frame and may be null, so callers test it.
CSpriteLayer* ISaveLoad::GetDeleteButton(uint32_t index) const {
  return index < 2 ? SharedParts().tabs[kDeleteSprites[index]].get() : nullptr;
}

// Without flags, with a negative slot or when the raw flags hold no save directory, the result is
// an empty entry, so callers can ask about a slot without checking first.
SaveSlotEntry ISaveLoad::Slot(int32_t slot) const {
  if (!context_.flags || slot < 0 || !CSaveDirectory::HoldsDirectory(context_.flags->raw)) return {};
  return CSaveDirectory(context_.flags->raw).Get(static_cast<uint32_t>(slot));
}

// Falls back to slot 0 when there is no directory. Begin then looks up whether that slot is used
// before choosing the starting row.
int32_t ISaveLoad::LastOrdinarySlot() const {
  if (!context_.flags || !CSaveDirectory::HoldsDirectory(context_.flags->raw)) return 0;
  return CSaveDirectory(context_.flags->raw).GetLastOrdinarySlot();
}

// Counts quick saves as well as ordinary slots but stops before the autosaves, which DeleteSlot
// refuses. The flag greys both delete buttons and blocks their decisions, so it must be refreshed
// after each save or deletion made from the cards and before the buttons are drawn.
void ISaveLoad::UpdateAnythingToDelete() {
  anythingToDelete_ = 0;
  for (int32_t slot = 0; slot < kFirstAutoSlot; ++slot) {
    if (IsUsed(slot)) anythingToDelete_ = 1;
  }
}

// --- Run ------------------------------------------------------------------------------------------

void ISaveLoad::Begin() {
  running_ = 1;
  deleteMode_ = 0;
  highlighted_ = -1;
  closeMode_ = 0;
  // The directory is reloaded before anything is read from it: the selected slot, the delete flag
  // and the starting row below all depend on its contents.
  if (slots_) slots_->ReloadDirectory();
  selectedSlot_ = LastOrdinarySlot();
  UpdateAnythingToDelete();
  for (uint32_t i = 0; i < 2; ++i) {
    CSpriteLayer* button = GetDeleteButton(i);
    if (!button) continue;
    // A button still visible from the screen before stays in its shown place, and Show leaves it
    // alone. A hidden one is put at the hidden height, from where Show slides it in.
    button->SetPosition(kDeleteButtonX[i], button->IsVisible() ? system_frame::kTabShownY : system_frame::kTabHiddenY);
  }
  try {
    // At the base picture's priority, made after it: drawn over the base, under the work layers.
    background_.reset(LoadPictureSprite(BackgroundName(), background_.release(), ILayer::kTexture,
                                        system_frame::kBasePriority, nullptr, 0, 0));
    if (background_) {
      background_->SetAlpha(255);
      background_->SetVisible(1);
    }
    std::vector<uint8_t> areas;
    // The area file supplies the ids that hit tests report and that MoveByArrow uses to place the
    // cursor, so its numbering must agree with the group and index scheme in the code.
    ReadDataFile(kAreaName, areas);
    hitAreas_.Parse(areas.data(), areas.size());
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    // A missing file is reported and the run goes on; Begin still draws the list from the shared
    // sprites.
    ShowAppError(missing.GetText(), 0);
  }
  AttachSheet(Shared().sheet.get(), 832, 547, 0, 0, 832, 830);
  // With page 0 the second argument counts rows from the very top of the list, which is what
  // StartingTopRow returns.
  DrawScreen(0, StartingTopRow(kind_, selectedSlot_, IsUsed(selectedSlot_)));
  Show();
}

// Fades in the work layers and slides in the delete buttons as one animation: each sprite is given
// its step first, and a single Play then runs them together.
void ISaveLoad::Show() {
  system_frame::Parts& frame = SharedParts();
  CSpriteAnime anime;
  anime.SetTaskList(animationTasks_);
  for (CSpriteLayer* work : {frame.upperWork.get(), frame.lowerWork.get()}) {
    if (!work) continue;
    work->AddStep(FadeStep(true));
    anime.AddSprite(work);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    CSpriteLayer* button = GetDeleteButton(i);
    if (!button || button->IsVisible()) continue;
    button->AddStep(SlideStep(kDeleteButtonX[i], true));
    anime.AddSprite(button);
  }
  AnimateOpen(anime);
  anime.Play(1, kAnimationFlags, kAnimationParameter, 0);
}

void ISaveLoad::End() {
  system_frame::Parts& frame = SharedParts();
  // closeMode_ is nonzero only after a choice of the save, load, backlog, settings or sound
  // settings tab. Cancelling, the leave tab and the title tab keep the 0 from Begin, so the layers
  // are then hidden without the closing animation.
  if (closeMode_ != 0) {
    CSpriteAnime anime;
    anime.SetTaskList(animationTasks_);
    for (CSpriteLayer* work : {frame.upperWork.get(), frame.lowerWork.get()}) {
      if (!work) continue;
      work->AddStep(FadeStep(false));
      anime.AddSprite(work);
    }
    for (uint32_t i = 0; i < 2; ++i) {
      CSpriteLayer* button = GetDeleteButton(i);
      if (!button) continue;
      button->AddStep(SlideStep(kDeleteButtonX[i], false));
      anime.AddSprite(button);
    }
    AnimateClose(anime);
    anime.Play(1, kAnimationFlags, kAnimationParameter, 0);
  }
  if (frame.upperWork) frame.upperWork->Hide();
  if (frame.lowerWork) frame.lowerWork->Hide();
  if (background_) background_->Hide();
  ISystemParts::Hide();
}

void ISaveLoad::Update() {
  const int32_t hit = HitTestCursor();
  if (hit != highlighted_) {
    const int32_t old = highlighted_;
    // Set before the two draws, because DrawItem finishes by writing the help line for
    // highlighted_. Setting it later would bring back the help text of the item just left.
    highlighted_ = hit;
    DrawItem(old, kNormal, true);
    DrawItem(hit, kHighlighted, true);
  }
  // DrawItem returns at once for an empty id, so the help line for no item and the redraw have to
  // be done here.
  if (HitId::IsNone(hit)) {
    DrawHelpLine(-1);
    Redraw();
  }
}

void ISaveLoad::ScrollTo(int32_t row) {
  // Clamping comes before the comparison, so a scroll past either end turns into the current row
  // and costs no redraw.
  row = std::clamp(row, 0, LastTopRow(kind_));
  if (row == topRow_) return;
  DrawList(0, row, false);
  Redraw();
}

void ISaveLoad::OnWheel(int32_t value) {
  ISelect::OnWheel(value);
  DrawHelpLine(-1);
  if (value > 0) ScrollTo(topRow_ - 1);
  if (value < 0) ScrollTo(topRow_ + 1);
  ISelect::OnWheel(0);
}

void ISaveLoad::OnMouseDrag() {
  if (highlighted_ != Id(kScroll, kScrollBar)) return;
  DragScrollBar();
  // Forgetting the highlight makes the next Update see a change and draw whatever the pointer is
  // over after the drag.
  highlighted_ = -1;
}

void ISaveLoad::MoveByArrow(int arrow, uint32_t scanCode) {
  const std::optional<int32_t> target = ArrowTarget(highlighted_, static_cast<ArrowKey>(arrow));
  // The key moves the real cursor, and Update then finds the highlight by a hit test, so keyboard
  // and mouse share one path. Without a target the cursor stays where it is.
  if (target) hitAreas_.MoveCursorToArea(static_cast<uint32_t>(*target));
  Update();
  // Waiting for the release makes one press count as one move.
  WaitKeyRelease(scanCode);
}

void ISaveLoad::OnKeyUp() { MoveByArrow(static_cast<int>(ArrowKey::kUp), kScanUp); }
void ISaveLoad::OnKeyDown() { MoveByArrow(static_cast<int>(ArrowKey::kDown), kScanDown); }
void ISaveLoad::OnKeyLeft() { MoveByArrow(static_cast<int>(ArrowKey::kLeft), kScanLeft); }
void ISaveLoad::OnKeyRight() { MoveByArrow(static_cast<int>(ArrowKey::kRight), kScanRight); }

void ISaveLoad::LeaveDeleteMode() {
  // Cleared first, because the buttons and cards drawn below choose their look from deleteMode_.
  // The list is drawn with the newest-save buttons, whose availability also depends on it.
  deleteMode_ = 0;
  DrawItem(Id(kDeleteButtons, kDeleteMode), kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteAll), kNormal, false);
  DrawList(0, topRow_, true);
  Redraw();
}

void ISaveLoad::OnCancel() {
  PlayCancelSound(0);
  // The first cancel in delete mode only leaves that mode; another one is needed to close the
  // screen with -1.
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

// Asks a yes or no question, where a dialog result of 0 means yes. A 0 from Create means yes
// without asking, and a positive value shows the dialog. If there is no box or Create returns a
// negative value, the answer is goOnWhenNotShown, so each caller decides what a dialog that cannot
// be shown means.
bool ISaveLoad::Confirm(int32_t kind, bool goOnWhenNotShown) {
  std::unique_ptr<IConfirmDialog> box = confirmMaker_ ? confirmMaker_() : MakeScreen<ScreenId::kConfirmDialog>();
  if (!box) return goOnWhenNotShown;
  const int32_t made = box->Create(kind, kConfirmDepth);
  if (made == 0) return true;
  if (made < 0) return goOnWhenNotShown;
  return box->DoModal().integer == 0;
}

// --- Decide ---------------------------------------------------------------------------------------

void ISaveLoad::OnDecide() {
  if (HitId::IsNone(highlighted_)) {
    ISelect::OnDecide();
    return;
  }
  const int32_t id = highlighted_;
  // An id is the group times 256 plus the index: 515, for example, splits into group 2 and index
  // 3. The division is only reached for a real item, since empty ids have returned above.
  const auto group = static_cast<uint32_t>(id / 256);
  const auto index = static_cast<uint32_t>(id % 256);
  switch (group) {
    case kCards:
    case kNewest:
      DecideOwn(group, index);
      return;
    case kTabs: {
      const auto tab = static_cast<int32_t>(index);
      // The screen's own tab does nothing. Each break in this switch ends at the plain
      // ISelect::OnDecide at the bottom, so a refused choice changes no state of the screen.
      if (tab == ownTab_) break;
      if (tab == system_frame::kTabSave || tab == system_frame::kTabLoad || tab == system_frame::kTabBacklog) {
        if (GetTabState(id) == system_frame::kUnavailable) break;
        closeMode_ = tab == system_frame::kTabBacklog ? 2 : 1;
      } else if (tab == system_frame::kTabSettings || tab == system_frame::kTabSoundSettings) {
        closeMode_ = 2;
      } else if (tab == system_frame::kTabTitle && GetTabState(id) == system_frame::kUnavailable) {
        break;
      }
      if (tab == system_frame::kTabLeave) {
        PlayCancelSound(0);
      } else {
        PlayDecideSound(0);
      }
      DrawTab(id, kPressed);
      Redraw();
      ISelect::OnDecide();
      // The result is the number of the chosen tab, which tells the caller where to go next, or -1
      // for leaving. Clearing running_ then ends the run.
      result_ = CScriptValue(tab == system_frame::kTabLeave ? -1 : tab);
      running_ = 0;
      return;
    }
    case kPages: {
      // The save screen lists only the player's slots, so the quick and auto pages have no cards
      // for it to show.
      if (kind_ == ScreenKind::kSave && (index == kQuickPage || index == kAutoPage)) break;
      PlayDecideSound(0);
      DrawItem(id, kPressed, true);
      ISelect::OnDecide();
      DrawList(static_cast<int32_t>(index), 0, false);
      Redraw();
      return;
    }
    case kScroll: {
      if (index == kScrollBar) {
        DragScrollBar();
        return;
      }
      const bool up = index == kScrollUp;
      // At either end the arrow is dead, matching the unavailable look DrawItem gives it there.
      if (up ? topRow_ <= 0 : topRow_ >= LastTopRow(kind_)) break;
      DrawItem(id, kPressed, true);
      ISelect::OnDecide();
      // Page 0 makes the row absolute: from top row 5, up draws row 4 and down draws row 6.
      DrawList(0, topRow_ + (up ? -1 : 1), false);
      Redraw();
      return;
    }
    case kDeleteButtons: {
      if (!anythingToDelete_) break;
      if (index == kDeleteMode) {
        PlayDecideSound(0);
        // As after a drag, this lets the next Update highlight the item under the pointer again,
        // since both buttons are redrawn as normal below.
        highlighted_ = -1;
        deleteMode_ = deleteMode_ ? 0 : 1;
        DrawItem(Id(kDeleteButtons, kDeleteMode), kNormal, false);
        DrawItem(Id(kDeleteButtons, kDeleteAll), kNormal, false);
        DrawList(0, topRow_, true);
        Redraw();
        ISelect::OnDecide();
        return;
      }
      // Deleting everything is offered only outside delete mode; DrawItem greys the button while
      // the mode is on.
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

void ISaveLoad::DeleteSlot(int32_t slot) {
  // Empty slots and autosaves are refused before any sound or question.
  if (!IsUsed(slot) || slot >= kFirstAutoSlot) {
    ISelect::OnDecide();
    return;
  }
  PlayDecideSound(0);
  DrawItem(highlighted_, kPressed, true);
  ISelect::OnDecide();
  if (Confirm(kConfirmDelete, false) && slots_) slots_->DeleteSlot(static_cast<uint32_t>(slot));
  UpdateAnythingToDelete();
  // With nothing left to delete, OnDecide ignores the delete mode button, so the mode is ended
  // here instead of staying on with no cards to act on.
  if (!anythingToDelete_) deleteMode_ = 0;
  highlighted_ = -1;
  DrawItem(Id(kDeleteButtons, kDeleteMode), kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteAll), kNormal, false);
  DrawList(0, topRow_, true);
  Redraw();
}

void ISaveLoad::DeleteAll() {
  // A refusal returns before anything has changed, so no redraw is needed.
  if (!Confirm(kConfirmDeleteAll, true)) return;
  if (slots_) slots_->DeleteAll();
  UpdateAnythingToDelete();
  deleteMode_ = 0;
  DrawItem(Id(kDeleteButtons, kDeleteMode), kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteAll), kNormal, false);
  DrawItem(Id(system_frame::kTabGroup, static_cast<uint32_t>(ownTab_)), kNormal, false);
  DrawList(0, topRow_, true);
  Redraw();
}

// --- Drawing --------------------------------------------------------------------------------------

void ISaveLoad::DrawHelpLine(int32_t id) {
  CSpriteLayer* help = Shared().help.get();
  CSpriteLayer* upper = SharedParts().upperWork.get();
  if (!help || !upper) return;
  ScreenRenderLock lock(*this);
  // Wipes the last text to full transparency, so a shorter line leaves no remains of a longer one.
  // The copy below then replaces the same area on the upper layer.
  help->SetAlphaRect(0, 0, kHelpShownWidth, kHelpShownHeight, 0);
  DrawHelpText(HelpText(kind_, id, deleteMode_ != 0, topRow_), help, kCaptionColour, kHelpSize, 0, 0, kHelpShownWidth,
               kHelpHeight);
  upper->Copy(kHelpAt.x, kHelpAt.y, kHelpShownWidth, kHelpShownHeight, help, 0, 0, 1);
}

void ISaveLoad::DrawDigits(ILayer* target, int32_t x, int32_t y, const std::string& text) {
  CSpriteLayer* sheet = Shared().sheet.get();
  if (!target || !sheet) return;
  for (const SheetGlyph& glyph : SmallDigitGlyphs(text, x, y)) {
    target->Over(glyph.at.x, glyph.at.y, Width(glyph.source), Height(glyph.source), sheet, glyph.source.left,
                 glyph.source.top);
  }
}

void ISaveLoad::DrawCard(int32_t slot, int32_t place, int32_t state) {
  SharedSaveLoadParts& parts = Shared();
  // The save screen shows only the player's slots, the load screen all of them. Slots outside the
  // range draw nothing, which DrawRows relies on for the places above the first row and below the
  // last.
  const int32_t listed = kind_ == ScreenKind::kSave ? kPlayerSlots : kSlotCount;
  if (slot < 0 || slot >= listed || !parts.cards || !parts.sheet) return;
  const bool autoSlot = slot >= kFirstAutoSlot;
  // Autosaves cannot be chosen in delete mode, so they keep their normal look even under the
  // pointer.
  if (autoSlot && deleteMode_) state = kNormal;
  const SaveSlotEntry entry = Slot(slot);
  const bool selected = entry.used && slot == selectedSlot_;
  const int32_t picture = !entry.used ? kEmptyCard : selected ? kSelectedCard : kUsedCard;
  const SheetCut* cut = FindSheetCut(SheetCuts(kind_), picture);
  const platform::Point at = CardPlace(place);
  CSpriteLayer* cards = parts.cards.get();
  ScreenRenderLock lock(*this);
  if (cut) {
    // The cut from the sheet table is copied because only its position changes: the same picture
    // serves every place on the card layer.
    SheetCut placed = *cut;
    placed.x = at.x;
    placed.y = at.y;
    DrawSheetCut(*cards, *parts.sheet, placed, state, CutBlend::kCopy);
  }
  for (const SheetGlyph& glyph : SlotNumberGlyphs(slot)) {
    cards->Over(at.x + glyph.at.x, at.y + glyph.at.y, Width(glyph.source), Height(glyph.source), parts.sheet.get(),
                glyph.source.left, glyph.source.top);
  }
  // An empty slot ends here with just its card picture and number.
  if (!entry.used) return;
  DrawDigits(cards, at.x + kCardDate.x, at.y + kCardDate.y, DateText(entry.year, entry.month, entry.day));
  DrawDigits(cards, at.x + kCardTime.x, at.y + kCardTime.y, TimeText(entry.hour, entry.minute, entry.second));
  const int32_t captionWidth = Width(kCardCaption);
  const int32_t captionHeight = Height(kCardCaption);
  // The caption layer is reused for every card, so it is painted black before each note; otherwise
  // the last card's text would show through. The card gets the same black ground before the blend.
  parts.caption->FillRect(0, 0, kCaptionWidth, kCaptionHeight, kBlack, 1);
  cards->FillRect(at.x + kCardCaption.left, at.y + kCardCaption.top, captionWidth, captionHeight, kBlack, 1);
  DrawHelpText(SlotCaption(slot, entry.note), parts.caption.get(), selected ? kSelectedCaptionColour : kCaptionColour,
               kCaptionSize, 0, 0, 244, 60);
  cards->AlphaBlend(at.x + kCardCaption.left, at.y + kCardCaption.top, captionWidth, captionHeight, parts.caption.get(),
                    0, 0);
  if (ReadThumbnail(slot)) {
    cards->Copy(at.x + kCardThumbnail.x, at.y + kCardThumbnail.y, kThumbWidth, kThumbHeight, parts.thumbnail.get(), 0,
                0, 1);
  }
  // Drawn last so that it darkens the whole card, thumbnail and caption included.
  if (autoSlot && deleteMode_) cards->Over(at.x, at.y, kCardWidth, kCardHeight, parts.shade.get(), 0, 0);
}

bool ISaveLoad::ReadThumbnail(int32_t slot) {
  CSpriteLayer* thumbnail = Shared().thumbnail.get();
  std::vector<uint8_t> pixels;
  const size_t rowBytes = static_cast<size_t>(kThumbWidth) * 4;
  // Lock comes last in the chain, so no early return leaves the layer locked. The size test
  // requires 192 * 4 = 768 bytes for each of 108 rows, 82944 in all, so the copy below cannot read
  // past the buffer.
  if (!thumbnail || !slots_ || !slots_->ReadThumbnail(static_cast<uint32_t>(slot), &pixels) ||
      pixels.size() < rowBytes * kThumbHeight || thumbnail->Lock() != 0) {
    return false;
  }
  // Copied row by row through GetPixelAddress, so the code does not assume that the layer's rows
  // lie directly one after another.
  for (int32_t row = 0; row < kThumbHeight; ++row) {
    std::memcpy(thumbnail->GetPixelAddress(0, row), pixels.data() + static_cast<size_t>(row) * rowBytes, rowBytes);
  }
  thumbnail->Unlock();
  // Makes the picture opaque whatever the fourth byte of the stored pixels held.
  thumbnail->SetAlphaRect(0, 0, kThumbWidth, kThumbHeight, 255);
  return true;
}

void ISaveLoad::DrawNewestButton(uint32_t index, int32_t state, int32_t slot, platform::Point date,
                                 platform::Point time, platform::Point thumbnail) {
  SharedSaveLoadParts& parts = Shared();
  CSpriteLayer* lower = SharedParts().lowerWork.get();
  const SheetCut* cut = FindSheetCut(SheetCuts(kind_), Id(kNewest, index));
  if (!lower || !parts.sheet || !cut) return;
  ScreenRenderLock lock(*this);
  DrawSheetCut(*lower, *parts.sheet, *cut, NewestButtonState(state), CutBlend::kCopy);
  // A negative slot means there is no save to show: the button keeps its bare picture, without
  // date, time or thumbnail.
  if (slot < 0) return;
  const SaveSlotEntry entry = Slot(slot);
  DrawDigits(lower, date.x, date.y, DateText(entry.year, entry.month, entry.day));
  DrawDigits(lower, time.x, time.y, TimeText(entry.hour, entry.minute, entry.second));
  if (ReadThumbnail(slot))
    lower->Copy(thumbnail.x, thumbnail.y, kThumbWidth, kThumbHeight, parts.thumbnail.get(), 0, 0, 1);
}

void ISaveLoad::DrawQuickButton(int32_t state) {
  int32_t newest = -1;
  // Takes the lowest used quick slot and stops there, leaving -1 if none is used. The search ends
  // before the autosaves, which have their own button.
  for (int32_t slot = kFirstQuickSlot; slot < kFirstAutoSlot && newest < 0; ++slot) {
    if (IsUsed(slot)) newest = slot;
  }
  DrawNewestButton(kNewestQuick, state, newest, kQuickDate, kQuickTime, kQuickThumbnail);
}

void ISaveLoad::DrawAutoButton(int32_t state) {
  DrawNewestButton(kNewestAuto, state, IsUsed(kFirstAutoSlot) ? kFirstAutoSlot : -1, kAutoDate, kAutoTime,
                   kAutoThumbnail);
}

void ISaveLoad::DrawScrollThumb(int32_t state, bool redraw) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  const SheetCut* cut = FindSheetCut(SheetCuts(kind_), Id(kScroll, kScrollBar));
  if (!upper || !Shared().sheet || !cut) return;
  SheetCut placed = *cut;
  // The thumb's place follows from topRow_, so callers must set the new row before drawing it.
  const platform::Point at = ThumbOrigin(kind_, topRow_);
  placed.x = at.x;
  placed.y = at.y;
  {
    ScreenRenderLock lock(*this);
    DrawSheetCut(*upper, *Shared().sheet, placed, state, CutBlend::kCopy);
  }
  if (redraw) Redraw();
}

void ISaveLoad::DrawItem(int32_t id, int32_t state, bool redraw) {
  if (HitId::IsNone(id)) return;
  const auto group = static_cast<uint32_t>(id / 256);
  const auto index = static_cast<int32_t>(id % 256);
  const bool load = kind_ == ScreenKind::kLoad;
  // For items that cannot be chosen now: their picture stays as it is, and the help line is set as
  // if nothing were highlighted.
  const auto nothingShown = [this, redraw] {
    DrawHelpLine(-1);
    if (redraw) Redraw();
  };
  CSpriteLayer* sheet = Shared().sheet.get();
  CSpriteLayer* upper = SharedParts().upperWork.get();
  CSpriteLayer* lower = SharedParts().lowerWork.get();
  const auto drawCut = [&](ILayer* target, int32_t cutState) {
    const SheetCut* cut = FindSheetCut(SheetCuts(kind_), id);
    if (!target || !sheet || !cut) return;
    ScreenRenderLock lock(*this);
    DrawSheetCut(*target, *sheet, *cut, cutState, CutBlend::kCopy);
  };
  switch (group) {
    case kCards: {
      if (index >= kShownCards) return;
      const int32_t slot = SlotOfCard(index, topRow_);
      // An empty card can still be highlighted on the save screen, where it is a place to save;
      // there is nothing in it to load or delete.
      if (!IsUsed(slot) && (deleteMode_ || load)) return nothingShown();
      // Places 0 and 1 on the card layer hold the row above the visible list, so the first shown
      // card is at place 2. Only this card is redrawn there and copied to its spot on the lower
      // layer.
      DrawCard(slot, index + 2, state);
      if (!lower || !GetCardLayer()) break;
      const platform::Point from = CardPlace(index + 2);
      const platform::Point to = ShownCardOrigin(index);
      ScreenRenderLock lock(*this);
      lower->Copy(to.x, to.y, kCardWidth, kCardHeight, GetCardLayer(), from.x, from.y, 1);
      break;
    }
    case kNewest:
      if (index == static_cast<int32_t>(kNewestQuick)) {
        if (!IsUsed(kFirstQuickSlot) && (deleteMode_ || load)) return nothingShown();
        DrawQuickButton(state);
      } else if (index == static_cast<int32_t>(kNewestAuto)) {
        if (deleteMode_) return;
        if (load && !IsUsed(kFirstAutoSlot)) return nothingShown();
        if (load) DrawAutoButton(state);
      } else {
        return;
      }
      break;
    case kPages:
      drawCut(upper, !load && (index == kQuickPage || index == kAutoPage) ? kUnavailable : state);
      break;
    case kScroll:
      if (index == static_cast<int32_t>(kScrollUp)) {
        drawCut(upper, topRow_ == 0 ? kUnavailable : state);
      } else if (index == static_cast<int32_t>(kScrollDown)) {
        drawCut(upper, topRow_ == LastTopRow(kind_) ? kUnavailable : state);
      } else if (index == static_cast<int32_t>(kScrollBar)) {
        DrawScrollThumb(state, redraw);
      } else {
        return;
      }
      break;
    case kDeleteButtons: {
      CSpriteLayer* button = GetDeleteButton(static_cast<uint32_t>(index));
      if (!button) return;
      int32_t shown = state;
      // With nothing to delete both buttons are grey. In delete mode the mode button looks pressed
      // and delete all is grey; otherwise the state asked for is used.
      if (!anythingToDelete_) {
        shown = kUnavailable;
      } else if (index == static_cast<int32_t>(kDeleteMode) && deleteMode_) {
        shown = kPressed;
      } else if (index == static_cast<int32_t>(kDeleteAll) && deleteMode_) {
        shown = kUnavailable;
      }
      {
        ScreenRenderLock lock(*this);
        // These buttons sit on tab sprites, so the old picture is cleared before the new one is
        // drawn.
        button->FillRect(0, 0, system_frame::kTabWidth, system_frame::kTabHeight, 0, 1);
      }
      drawCut(button, shown);
      break;
    }
    case system_frame::kTabGroup: {
      const int32_t tabState = GetTabState(id);
      // The tab's own state, if not 0, overrides the state asked for, so an unavailable tab does
      // not light up under the pointer.
      DrawTab(id, tabState != 0 ? tabState : state);
      break;
    }
    default:
      return;
  }
  // Uses highlighted_ and not the drawn id, so redrawing other items keeps the help text for the
  // item under the pointer.
  DrawHelpLine(highlighted_);
  if (redraw) Redraw();
}

void ISaveLoad::DrawRows() {
  SharedSaveLoadParts& parts = Shared();
  // Place 0 is one row above the visible top, at two cards a row. With topRow_ 3 it gets slot 4
  // and place 2 gets slot 6; with topRow_ 0 the first two slots are -2 and -1, which DrawCard
  // skips. The extra rows give DragScrollBar its half-row picture.
  for (int32_t place = 0; place < kCardPlaces; ++place) DrawCard(2 * topRow_ - 2 + place, place, kNormal);
  CSpriteLayer* lower = SharedParts().lowerWork.get();
  if (!lower || !parts.cards) return;
  ScreenRenderLock lock(*this);
  lower->Copy(kListOrigin.x, kListOrigin.y, Width(kShownRows), Height(kShownRows), parts.cards.get(), kShownRows.left,
              kShownRows.top, 1);
}

void ISaveLoad::DrawNewestButtons() {
  DrawQuickButton(kNormal);
  DrawAutoButton(kind_ == ScreenKind::kSave || deleteMode_ ? kUnavailable : kNormal);
}

void ISaveLoad::DrawScreen(int32_t page, int32_t rowInPage) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  {
    ScreenRenderLock lock(*this);
    if (upper) upper->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
    if (Shared().cards) Shared().cards->SetAlphaRect(0, 0, kCardLayerWidth, kCardLayerHeight, 0);
  }
  // Set before the draws below, since the thumb, the arrows and the rows all work from topRow_.
  // Page 2 with row 1, for example, gives 2 * kRowsPerPage + 1.
  topRow_ = kRowsPerPage * page + rowInPage;
  DrawScrollThumb(kNormal, false);
  for (uint32_t tab = 0; tab <= 10; ++tab) DrawItem(Id(kTabs, tab), kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteMode), kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteAll), kNormal, false);
  for (uint32_t pageButton = 0; pageButton < kPageCount; ++pageButton) DrawItem(Id(kPages, pageButton), kNormal, false);
  DrawItem(Id(kScroll, kScrollUp), kNormal, false);
  DrawItem(Id(kScroll, kScrollDown), kNormal, false);
  DrawRows();
  DrawNewestButtons();
}

// The lighter redraw for scrolling: tabs, page buttons and delete buttons are left as they are.
// The cleared scroll column needs its thumb and arrows back, which is why they are drawn again.
// Pass withButtons when delete mode or the saves have changed, since the newest-save buttons
// depend on both.
void ISaveLoad::DrawList(int32_t page, int32_t rowInPage, bool withButtons) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  {
    ScreenRenderLock lock(*this);
    if (upper) {
      upper->SetAlphaRect(kListArea.left, kListArea.top, Width(kListArea), Height(kListArea), 0);
      upper->SetAlphaRect(kScrollColumn.left, kScrollColumn.top, Width(kScrollColumn), Height(kScrollColumn), 0);
    }
    if (Shared().cards) Shared().cards->SetAlphaRect(0, 0, kCardLayerWidth, kCardLayerHeight, 0);
  }
  topRow_ = kRowsPerPage * page + rowInPage;
  DrawScrollThumb(kNormal, false);
  DrawItem(Id(kScroll, kScrollUp), kNormal, false);
  DrawItem(Id(kScroll, kScrollDown), kNormal, false);
  DrawRows();
  if (withButtons) DrawNewestButtons();
}

// --- The scroll bar -------------------------------------------------------------------------------

int32_t ISaveLoad::RowFromPointer() { return save_load::RowFromPointer(kind_, GetCursorPoint().y); }

// Runs its own frame loop until the button or touch is let go, so the normal highlight and decide
// handling waits meanwhile.
void ISaveLoad::DragScrollBar() {
  const platform::Point pointer = GetCursorPoint();
  const platform::Rect thumb = ThumbHitRect(kind_, topRow_);
  const bool onThumb =
      pointer.x >= thumb.left && pointer.x < thumb.right && pointer.y >= thumb.top && pointer.y < thumb.bottom;
  // A press beside the thumb first jumps to the row at the pointer, and the drag then goes on from
  // there.
  if (!onThumb) {
    DrawScreen(0, RowFromPointer());
    DrawScrollThumb(kPressed, true);
  }
  const int32_t unit = ThumbUnit(kind_);
  // The drag is tracked as a distance from row 0, unit per row, and grows by pointer movement
  // instead of using its position, so the thumb does not jump to where it was gripped. If unit
  // were 10, top row 3 would start at 30 and a move of 7 down would give 37.
  int32_t offset = unit * topRow_;
  int32_t lastY = pointer.y;
  while ((GetButton(CInput::kDecide) || GetButton(CInput::kTouchDrag)) && PumpFrame()) {
    const int32_t y = GetCursorPoint().y;
    // Held at 0, so movement above the top is not stored up and the thumb reacts as soon as the
    // pointer turns back down.
    offset = std::max(0, offset + y - lastY);
    lastY = y;
    const int32_t row = RowFromDragOffset(kind_, offset);
    if (row == topRow_) continue;
    CSpriteLayer* lower = SharedParts().lowerWork.get();
    if (lower && Shared().cards) {
      ScreenRenderLock lock(*this);
      // The card layer still holds the cards of the old row, including those just outside the
      // view, so a copy from a shifted source shows the list halfway. It must come before
      // DrawList, which overwrites that layer.
      lower->Copy(kListOrigin.x, kListOrigin.y, Width(kShownRows), Height(kShownRows), Shared().cards.get(), 0,
                  row < topRow_ ? kHalfRowUp : kHalfRowDown, 1);
    }
    // The half step is a frame of its own: a frame only asked for would be drawn after the list
    // below has already moved to the new row.
    RedrawAtOnce();
    DrawList(0, row, false);
    DrawScrollThumb(kPressed, true);
  }
  // Draws the thumb in its normal state again, now that the drag is over.
  DrawList(0, topRow_, false);
  Redraw();
}

// --- The two screens ------------------------------------------------------------------------------

CSaveDialog::CSaveDialog(const ScreenContext& context) : ISaveLoad(context, ScreenKind::kSave) {
  ownTab_ = system_frame::kTabSave;
}

CSaveDialog::~CSaveDialog() {
  // The background goes before the shared parts are released, and the class is named because
  // virtual dispatch no longer reaches further down here.
  background_.reset();
  CSaveDialog::ReleaseParts();
}

void CSaveDialog::DecideOwn(uint32_t group, uint32_t index) {
  if (group == kNewest) {
    // Of the two newest-save buttons only the quick one works on this screen; the auto one is
    // drawn as unavailable.
    if (index != kNewestQuick) {
      ISelect::OnDecide();
      return;
    }
    if (deleteMode_) {
      DeleteSlot(kFirstQuickSlot);
      return;
    }
    if (slots_) slots_->QuickSave(false);
    highlighted_ = -1;
    DrawScreen(0, topRow_);
    Redraw();
    ISelect::OnDecide();
    return;
  }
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
  DrawItem(card, kPressed, true);
  ISelect::OnDecide();
  const SaveSlotEntry entry = Slot(slot);
  std::unique_ptr<ISaveNote> note = noteMaker_ ? noteMaker_() : std::make_unique<SaveNoteBox>(context_);
  // Run decides what follows: 0 saves without a new note, 1 opens the note box and saves its text
  // if that ends with 0, and any other value saves nothing. A missing box counts as -1, so note is
  // only used below when it exists.
  const int32_t shown = note ? note->Run(entry.note, entry.used) : -1;
  bool saved = false;
  if (shown == 0) {
    saved = slots_ && slots_->SaveSlot(static_cast<uint32_t>(slot), nullptr);
  } else if (shown == 1 && note->DoModal().integer == 0) {
    const std::string text = note->GetText();
    saved = slots_ && slots_->SaveSlot(static_cast<uint32_t>(slot), &text);
  }
  if (!saved) {
    DrawItem(card, kNormal, true);
    return;
  }
  // The selection moves only after a successful save, so a cancelled or failed one leaves the
  // earlier card marked.
  selectedSlot_ = slot;
  UpdateAnythingToDelete();
  DrawScreen(0, topRow_);
  Redraw();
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
    const int32_t slot = index == kNewestQuick ? kFirstQuickSlot : kFirstAutoSlot;
    // In delete mode the quick button deletes, while the auto button does nothing because
    // autosaves cannot be deleted.
    if (deleteMode_ && index == kNewestQuick) {
      DeleteSlot(slot);
      return;
    }
    // These two buttons load at once; a card asks through Confirm first.
    if (!deleteMode_ && IsUsed(slot) && slots_) slots_->LoadSlot(static_cast<uint32_t>(slot));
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
  DrawItem(Id(kCards, index), kPressed, true);
  ISelect::OnDecide();
  if (Confirm(kConfirmLoad, false) && slots_) slots_->LoadSlot(static_cast<uint32_t>(slot));
  // Reached when the question was refused or LoadSlot returned. A load that throws
  // tagDOCUMENT_CODE skips this line, and DoModal puts the screen away instead.
  DrawItem(Id(kCards, index), kNormal, true);
}
