/*
 * Lets the player pick a place on a picture by way of a byte map of the screen. Run loads the map
 * before the modal run starts, and Begin has one highlight layer painted from it for each area
 * that lights up. After that, pointing at a place merely shows or hides a finished layer and
 * changes the cursor. Hit testing asks the frame's buttons first and then the map, whose byte
 * serves directly as the item's id and, once decided, as the result. Leaving or hiding the screen
 * puts the highlights out.
 */
#include "game/investigation_area_select.h"

#include <cstring>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"

using namespace area_select;
using investigation_frame::kScreenHeight;
using investigation_frame::kScreenWidth;

namespace area_select {

// The map is stored row by row, so point (10, 2) is byte 2 * 1280 + 10 = 2570. The screen check
// keeps an x past the edge from reading the next row, and the size check covers a map shorter than
// the screen. Byte 0 is returned as area 0, not as none.
std::optional<int32_t> AreaAt(const std::vector<uint8_t>& map, platform::Point point) {
  if (point.x < 0 || point.y < 0 || point.x >= kScreenWidth || point.y >= kScreenHeight) return std::nullopt;
  const size_t index = static_cast<size_t>(point.y) * kScreenWidth + static_cast<size_t>(point.x);
  if (index >= map.size() || map[index] == kNoArea) return std::nullopt;
  return map[index];
}

}  // namespace area_select

namespace {

// An area that has a highlight layer of its own.
bool IsLit(int32_t area) { return area >= 1 && area <= kHighlightLayers; }

}  // namespace

CAreaSelect::CAreaSelect(const ScreenContext& context) : CInvestigationFrame(context) {}

CAreaSelect::~CAreaSelect() {
  // Held while the layers are released; the member destructors would run only after this lock is
  // gone.
  ScreenRenderLock lock(*this);
  for (auto& layer : highlights_) layer.reset();
}

int32_t CAreaSelect::Create() {
  return CreateFrame(kFailureMessage, investigation_frame::kToolTipCanvas, [this] {
    LoadHitAreas(kAreaName, kKnownAreas);
    for (auto& layer : highlights_) {
      layer.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kHighlightPriority, ILayer::kTexture));
      if (!layer) return false;
    }
    return true;
  });
}

CScriptValue CAreaSelect::Run(const std::string& mapName, int32_t) {
  mapName_ = mapName;
  map_.clear();
  try {
    ReadDataFile(mapName_, map_);
  } catch (const CString& archiveSays) {
    // Without its map the picture has nothing to explore; the script goes on.
    Host().ShowError(platform::Sjis(kFailureMessage) + "\n" + archiveSays.GetText(), 0);
    // Returns before DoModal, so the screen is not run with an empty map.
    return CScriptValue(-1);
  }
  return DoModal();
}

void CAreaSelect::Begin() {
  running_ = 1;
  hover_.Forget();
  Layout();
  PlayOpenAnimation();
}

void CAreaSelect::Layout() {
  // Repainted at each Begin, because Run may have loaded another map since the last one.
  BuildHighlights();
  {
    ScreenRenderLock lock(*this);
    DrawSheetCut(*BaseLayer(), *Sheet(), kTitlePlate, ColumnOf(ItemState::kNormal));
  }
  DrawBands();
  DrawSystemRow();
  ShowToolTip(HitId::kNone);
  SetCursorShape(kArrowCursor);
  DrawOwnItem(kBackButton, ItemState::kNormal);
}

// Goes through the map once with the layers locked together, and writes each lit pixel into the
// one layer its area owns. The layers stay hidden until SetHighlight shows them.
void CAreaSelect::BuildHighlights() {
  ScreenRenderLock lock(*this);
  std::array<uint32_t*, kHighlightLayers> rows{};
  std::array<bool, kHighlightLayers> held{};
  for (size_t k = 0; k < highlights_.size(); ++k) {
    // Lock returns 0 on success. A layer that could not be locked gets null rows, so nothing is
    // written to it, and it is not unlocked at the end.
    held[k] = highlights_[k]->Lock() == 0;
    highlights_[k]->SetVisible(0);
  }
  // A map shorter than the screen leaves the rest unlit.
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    for (size_t k = 0; k < highlights_.size(); ++k) {
      rows[k] = held[k] ? reinterpret_cast<uint32_t*>(highlights_[k]->GetPixelAddress(0, y)) : nullptr;
      // Clears the row of every locked layer before the map's size is looked at, so shapes from an
      // earlier map also vanish from rows the new one does not reach.
      if (rows[k]) std::memset(rows[k], 0, sizeof(uint32_t) * kScreenWidth);
    }
    const size_t start = static_cast<size_t>(y) * kScreenWidth;
    if (start >= map_.size()) continue;
    // A map of 3000 bytes fills rows 0 and 1; row 2 starts at 2560 and has 440 pixels left, and
    // row 3, starting at 3840, is only cleared.
    const size_t count = std::min<size_t>(kScreenWidth, map_.size() - start);
    const uint8_t* bytes = map_.data() + start;
    for (size_t x = 0; x < count; ++x) {
      const int32_t area = bytes[x];
      if (!IsLit(area)) continue;
      // Areas count from 1 and layers from 0: area 3 is written to rows[2].
      if (uint32_t* row = rows[static_cast<size_t>(area - 1)]) row[x] = kHighlightColour;
    }
  }
  for (size_t k = 0; k < highlights_.size(); ++k) {
    if (held[k]) highlights_[k]->Unlock();
  }
}

void CAreaSelect::End() {
  SetCursorShape(kArrowCursor);
  // A place decided or right-clicked is still lit: the picture goes on without it.
  PutHighlightsOut();
  CInvestigationFrame::End();
}

void CAreaSelect::Hide() {
  CInvestigationFrame::Hide();
  // A place lit as the screen is put away does not stay lit over the picture.
  PutHighlightsOut();
}

void CAreaSelect::PutHighlightsOut() {
  ScreenRenderLock lock(*this);
  for (auto& layer : highlights_) {
    // The check covers layers that have not been created.
    if (layer) layer->SetVisible(0);
  }
}

void CAreaSelect::Update() {
  // The frame's update goes first, so that the test below sees the hover state it leaves.
  CInvestigationFrame::Update();
  if (HitId::IsNone(hover_.Current())) SetCursorShape(kArrowCursor);
}

int32_t CAreaSelect::HitTestCursor() {
  const int32_t button = CInvestigationFrame::HitTestCursor();
  // A button wins over a place lying under it on the map.
  if (!HitId::IsNone(button)) return button;
  return AreaAt(map_, GetCursorPoint()).value_or(HitId::kNone);
}

void CAreaSelect::SetCursorShape(int32_t shape) {
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->SetCursorShape(shape);
}

void CAreaSelect::SetHighlight(int32_t area, bool lit) {
  // Area 0 and areas above 7 have no layer, so they must be turned away before the index is
  // formed.
  if (!IsLit(area)) return;
  ScreenRenderLock lock(*this);
  highlights_[static_cast<size_t>(area - 1)]->SetVisible(lit ? 1 : 0);
}

void CAreaSelect::DrawOwnItem(int32_t id, ItemState state) {
  if (id == kBackButton) {
    SetCursorShape(kArrowCursor);
    ScreenRenderLock lock(*this);
    DrawSheetCut(*ButtonLayer(), *Sheet(), investigation_frame::kBackButtonCut, ColumnOf(state));
    return;
  }
  const HitId hit = HitId::Of(id);
  if (hit.group != investigation_frame::kChoiceGroup) return;
  const auto area = static_cast<int32_t>(hit.index);
  // The state plays no part here, so even drawing a place as normal sets the examining shape;
  // Update brings back the arrow once the pointer is over nothing.
  SetCursorShape(area == 0 ? kArrowCursor : kExamineCursor);
  SetHighlight(area, state != ItemState::kNormal);
}

void CAreaSelect::DecideOwnItem(int32_t id) {
  if (id == kBackButton) PlayDecideSound(investigation_frame::kSoundChannel);
  DrawItem(id, ItemState::kPressed, false);
  // The frame is requested before the wait, so that the pressed look can show while the button is
  // held down.
  RequestFrame();
  WaitDecideRelease();
  DrawItem(id, ItemState::kNormal, false);
  RequestFrame();
  // For a place the index is its number on the map, so deciding area 3 ends the screen with 3.
  result_ = CScriptValue(id == kBackButton ? investigation_frame::kBackResult : HitId::Of(id).index);
  running_ = 0;
}

void CAreaSelect::OnDecide() {
  const int32_t current = hover_.Current();
  const HitId hit = HitId::Of(current);
  if (HitId::IsNone(current)) {
    // Nothing under the pointer.
  } else if (hit.group == investigation_frame::kSystemGroup) {
    // A system button that is off ignores the decide.
    if (GetSystemButtonState(hit.index) != ItemState::kOff) {
      SetCursorShape(kArrowCursor);
      DecideSystemButton(hit.index);
      SetCursorShape(kExamineCursor);
    }
  } else if (current == kBackButton || hit.group == investigation_frame::kChoiceGroup) {
    DecideOwnItem(current);
  }
  // Waits on every path, even when nothing was hit, so that one long press is not taken as several
  // decides.
  WaitDecideRelease();
}

void CAreaSelect::OnCancel() {
  PlayCancelSound(investigation_frame::kSoundChannel);
  // The same result as the back button, so the script need not tell the two apart.
  result_ = CScriptValue(investigation_frame::kBackResult);
  running_ = 0;
  WaitCancelRelease();
}

std::string CAreaSelect::ToolTipOf(int32_t id) {
  if (id == kBackButton) return platform::Sjis(investigation_frame::kBackButtonTip);
  // Every place shares one tip, whether or not it has a highlight.
  if (HitId::Of(id).group == investigation_frame::kChoiceGroup) return platform::Sjis(kAreaTip);
  return CInvestigationFrame::ToolTipOf(id);
}

std::optional<int32_t> CAreaSelect::ArrowTarget(Arrow arrow, int32_t from) {
  // Up and Down move nothing here, nor does any key on the picture's areas.
  if (arrow == Arrow::kUp || arrow == Arrow::kDown) return std::nullopt;
  // Left and Right follow the frame's own rules.
  return CInvestigationFrame::ArrowTarget(arrow, from);
}
