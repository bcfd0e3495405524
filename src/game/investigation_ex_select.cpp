#include "game/investigation_ex_select.h"

#include <algorithm>
#include <new>

#include "graphics/dib.h"
#include "graphics/sprite_layer.h"
#include "meswnd/choice_layout.h"
#include "meswnd/normal_select.h"
#include "platform/text_codec.h"
#include "save/shared_raw_bytes.h"
#include "script/script_flags.h"
#include "ui/button_row.h"
#include "ui/sheet_cut.h"
#include "ui/text_table.h"

using namespace ex_select;
namespace layout = choice_layout;

namespace {

constexpr const char* kCreateFailed = "行動選択モードの作成に失敗しました。";

bool IsChoiceBar(int32_t id) { return id >= 0 && id < layout::kChoicesPerPage; }
bool IsPageBar(int32_t id) { return id == layout::kPreviousPage || id == layout::kNextPage; }

// The arrow keys' moves among the bars and the system row. Each move lists where it may lead, in
// order; the first place the page has is taken, and with none the pointer stays. Moves not listed
// (Left and Right on the bars, Down from the system row, Up from the previous-page bar) stay too.
enum class Place { kNone, kChoice, kPreviousBar, kNextBar, kSystemRow };
enum class Goal { kNothing, kChoiceAbove, kChoiceBelow, kFirstChoice, kLastChoice, kPreviousBar, kNextBar, kSystemRow };
constexpr struct {
  Place from;
  Arrow arrow;
  Goal goals[3];  // up to the first kNothing
} kArrowMoves[] = {
    {Place::kChoice, Arrow::kUp, {Goal::kChoiceAbove, Goal::kPreviousBar}},
    {Place::kChoice, Arrow::kDown, {Goal::kChoiceBelow, Goal::kNextBar, Goal::kSystemRow}},
    {Place::kPreviousBar, Arrow::kDown, {Goal::kFirstChoice}},
    {Place::kNextBar, Arrow::kUp, {Goal::kLastChoice}},
    {Place::kNextBar, Arrow::kDown, {Goal::kSystemRow}},
    {Place::kSystemRow, Arrow::kUp, {Goal::kNextBar, Goal::kLastChoice}},
};

Place PlaceOf(int32_t id) {
  if (IsChoiceBar(id)) return Place::kChoice;
  if (id == layout::kPreviousPage) return Place::kPreviousBar;
  if (id == layout::kNextPage) return Place::kNextBar;
  if (!HitId::IsNone(id) && HitId::Of(id).group == investigation_frame::kSystemGroup) return Place::kSystemRow;
  return Place::kNone;
}

// The id a goal names from an id, for a page with the number of choices given; none when the page
// cannot have it.
std::optional<int32_t> GoalId(Goal goal, int32_t from, int32_t choicesOnPage) {
  switch (goal) {
    case Goal::kChoiceAbove:
      return from > 0 ? std::optional<int32_t>(from - 1) : std::nullopt;
    case Goal::kChoiceBelow:
      return from + 1 < choicesOnPage ? std::optional<int32_t>(from + 1) : std::nullopt;
    case Goal::kFirstChoice:
      return 0;
    case Goal::kLastChoice:
      return choicesOnPage > 0 ? std::optional<int32_t>(choicesOnPage - 1) : std::nullopt;
    case Goal::kPreviousBar:
      return layout::kPreviousPage;
    case Goal::kNextBar:
      return layout::kNextPage;
    case Goal::kSystemRow:
      return investigation_frame::SystemButtonId(investigation_frame::kConfiguration);
    case Goal::kNothing:
      break;
  }
  return std::nullopt;
}

}  // namespace

CExSelect::CExSelect(const ScreenContext& context) : CInvestigationFrame(context) {}

CExSelect::~CExSelect() = default;

// --- Parts ---------------------------------------------------------------------------------------

int32_t CExSelect::Create(CSpriteLayer* barSource) {
  return CreateFrame(kCreateFailed, investigation_frame::kToolTipCanvas, [this, barSource] {
    LoadHitAreas(kAreaFile, ex_select::kKnownAreas);
    buttonAreas_ = hitAreas_.GetRecords();
    barSource_ = barSource;
    if (!bars_) bars_.reset(new (std::nothrow) CDIB());
    if (!bars_) return false;
    bars_->Create(layout::kPlateWidth, layout::kPlateHeight * layout::kPlateStates);
    return barSource_ != nullptr;
  });
}

// --- The run -------------------------------------------------------------------------------------

void CExSelect::Begin() {
  running_ = 1;
  hover_.Forget();
  choices_.clear();
  if (CScriptEngine* engine = context_.engine) {
    if (const std::vector<SelectItem>* group = engine->GetSelectGroup(engine->GetCurrentSelectGroup())) {
      choices_ = *group;
    }
  }
  page_ = 0;
  // An empty group has one page with nothing on it but the buttons.
  lastPage_ = std::max(0, layout::LastPage(static_cast<int32_t>(choices_.size())));
  ReloadSharedRawBytes(context_.flags, CNormalSelect::kSharedRawBytes);
  {
    ScreenRenderLock lock(*this);
    bars_->Copy(0, 0, layout::kPlateWidth, layout::kPlateHeight * layout::kPlateStates, barSource_, 0,
                layout::kSheetPlateY, 1);
  }
  DrawPage(0);
  PlayOpenAnimation();
}

void CExSelect::End() {
  CInvestigationFrame::End();
  SetSystemValue(CScriptFlags::kTextColour, static_cast<int32_t>(CNormalSelect::kNormalTextColour));
  ScreenRenderLock lock(*this);
  BaseLayer()->FillRect(0, 0, BaseLayer()->GetWidth(), BaseLayer()->GetHeight(), 0, 1);
}

// --- Drawing -------------------------------------------------------------------------------------

CSpriteLayer* CExSelect::TextLayer() { return FindSpriteLayer(SystemValue(CScriptFlags::kTextLayer)); }

void CExSelect::DrawPage(int32_t page) {
  // The texts are drawn even while scenes are skipped, or the bars would show without them.
  const bool skipping = Settings().IsSceneSkip();
  Settings().SetSceneSkip(false);
  const platform::Point screen = Host().GetScreenSize();
  const int32_t count = static_cast<int32_t>(choices_.size());
  const layout::PageLayout bars = layout::LayoutPage(count, page, screen.x, screen.y);
  page_ = page;
  CSpriteLayer* base = BaseLayer();
  {
    ScreenRenderLock lock(*this);
    base->FillRect(0, 0, base->GetWidth(), base->GetHeight(), 0, 1);
    if (CSpriteLayer* text = TextLayer()) text->FillRect(0, 0, text->GetWidth(), text->GetHeight(), 0, 1);
  }
  pageAreas_.clear();
  const auto addBar = [this](int32_t id, const platform::Rect& rect) {
    pageAreas_.push_back({static_cast<uint32_t>(id), rect.left, rect.top, rect.right, rect.bottom});
    DrawBar(pageAreas_.back(), ItemState::kNormal);
  };
  for (size_t i = 0; i < bars.choices.size(); ++i) {
    const int32_t id = static_cast<int32_t>(i);
    const SelectItem& choice = *ChoiceOf(id);
    const bool grey = ChoiceEnableByte(context_.flags, choice.value) == 0;
    WriteBarText(choice.code, id, grey ? CNormalSelect::kGreyTextColour : CNormalSelect::kNormalTextColour);
    addBar(id, bars.choices[i]);
  }
  if (bars.previous) {
    WriteBarText(layout::kPreviousMark, layout::kPreviousPage, CNormalSelect::kNormalTextColour);
    addBar(layout::kPreviousPage, *bars.previous);
  }
  if (bars.next) {
    WriteBarText(layout::kNextMark, layout::kNextPage, CNormalSelect::kNormalTextColour);
    addBar(layout::kNextPage, *bars.next);
  }
  // The buttons' areas come first, so that a button wins over a bar under it.
  hitAreas_.Clear();
  for (const HitAreaRecord& area : buttonAreas_) hitAreas_.Add(area);
  for (const HitAreaRecord& area : pageAreas_) hitAreas_.Add(area);
  Settings().SetSceneSkip(skipping);
  DrawBands();
  DrawSystemRow();
  ShowToolTip(HitId::kNone);
  DrawItem(kBackButton, ItemState::kNormal, false);
}

void CExSelect::WriteBarText(const std::vector<uint8_t>& code, int32_t id, uint32_t colour) {
  SetSystemValue(CScriptFlags::kPenX, layout::TextX(AttachScript(code)));
  SetSystemValue(CScriptFlags::kPenY, layout::TextY(id));
  SetSystemValue(CScriptFlags::kTextColour, static_cast<int32_t>(colour));
  RunScriptToEnd(code);
}

void CExSelect::DrawBar(const HitAreaRecord& area, ItemState state) {
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  ScreenRenderLock lock(*this);
  BaseLayer()->Copy(area.left, area.top, width, height, bars_.get(), 0, ColumnOf(state) * layout::kPlateHeight, 1);
  if (CSpriteLayer* text = TextLayer()) {
    BaseLayer()->Over(area.left, area.top, std::min(layout::kPlateWidth, width), height, text, 0,
                      layout::TextBand(static_cast<int32_t>(area.id)));
  }
}

const HitAreaRecord* CExSelect::FindPageArea(int32_t id) const {
  for (const HitAreaRecord& area : pageAreas_) {
    if (static_cast<int32_t>(area.id) == id) return &area;
  }
  return nullptr;
}

const SelectItem* CExSelect::ChoiceOf(int32_t id) const {
  if (!IsChoiceBar(id)) return nullptr;
  const size_t index = static_cast<size_t>(page_) * layout::kChoicesPerPage + static_cast<size_t>(id);
  return index < choices_.size() ? &choices_[index] : nullptr;
}

bool CExSelect::IsSelectable(int32_t id) const {
  const SelectItem* choice = ChoiceOf(id);
  return choice && ChoiceEnableByte(context_.flags, choice->value) == 1;
}

void CExSelect::DrawOwnItem(int32_t id, ItemState state) {
  if (id == kBackButton) {
    ScreenRenderLock lock(*this);
    DrawSheetCut(*ButtonLayer(), *Sheet(), investigation_frame::kBackButtonCut, ColumnOf(state));
    return;
  }
  const HitAreaRecord* area = FindPageArea(id);
  if (!area) return;
  // A choice that cannot be chosen keeps its look under the pointer.
  if (IsChoiceBar(id) && state != ItemState::kNormal && !IsSelectable(id)) return;
  DrawBar(*area, state);
}

std::string CExSelect::ToolTipOf(int32_t id) {
  if (id == kBackButton) return platform::Sjis(investigation_frame::kBackButtonTip);
  return CInvestigationFrame::ToolTipOf(id);
}

// --- Deciding ------------------------------------------------------------------------------------

void CExSelect::Press(int32_t id) {
  PlayDecideSound(investigation_frame::kSoundChannel);
  DrawItem(id, ItemState::kPressed, false);
  RequestFrame();
  WaitDecideRelease();
}

void CExSelect::Finish(int32_t result) {
  result_ = CScriptValue(result);
  running_ = 0;
}

// A decide on a page bar turns the page, with the decide sound as a choice has; it is never taken
// for a choice, whose entry would lie past the page's four (and, on the last page, past the
// group's end). The arrows keep their moves among the bars. The pointer then finds what the new
// page has under it.
void CExSelect::TurnPage(int32_t by) {
  DrawPage(std::clamp(page_ + by, 0, lastPage_));
  hover_.Forget();
  RequestFrame();
}

void CExSelect::DecideOwnItem(int32_t id) {
  if (id == kBackButton) {
    Press(id);
    DrawItem(id, ItemState::kNormal, false);
    RequestFrame();
    Finish(investigation_frame::kBackResult);
  } else if (IsPageBar(id)) {
    if (!FindPageArea(id)) return;
    Press(id);
    TurnPage(id == layout::kNextPage ? 1 : -1);
  } else if (IsSelectable(id)) {
    const int32_t value = ChoiceOf(id)->value;
    Press(id);
    // Value + 1 as the scripts count it, so that value 0 is not "nothing".
    Finish(static_cast<int32_t>(static_cast<uint32_t>(value) + 1u));
  }
}

void CExSelect::OnCancel() {
  PlayCancelSound(investigation_frame::kSoundChannel);
  Finish(investigation_frame::kBackResult);
  WaitCancelRelease();
}

// --- Arrow keys ----------------------------------------------------------------------------------

std::optional<int32_t> CExSelect::ArrowTarget(Arrow arrow, int32_t from) {
  const Place place = PlaceOf(from);
  const int32_t choicesOnPage = layout::ChoicesOnPage(static_cast<int32_t>(choices_.size()), page_);
  for (const auto& move : kArrowMoves) {
    if (move.from != place || move.arrow != arrow) continue;
    for (const Goal goal : move.goals) {
      if (goal == Goal::kNothing) break;
      const std::optional<int32_t> id = GoalId(goal, from, choicesOnPage);
      if (id && hitAreas_.Find(static_cast<uint32_t>(*id))) return id;
    }
    return std::nullopt;
  }
  return CInvestigationFrame::ArrowTarget(arrow, from);
}
