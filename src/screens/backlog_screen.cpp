#include "screens/backlog_screen.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/screen_mapping.h"
#include "frame/settings.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "meswnd/hit_id.h"
#include "script/game_parts.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "script/script_document.h"

using namespace backlog;
using system_frame::SharedParts;

namespace {

constexpr uint32_t kAnimationFlags = 0x70;
constexpr uint32_t kAnimationParameter = 15;
constexpr uint32_t kWhite = 0xFFFFFF;
// A voice's end is not announced: while one plays the replay looks again every frame.
constexpr uint32_t kVoicePollMs = 16;

// The fade of both work layers as the screen opens or closes.
void QueueWorkLayers(CSpriteAnime& anime, bool in) {
  system_frame::Parts& frame = SharedParts();
  for (CSpriteLayer* work : {frame.upperWork.get(), frame.lowerWork.get()}) {
    if (!work) continue;
    work->AddStep(CSpriteStep::Fade(system_frame::kSlideTicks, in));
    anime.AddSprite(work);
  }
}

void Clear(ILayer& layer, const SheetCut& cut) { layer.SetAlphaRect(cut.x, cut.y, cut.width, cut.height, 0); }

}  // namespace

CBacklogScreen::CBacklogScreen(const ScreenContext& context) : IBackLogBase(context) {
  ownTab_ = system_frame::kTabBacklog;
}

CBacklogScreen::~CBacklogScreen() { CBacklogScreen::ReleaseParts(); }

// --- Parts ----------------------------------------------------------------------------------------

int CBacklogScreen::CreateParts() {
  if (ISystemParts::CreateParts() == 0) return 0;
  try {
    sheet_.reset(LoadPictureSprite(kSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    cover_.reset(LoadPictureSprite(kCoverName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
  } catch (const CString& missing) {
    // The screen still runs; what the missing picture would show is not drawn.
    ShowAppError(missing.GetText(), 0);
  }
  help_.reset(CreateSprite(0, 0, kHelpWidth, kHelpHeight, CSprite::kNoPriority, ILayer::kDib));
  partsMade_ = true;
  return 1;
}

void CBacklogScreen::ReleaseParts() {
  if (!partsMade_) return;
  partsMade_ = false;
  ISystemParts::ReleaseParts();
  ScreenRenderLock lock(*this);
  if (SharedParts().sheet == sheet_.get()) SharedParts().sheet = nullptr;
  help_.reset();
  cover_.reset();
  sheet_.reset();
}

// --- Run ------------------------------------------------------------------------------------------

void CBacklogScreen::Begin() {
  IBackLogBase::Begin();
  try {
    std::vector<uint8_t> areas;
    ReadDataFile(kAreaName, areas);
    hitAreas_.Parse(areas.data(), areas.size());
  } catch (const CString& missing) {
    ShowAppError(missing.GetText(), 0);
  }
  system_frame::Parts& frame = SharedParts();
  {
    ScreenRenderLock lock(*this);
    if (frame.upperWork)
      frame.upperWork->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
  }
  checks_.assign(static_cast<size_t>(entryCount_), 0);
  SetRegister(CScriptFlags::kTextLeft, kTextLeft);
  SetRegister(CScriptFlags::kTextTop, kTextTop);
  SetRegister(CScriptFlags::kTextRight, kTextRight);
  SetRegister(CScriptFlags::kTextBottom, kTextBottom);
  if (frame.upperWork) frame.upperWork->SetPosition(0, 0);
  if (frame.lowerWork) frame.lowerWork->SetPosition(0, 0);
  AttachSheet(sheet_.get(), kTabSheetX, kTabSheetY, 0, 0, kHelpBarSheetX, kHelpBarSheetY);
  DrawPage(kNormal, false);
  Show();
  SetConfigInt("/Config/BackLogMode", 100);
}

void CBacklogScreen::Show() {
  if (shown_ != 0) return;
  CSpriteAnime anime;
  anime.SetTaskList(animationTasks_);
  QueueWorkLayers(anime, true);
  AnimateOpen(anime);
  anime.Play(1, kAnimationFlags, kAnimationParameter, 0);
  shown_ = 1;
}

void CBacklogScreen::CloseAnimation(bool animated) {
  system_frame::Parts& frame = SharedParts();
  if (animated) {
    CSpriteAnime anime;
    anime.SetTaskList(animationTasks_);
    QueueWorkLayers(anime, false);
    AnimateClose(anime);
    anime.Play(1, kAnimationFlags, kAnimationParameter, 0);
    shown_ = 0;
  }
  if (frame.upperWork) frame.upperWork->Hide();
  if (frame.lowerWork) frame.lowerWork->Hide();
  ISystemParts::Hide();
  shown_ = 0;
  Redraw();
}

// --- Drawing --------------------------------------------------------------------------------------

int32_t CBacklogScreen::EntryOfRow(int32_t row) const { return EntryFromDisplay(DisplayOfRow(row, position_)); }

bool CBacklogScreen::RowHasVoice(int32_t row) {
  const int32_t entry = EntryOfRow(row);
  return entry >= 0 && EntryHasVoice(entry);
}

bool CBacklogScreen::AnyChecked() const {
  return std::any_of(checks_.begin(), checks_.end(), [](int32_t flag) { return flag == 1; });
}

void CBacklogScreen::DrawPage(int32_t thumbState, bool redraw) {
  hovered_ = -1;
  SetRegister(CScriptFlags::kTextColour, static_cast<int32_t>(kTextColour));
  SetRegister(CScriptFlags::kEdgeColour, 0);
  system_frame::Parts& frame = SharedParts();
  if (frame.lowerWork) {
    ScreenRenderLock lock(*this);
    if (cover_) {
      frame.lowerWork->Copy(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, cover_.get(), 0, 0, 1);
    } else {
      frame.lowerWork->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
    }
  }
  for (int32_t row = 0; row < kPageSize; ++row) DrawEntry(row, kNormal);
  for (int32_t row = 0; row < kPageSize; ++row) DrawElement(RowId(row), kNormal);
  for (int32_t row = 0; row < kPageSize; ++row) DrawElement(ResumeId(row), kNormal);
  for (int32_t id : {kPageOlder, kPageNewer, kPlayCheckedId, TabId(0), kOneOlder, kOneNewer}) DrawElement(id, kNormal);
  if (frame.upperWork) {
    ScreenRenderLock lock(*this);
    frame.upperWork->SetAlphaRect(kTrackX, kTrackY, kTrackWidth, kTrackHeight, 0);
  }
  DrawThumb(thumbState);
  for (int32_t tab = 0; tab <= 10; ++tab) DrawElement(TabId(tab), kNormal);
  if (redraw) Redraw();
}

void CBacklogScreen::DrawEntry(int32_t row, int32_t state) {
  system_frame::Parts& frame = SharedParts();
  const int32_t top = kRowTop + kRowPitch * row;
  if (frame.upperWork) {
    ScreenRenderLock lock(*this);
    frame.upperWork->SetAlphaRect(0, kRowTop + kButtonStripPitch * row, kButtonStripWidth, kStripHeight, 0);
  }
  const int32_t entryIndex = EntryOfRow(row);
  CHistoryBuffer* history = History();
  const CHistoryEntry* entry = history && entryIndex >= 0 ? history->GetEntry(entryIndex) : nullptr;
  if (!entry) return;
  CSpriteLayer* text = FindSpriteLayer(kTextLayer);
  if (text) {
    ScreenRenderLock lock(*this);
    text->SetAlphaRect(0, top, kTextStripWidth, kStripHeight, 0);
  }
  if (context_.voice) {
    context_.voice->ForgetName(0);
    context_.voice->ClearListedNames();
  }
  SetRegister(CScriptFlags::kTextColour, static_cast<int32_t>(state == kPressed ? kReplayColour : kTextColour));
  int32_t y = top;
  const auto placePen = [this, &y] {
    SetRegister(CScriptFlags::kPenX, kTextLeft);
    SetRegister(CScriptFlags::kPenY, y);
    SetRegister(CScriptFlags::kTextLeft, kTextLeft);
    SetRegister(CScriptFlags::kTextTop, y);
  };
  placePen();
  if (!entry->name.empty()) {
    DrawEntryText(entry->name);
    y += GetRegister(CScriptFlags::kLineHeight);
  }
  placePen();
  // A copy: the block runs as a script of its own while the history stays as it is.
  const std::vector<uint8_t> code = entry->code;
  if (!code.empty()) RunScriptToEnd(code);
  if (text && frame.lowerWork) {
    ScreenRenderLock lock(*this);
    frame.lowerWork->Over(kComposeLeft, top, kTextStripWidth - kComposeLeft, kStripHeight, text, kComposeLeft, top);
  }
  DrawElement(CheckId(row), kNormal);
}

void CBacklogScreen::DrawThumb(int32_t state) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  const SheetCut* cut = FindSheetCut(SheetCuts(), kThumb);
  if (maximumScroll_ == 0 || !upper || !sheet_ || !cut) return;
  SheetCut placed = *cut;
  placed.y = ThumbY(position_, maximumScroll_);
  ScreenRenderLock lock(*this);
  DrawSheetCut(*upper, *sheet_, placed, state);
}

void CBacklogScreen::DrawElement(int32_t id, int32_t state) {
  if (HitId::IsNone(id)) return;
  const HitId hit = HitId::Of(id);
  const auto row = static_cast<int32_t>(hit.index);
  if (hit.group == kTabs) {
    const int32_t tabState = GetTabState(id);
    DrawTab(id, tabState != 0 ? tabState : state);
    return;
  }
  if (hit.group == kScroll && hit.index == kScrollBar) {
    DrawThumb(state);
    return;
  }
  CSpriteLayer* upper = SharedParts().upperWork.get();
  const SheetCut* cut = FindSheetCut(SheetCuts(), id);
  if (!upper || !cut) return;
  ScreenRenderLock lock(*this);
  bool shown = true;
  switch (hit.group) {
    case kRows:
      shown = RowHasVoice(row);
      break;
    case kCheckBoxes:
      shown = RowHasVoice(row);
      if (shown && checks_.size() > static_cast<size_t>(DisplayOfRow(row, position_)) &&
          checks_[static_cast<size_t>(DisplayOfRow(row, position_))] == 1) {
        Clear(*upper, *cut);
        if (sheet_)
          upper->Copy(cut->x, cut->y, cut->width, cut->height, sheet_.get(), kCheckedSheetX, kCheckedSheetY, 1);
        return;
      }
      break;
    case kResume:
      shown = EntryOfRow(row) >= 0;
      break;
    case kScroll:
    case kPages:
      if (hit.index == kOlder ? position_ >= maximumScroll_ : position_ <= 0) state = kUnavailable;
      break;
    case kPlayChecked:
      if (!AnyChecked()) state = kUnavailable;
      break;
    default:
      break;
  }
  if (!shown || !sheet_) {
    Clear(*upper, *cut);
    return;
  }
  DrawSheetCut(*upper, *sheet_, *cut, state);
}

void CBacklogScreen::SetHighlight(int32_t id, int32_t state, bool redraw) {
  if (HitId::IsNone(id)) return;
  DrawElement(id, state);
  if (!redraw) return;
  DrawHelpLine(HelpText(id));
  Redraw();
}

void CBacklogScreen::DrawHelpLine(const std::string& text) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  if (!help_ || !upper) return;
  ScreenRenderLock lock(*this);
  help_->SetAlphaRect(0, 0, kHelpShownWidth, kHelpShownHeight, 0);
  DrawHelpText(text, help_.get(), kWhite, kHelpSize, 0, 0, kHelpShownWidth, kHelpHeight);
  upper->Copy(kHelpShownX, kHelpShownY, kHelpShownWidth, kHelpShownHeight, help_.get(), 0, 0, 1);
}

// --- Input ----------------------------------------------------------------------------------------

void CBacklogScreen::Update() {
  const int32_t hit = HitTestCursor();
  if (hit == hovered_) return;
  DrawHelpLine(std::string());
  IBackLogBase::Update();
  if (HitId::IsNone(hit)) Redraw();
}

void CBacklogScreen::MoveByArrow(ArrowKey key, uint32_t scanCode) {
  const VoicedRows voiced = {RowHasVoice(0), RowHasVoice(1), RowHasVoice(2)};
  if (const std::optional<int32_t> target = ArrowTarget(hovered_, key, voiced)) {
    const HitAreaRecord* area = hitAreas_.Find(static_cast<uint32_t>(*target));
    IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr;
    if (HitId::Of(*target).group == kRows && area && mouse) {
      // Onto the row's text rather than its centre.
      const platform::Point point = LogicalToWindow({area->left + kRowPointX, area->top + kRowPointY});
      mouse->SetPos(point.x, point.y);
    } else {
      hitAreas_.MoveCursorToArea(static_cast<uint32_t>(*target));
    }
  }
  Update();
  WaitKeyRelease(scanCode);
}

void CBacklogScreen::OnKeyUp() { MoveByArrow(ArrowKey::kUp, kScanUp); }
void CBacklogScreen::OnKeyDown() { MoveByArrow(ArrowKey::kDown, kScanDown); }
void CBacklogScreen::OnKeyLeft() { MoveByArrow(ArrowKey::kLeft, kScanLeft); }
void CBacklogScreen::OnKeyRight() { MoveByArrow(ArrowKey::kRight, kScanRight); }

void CBacklogScreen::OnMouseDrag() {
  if (hovered_ != kThumb) return;
  DragThumb();
  DrawElement(kOneOlder, kNormal);
  DrawElement(kOneNewer, kNormal);
  Redraw();
  hovered_ = -1;
}

void CBacklogScreen::OnDecide() {
  if (HitId::IsNone(hovered_)) return;
  const int32_t id = hovered_;
  const HitId hit = HitId::Of(id);
  const auto row = static_cast<int32_t>(hit.index);
  switch (hit.group) {
    case kRows:
      if (row < kPageSize && GetConfigInt("/Config/Voice/Enable", 1) != 0 && RowHasVoice(row)) {
        DecideRow(row);
        return;
      }
      break;
    case kCheckBoxes:
      if (row >= kPageSize || !RowHasVoice(row)) return;
      DecideCheckBox(row);
      break;
    case kResume:
      if (row < kPageSize) DecideResume(row);
      break;
    case kScroll:
      DecideScroll(hit.index, id);
      break;
    case kPages:
      DecidePage(hit.index, id);
      break;
    case kPlayChecked:
      if (AnyChecked()) {
        PlayDecideSound(0);
        PlayCheckedVoices();
      }
      break;
    case kTabs:
      DecideTab(row, id);
      break;
    default:
      break;
  }
  ISelect::OnDecide();
}

void CBacklogScreen::DecideRow(int32_t row) {
  PlayDecideSound(0);
  StopVoice();
  DrawEntry(row, kPressed);
  DrawElement(RowId(row), kPressed);
  DrawHelpLine(std::string());
  Redraw();
  WaitKeyRelease(CInput::kDecide);
  PlayEntryVoices();
  DrawEntry(row, kNormal);
  DrawElement(RowId(row), kNormal);
  DrawHelpLine(std::string());
  Redraw();
  hovered_ = -1;
}

void CBacklogScreen::DecideCheckBox(int32_t row) {
  const auto display = static_cast<size_t>(DisplayOfRow(row, position_));
  if (display < checks_.size()) checks_[display] = checks_[display] == 1 ? 0 : 1;
  DrawElement(kPlayCheckedId, kNormal);
  SetHighlight(CheckId(row), kHighlighted, true);
}

void CBacklogScreen::DecideResume(int32_t row) {
  const int32_t entry = EntryOfRow(row);
  if (entry < 0) return;
  PlayDecideSound(0);
  SetHighlight(ResumeId(row), kPressed, true);
  ISelect::OnDecide();
  if (!ConfirmResume()) {
    // Answered no: the backlog stays where it was, the button under the pointer drawn anew.
    hovered_ = -1;
    return;
  }
  if (IMesWnd* window = context_.gameParts ? context_.gameParts->GetMessageWindow() : nullptr) window->ResetWindow();
  if (CHistoryBuffer* history = History()) history->RestorePoint(entry);
}

bool CBacklogScreen::ConfirmResume() {
  std::unique_ptr<IConfirmDialog> box = confirmMaker_ ? confirmMaker_() : MakeScreen<ScreenId::kConfirmDialog>();
  const int32_t made = box ? box->Create(kConfirmKind, kConfirmDepth) : -1;
  if (made == 0) return true;  // the player switched the question off
  if (made < 0) return false;  // never asked, never confirmed
  return box->DoModal().integer == 0;
}

void CBacklogScreen::DecideScroll(uint32_t index, int32_t id) {
  if (index == kScrollBar) {
    DragThumb();
    DrawElement(kOneOlder, kNormal);
    DrawElement(kOneNewer, kNormal);
    DrawThumb(kNormal);
    Redraw();
    hovered_ = -1;
    return;
  }
  if (index > kNewer) return;
  const bool older = index == kOlder;
  if (older ? position_ >= maximumScroll_ : position_ <= 0) return;
  PlayDecideSound(0);
  SetHighlight(id, kPressed, true);
  position_ += older ? 1 : -1;
  DrawPage(kNormal, true);
  hovered_ = -1;
}

void CBacklogScreen::DecidePage(uint32_t index, int32_t id) {
  if (index > kNewer) return;
  const bool older = index == kOlder;
  if (older ? position_ >= maximumScroll_ : position_ <= 0) return;
  PlayDecideSound(0);
  SetHighlight(id, kPressed, true);
  ISelect::OnDecide();
  position_ = older ? std::min(position_ + kPageSize, maximumScroll_) : std::max(position_ - kPageSize, 0);
  DrawPage(kNormal, true);
  hovered_ = -1;
}

void CBacklogScreen::DecideTab(int32_t tab, int32_t id) {
  if (!system_frame::FindTabPlace(tab)) return;
  const bool unavailable = GetTabState(id) == system_frame::kUnavailable;
  switch (tab) {
    case system_frame::kTabSettings:
      closeMode_ = 2;
      break;
    case system_frame::kTabSoundSettings:
      if (modeWord_ == 1) return;
      closeMode_ = 2;
      break;
    case system_frame::kTabSave:
    case system_frame::kTabLoad:
      if (unavailable) return;
      closeMode_ = 2;
      break;
    case system_frame::kTabBacklog:
    case system_frame::kTabNotebook:
    case system_frame::kTabTitle:
      if (unavailable) return;
      break;
    default:
      break;
  }
  PlayDecideSound(0);
  DrawTab(id, kPressed);
  Redraw();
  ISelect::OnDecide();
  result_ = CScriptValue(tab == system_frame::kTabLeave ? -1 : tab);
  running_ = 0;
}

// --- Voices ---------------------------------------------------------------------------------------

bool CBacklogScreen::PlayEntryVoices() {
  bool interrupted = false;
  for (int32_t i = 0; !interrupted && PlayVoice(i) != 0; ++i) {
    while (context_.voice && context_.voice->IsPlaying(0)) {
      if (PumpFrame() == 0 || GetButton(CInput::kDecide) || GetButton(CInput::kCancel)) {
        StopVoice();
        interrupted = true;
        break;
      }
      WaitForChange(kVoicePollMs);
    }
  }
  WaitKeyRelease(CInput::kDecide);
  WaitKeyRelease(CInput::kCancel);
  ClearWheel();
  if (context_.voice) context_.voice->ClearListedNames();
  return !interrupted;
}

void CBacklogScreen::PlayCheckedVoices() {
  SetHighlight(kPlayCheckedId, kPressed, true);
  for (uint32_t code : decideKeys_) WaitKeyRelease(code);
  bool interrupted = false;
  for (auto display = static_cast<int32_t>(checks_.size()) - 1; display >= 0; --display) {
    if (interrupted || GetButton(CInput::kCancel) || PumpFrame() == 0) break;
    if (checks_[static_cast<size_t>(display)] != 1) continue;
    if (display < position_ || display > position_ + kPageSize - 1) {
      position_ = std::min(std::max(display - (kPageSize - 1), 0), maximumScroll_);
      DrawPage(kNormal, true);
    }
    const int32_t row = position_ - display + kPageSize - 1;
    StopVoice();
    DrawEntry(row, kPressed);
    SetHighlight(RowId(row), kPressed, true);
    interrupted = !PlayEntryVoices();
    DrawEntry(row, kNormal);
    SetHighlight(RowId(row), kNormal, true);
  }
  SetHighlight(kPlayCheckedId, kNormal, true);
  hovered_ = -1;
}

// --- The scroll bar -------------------------------------------------------------------------------

void CBacklogScreen::DragThumb() {
  if (maximumScroll_ == 0) return;
  const platform::Point pointer = GetCursorPoint();
  int32_t top = ThumbY(position_, maximumScroll_);
  const bool onThumb =
      pointer.x >= kTrackX && pointer.x < kTrackX + kTrackWidth && pointer.y >= top && pointer.y < top + kThumbHeight;
  if (!onThumb) {
    // A press on the track: the thumb's centre comes to the pointer.
    position_ = ThumbPosition(pointer.y, maximumScroll_);
    DrawPage(kPressed, true);
    top = ThumbY(position_, maximumScroll_);
  }
  const int32_t grab = pointer.y - top;
  while (PumpFrame() != 0 && (GetButton(CInput::kDecide) || GetButton(CInput::kTouchDrag))) {
    top = std::clamp(GetCursorPoint().y - grab, kTrackY, kThumbBottomY);
    const int32_t moved = ThumbPosition(top + kThumbHeight / 2, maximumScroll_);
    if (moved != position_) {
      position_ = moved;
      DrawPage(kPressed, true);
    }
    WaitForChange(kNoDeadline);
  }
  DrawThumb(kNormal);
}

// --- Registration ---------------------------------------------------------------------------------

void RegisterBacklogScreen() {
  RegisterScreen<ScreenId::kBacklog>([] { return std::make_unique<CBacklogScreen>(MakeScreenContext()); });
}
