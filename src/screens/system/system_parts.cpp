/*
 * Carries the in-game system screens through their life on one shared frame: building it, running
 * the loop, animating, drawing tabs and texts, and putting the screen away. The sprites, font and
 * attached sheet sit in the shared parts reached through Frame(), while the close mode, own tab
 * and sheet origin belong to the single screen object. DecideTab ends the loop by setting the
 * close mode, the result and running_; CloseScreen later reads that mode to choose an animated or
 * an immediate exit. AttachSheet has to precede tab drawing, because the tab images are cut from
 * the attached sheet.
 */
#include "screens/system/system_parts.h"

#include "frame/exceptions.h"
#include "graphics/glyph_font.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "script/script_flags.h"
#include "ui/hit_id.h"
#include "ui/parts_shelf.h"
#include "ui/screen_animation.h"
#include "ui/shared_parts.h"
#include "ui/text_layout.h"

using namespace system_frame;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The status bit that opens the save, backlog and title tabs: the story is under way.
constexpr uint32_t kStatusStoryRunning = 0x4;
// The byte flag that opens the notebook tab.
constexpr int32_t kNotebookFlag = 899;

// A value number past the end of the table reads as 0, the same as a value that is present and
// zero.
int32_t ScriptValue(const CScriptFlags& flags, size_t n) {
  return n < flags.values.size() ? flags.values[n].integer : 0;
}

// The screens of the bar that come in pairs sharing more than the frame.
bool AreSiblings(int32_t a, int32_t b) {
  const auto pair = [](int32_t tab) {
    if (tab == kTabSettings || tab == kTabSoundSettings) return 1;
    if (tab == kTabSave || tab == kTabLoad) return 2;
    return 0;
  };
  // The test against 0 keeps two unpaired tabs, which share group 0, from passing as siblings.
  // Save and load both give 2 and match; save and settings give 2 and 1 and do not.
  return a != b && pair(a) != 0 && pair(a) == pair(b);
}

// A range test on tab numbers, so it depends on their order: renumbering the tabs, or adding one
// inside the range, changes how screens close through CloseModeFor.
bool IsSystemScreen(int32_t tab) { return tab >= kTabSettings && tab <= kTabLoad; }

}  // namespace

// The frame is not built here; CreateParts does that through the hold. The row's callbacks look up
// state and sprite each time they run, and the bound on n keeps the second one inside the tab
// array.
ISystemParts::ISystemParts(const ScreenContext& context)
    : ISelect(context),
      hold_(std::make_unique<PartsHold<Parts>>(context.sharedParts->Of<Parts>())),
      tabRow_(
          {kTabGroup, kTabCuts, CutBlend::kOver, true},
          [this](uint32_t n) {
            // Current and unavailable tabs show so whatever is asked.
            return GetTabState(HitId{kTabGroup, n}.Value());
          },
          [this](uint32_t n) -> ILayer* { return n < kTabSprites ? Frame().tabs[n].get() : nullptr; }) {}

// The call is qualified because an override in a screen class can no longer be reached once
// destruction has come down to this level.
ISystemParts::~ISystemParts() { ISystemParts::ReleaseParts(); }

// --- The shared frame -----------------------------------------------------------------------------

bool ISystemParts::BuildParts(Parts& parts) {
  // The steps stop at the first part that cannot be made and leave the earlier ones in parts. The
  // base picture has to be loaded before it is copied below, and the tabs have to exist before
  // they are placed.
  parts.font = Host().MakeFont(kFontCell);
  parts.baseCopy.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, CSprite::kNoPriority, ILayer::kTexture));
  if (!parts.baseCopy) return false;
  parts.basePicture.reset(
      LoadPictureSprite("system_base.akb", nullptr, ILayer::kTexture, kBasePriority, nullptr, 0, 0));
  if (!parts.basePicture) return false;
  parts.upperWork.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kUpperPriority, ILayer::kTexture));
  if (!parts.upperWork) return false;
  parts.lowerWork.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kLowerWorkPriority, ILayer::kTexture));
  if (!parts.lowerWork) return false;
  parts.helpBar.reset(
      CreateSprite(kHelpBarX, kHelpBarY, kHelpBarWidth, kHelpBarHeight, kUpperPriority, ILayer::kTexture));
  if (!parts.helpBar) return false;
  {
    ScreenRenderLock lock(*this);
    parts.baseCopy->Copy(0, 0, kScreenWidth, kScreenHeight, parts.basePicture.get(), 0, 0, 1);
  }
  for (auto& tab : parts.tabs) {
    tab.reset(CreateSprite(0, 0, kTabWidth, kTabHeight, kUpperPriority, ILayer::kTexture));
    if (!tab) return false;
  }
  // The tab number doubles as the array index, so each entry of kTabPlaces must stay below the
  // size of tabs.
  for (const TabPlace& place : kTabPlaces) parts.tabs[static_cast<size_t>(place.tab)]->SetPosition(place.x, kTabShownY);
  return true;
}

int ISystemParts::CreateParts() {
  try {
    return hold_->Take([this](Parts& parts) { return BuildParts(parts); }) ? 1 : 0;
  } catch (const CExecException&) {
    // Fails without a message, unlike the case below; DoModal sees the 0 through MakeReady and
    // returns -1.
    return 0;
  } catch (const CString& missing) {
    // A picture the archive does not hold: the loader's message.
    Host().ShowError(missing.GetText(), 0);
    return 0;
  }
}

bool ISystemParts::HoldsParts() const { return hold_->IsHeld(); }

Parts& ISystemParts::Frame() const { return hold_->Get(); }

CSpriteLayer* ISystemParts::UpperWork() const { return Frame().upperWork.get(); }

CSpriteLayer* ISystemParts::LowerWork() const { return Frame().lowerWork.get(); }

int ISystemParts::AttachSheet(CSpriteLayer* sheet, int32_t tabX, int32_t tabY, int32_t, int32_t, int32_t helpX,
                              int32_t helpY) {
  Parts& parts = Frame();
  // The sheet is a borrowed pointer in the shared frame, while the tab origin is kept per screen,
  // so a screen has to attach its own sheet before drawing tabs. Both are stored even when the
  // result is 0, and a null sheet makes DrawTab do nothing.
  parts.sheet = sheet;
  tabImageX_ = tabX;
  tabImageY_ = tabY;
  if (!sheet || !parts.helpBar) return 0;
  ScreenRenderLock lock(*this);
  parts.helpBar->Copy(0, 0, kHelpBarWidth, kHelpBarHeight, sheet, helpX, helpY, 1);
  return 1;
}

void ISystemParts::ReleaseParts() { hold_->Release(*this); }

void ISystemParts::Hide() {
  Parts& parts = Frame();
  if (closeMode_ == 0) {
    for (auto& tab : parts.tabs) {
      if (tab) tab->Hide();
    }
    if (parts.basePicture) parts.basePicture->Hide();
    if (parts.helpBar) parts.helpBar->Hide();
  }
  // Needed in both modes, since PutAway has hidden the work layers just before even when the frame
  // stays up.
  Host().Redraw();
}

// --- Open and close -------------------------------------------------------------------------------

CScriptValue ISystemParts::DoModal() {
  if (!MakeReady()) return CScriptValue(-1);
  BeforeRun();
  return PutAwayOnLeave([this] { return ISelect::DoModal(); });
}

void ISystemParts::PlayOpenOrClose(bool open) {
  Parts& parts = Frame();
  // Everything below is queued into this one animation, so the layers, the screen's own pieces and
  // the frame move together once Play runs.
  ScreenAnimation animation(Host().GetTaskList());
  animation.Fade(parts.upperWork.get(), open);
  if (parts.lowerWork) {
    CSpriteStep step = CSpriteStep::Fade(kScreenStepTicks, open);
    if (IUserAnime* sub = WorkFadeSubAnime(open)) {
      // The flag is added to the fade's kind and does not replace it, so the step still fades
      // while carrying the sub-animation.
      step.kind |= CSpriteStep::kSubAnime;
      step.subAnime = sub;
    }
    parts.lowerWork->AddStep(step);
    animation.Add(parts.lowerWork.get());
  }
  AnimateOwnParts(animation, open);
  if (open) {
    AnimateOpen(animation);
  } else {
    AnimateClose(animation);
  }
  animation.Play();
}

void ISystemParts::CloseScreen() {
  // The animation has to come before PutAway, which hides the very layers that it fades.
  if (closeMode_ != 0) PlayClose();
  PutAway();
}

void ISystemParts::PutAway() {
  Parts& parts = Frame();
  if (parts.upperWork) parts.upperWork->Hide();
  if (parts.lowerWork) parts.lowerWork->Hide();
  HideOwnParts();
  // Qualified so that a screen's own override of Hide is bypassed; this step concerns the frame
  // alone.
  ISystemParts::Hide();
}

void ISystemParts::AnimateOpen(ScreenAnimation& animation) {
  Parts& parts = Frame();
  // Parts that are still visible from the previous screen are skipped here and below, so they do
  // not fade or slide in a second time.
  if (parts.basePicture && !parts.basePicture->IsVisible()) animation.Fade(parts.basePicture.get(), true);
  for (const TabPlace& place : kTabPlaces) {
    CSpriteLayer* tab = parts.tabs[static_cast<size_t>(place.tab)].get();
    if (tab && !tab->IsVisible()) animation.Slide(tab, tab->GetPosition().x, kTabHiddenY, kTabShownY, true);
  }
  if (parts.helpBar && !parts.helpBar->IsVisible()) animation.Fade(parts.helpBar.get(), true);
}

void ISystemParts::AnimateClose(ScreenAnimation& animation) {
  Parts& parts = Frame();
  for (const TabPlace& place : kTabPlaces) {
    CSpriteLayer* tab = parts.tabs[static_cast<size_t>(place.tab)].get();
    if (tab) animation.Slide(tab, tab->GetPosition().x, kTabShownY, kTabHiddenY, false);
  }
  animation.Fade(parts.helpBar.get(), false);
  animation.Add(parts.basePicture.get());
}

// --- Tabs -----------------------------------------------------------------------------------------

ItemState ISystemParts::GetTabState(int32_t id) {
  // A hit id is group * 256 + item, so in group 15 the id 3843 gives tab 3. The group itself is
  // not checked.
  const int32_t tab = id % 256;
  const auto ownOr = [this, tab](bool available) {
    // Availability outranks ownership: a tab that is unavailable reads as off even when it is the
    // screen's own.
    if (!available) return ItemState::kOff;
    return ownTab_ == tab ? ItemState::kPressed : ItemState::kNormal;
  };
  const CScriptFlags* flags = context_.flags;
  // The null test comes first, and the save and load cases dereference flags only after saving has
  // proved true.
  const bool saving = flags && ScriptValue(*flags, CScriptFlags::kValueNoSave) == 0 &&
                      ScriptValue(*flags, CScriptFlags::kValueNoSaveOrLoad) == 0;
  switch (tab) {
    case kTabSave:
      return ownOr(saving && flags->systemValues.size() > CScriptFlags::kStatus && TestStatusBits(kStatusStoryRunning));
    case kTabLoad:
      return ownOr(saving && ScriptValue(*flags, CScriptFlags::kValueSaveExists) != 0);
    case kTabBacklog:
      return ownOr(TestStatusBits(kStatusStoryRunning) && CountBacklogEntries() > 0);
    case kTabNotebook:
      return ownOr(GetFlagByte(kNotebookFlag) != 0);
    case kTabTitle:
      // Bypasses ownOr, so the title tab never reads as pressed, whatever ownTab_ holds.
      return TestStatusBits(kStatusStoryRunning) ? ItemState::kNormal : ItemState::kOff;
    default:
      // Numbers that are no tab of the bar also end up here, so a normal state does not prove that
      // the tab exists.
      return ownOr(true);
  }
}

const ButtonRow& ISystemParts::TabRow() {
  // Set again on each use because the sheet is shared and may have been replaced since the last
  // call; other methods should go through TabRow() and not use tabRow_ directly.
  tabRow_.SetSheet(Frame().sheet, {tabImageX_, tabImageY_});
  return tabRow_;
}

void ISystemParts::DrawTab(int32_t id, ItemState state) {
  const std::optional<uint32_t> tab = TabRow().IndexOf(id);
  CSpriteLayer* sheet = Frame().sheet;
  if (!tab || !sheet) return;
  CSpriteLayer* sprite = Frame().tabs[*tab].get();
  const SheetCut* cut = TabRow().FindCut(*tab);
  if (!sprite) return;
  // The row's cut is relative to the tab origin, so the origin is added to a copy. With an origin
  // of (0, 200), a cut at row 0 is read from row 200.
  SheetCut placed = *cut;
  placed.sheetX += tabImageX_;
  placed.sheetY += tabImageY_;
  ScreenRenderLock lock(*this);
  DrawSheetCut(*sprite, *sheet, placed, ColumnOf(state), CutBlend::kOver);
}

void ISystemParts::DrawTabItem(int32_t id, ItemState state) {
  if (const std::optional<uint32_t> tab = TabRow().IndexOf(id)) TabRow().Draw(*this, *tab, state);
}

uint32_t ISystemParts::CloseModeFor(int32_t tab) const {
  // Siblings are tested first because they also lie in the system screen range and would otherwise
  // get 2. From the save screen, load gives 1 and settings gives 2.
  if (AreSiblings(ownTab_, tab)) return 1;
  return IsSystemScreen(tab) ? 2 : 0;
}

bool ISystemParts::DecideTab(uint32_t n, const std::function<void()>& sound) {
  const auto tab = static_cast<int32_t>(n);
  // The refusals come before any assignment, so a false return leaves the close mode, the result
  // and the loop as they were.
  if (tab == ownTab_ || !TabRow().FindCut(n)) return false;
  if (!TabRow().Press(*this, n, sound)) return false;
  closeMode_ = CloseModeFor(tab);
  result_ = CScriptValue(tab == kTabLeave ? -1 : tab);
  running_ = 0;
  return true;
}

// --- Texts ----------------------------------------------------------------------------------------

void ISystemParts::DrawHelpText(std::string_view text, ILayer* target, uint32_t colour, int32_t size, int32_t left,
                                int32_t top, int32_t right, int32_t bottom) {
  CGlyphFont* font = Frame().font.get();
  if (text.empty() || !font || !target) return;
  ScreenRenderLock lock(*this);
  // The font is shared and DrawSampleText sets another cell size on it, so each text sets its own
  // size before drawing.
  font->SetSize(size, size);
  text_layout::DrawGlyphs(*font, text, text_layout::LayoutHelpText(text, size, left, top, right, bottom), *target,
                          colour, GetTextStyleFlags());
}

int32_t ISystemParts::DrawSampleText(std::string_view text, ILayer* target) {
  const system_text::SampleLayout layout = system_text::LayoutSampleText(text);
  CGlyphFont* font = Frame().font.get();
  // The height is valid even when nothing is drawn: an empty text gives 30, a single line feed 60.
  if (layout.glyphs.empty() || !font || !target) return layout.height;
  ScreenRenderLock lock(*this);
  font->SetSize(system_text::kSampleCell, system_text::kSampleCell);
  text_layout::DrawGlyphs(*font, text, layout.glyphs, *target, kWhite, GetTextStyleFlags());
  return layout.height;
}
