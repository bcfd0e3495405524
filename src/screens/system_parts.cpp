/*
 * Builds, animates and draws the frame common to the in-game system screens, and draws their texts
 * with its font. The sprites, font and attached sheet live in the one object behind SharedParts(),
 * while the close mode, own tab and sheet origin are kept per screen. CreateParts comes first and
 * AttachSheet second; only then can DrawTab find its images. The animate methods queue steps into
 * an animation that the caller plays.
 */
#include "screens/system_parts.h"

#include "frame/exceptions.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/glyph_font.h"
#include "graphics/layer.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "script/history.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "ui/hit_id.h"

using namespace system_frame;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The status bit that opens the save, backlog and title tabs: the story is under way.
constexpr uint32_t kStatusStoryRunning = 0x4;
// The byte flag that opens the notebook tab.
constexpr int32_t kNotebookFlag = 899;

// Numbers beyond the table read as 0, which the save and load checks in GetTabState take as not
// set.
int32_t ScriptValue(const CScriptFlags& flags, size_t n) {
  return n < flags.values.size() ? flags.values[n].integer : 0;
}

void QueueStep(CSpriteAnime& anime, CSpriteLayer* sprite, const CSpriteStep& step) {
  // Lets callers pass a part that was never built, as AnimateClose does with the help bar.
  if (!sprite) return;
  sprite->AddStep(step);
  anime.AddSprite(sprite);
}

CSpriteStep FadeStep(bool in) { return CSpriteStep::Fade(kSlideTicks, in); }

CSpriteStep SlideStep(int32_t x, bool in) {
  // The direction swaps the two heights: opening runs from kTabHiddenY to kTabShownY, closing runs
  // back. The x stays the same throughout.
  return CSpriteStep::Slide(kSlideTicks, x, in ? kTabHiddenY : kTabShownY, in ? kTabShownY : kTabHiddenY, in);
}

}  // namespace

ISystemParts::ISystemParts(const ScreenContext& context) : ISelect(context) {}

ISystemParts::~ISystemParts() { ISystemParts::ReleaseParts(); }

// --- The shared frame -----------------------------------------------------------------------------

bool ISystemParts::BuildParts(Parts& parts) {
  // An existing font is kept, whereas the sprites below are made anew. A false return leaves the
  // parts made so far in place, and CreateParts frees them.
  if (!parts.font) {
    parts.font = std::make_unique<CGlyphFont>();
    parts.font->Create(GetFontFace());
    parts.font->SetSize(kFontCell, kFontCell);
  }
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
    // Needs both sprites, so it can only come after the base picture has loaded.
    parts.baseCopy->Copy(0, 0, kScreenWidth, kScreenHeight, parts.basePicture.get(), 0, 0, 1);
  }
  for (auto& tab : parts.tabs) {
    tab.reset(CreateSprite(0, 0, kTabWidth, kTabHeight, kUpperPriority, ILayer::kTexture));
    if (!tab) return false;
  }
  // Indexes the array by tab number, which requires each number in kTabPlaces to be below the size
  // of tabs. The height set here is the one AnimateClose starts from.
  for (const TabPlace& place : kTabPlaces) parts.tabs[static_cast<size_t>(place.tab)]->SetPosition(place.x, kTabShownY);
  return true;
}

int ISystemParts::CreateParts() {
  Parts& parts = SharedParts();
  if (parts.references++ != 0) return 1;
  bool built = false;
  try {
    built = BuildParts(parts);
  } catch (const CExecException&) {
    // Ends in the same failure as a missing picture, but shows the player no message.
    built = false;
  } catch (const CString& missing) {
    // A picture the archive does not hold: the loader's message.
    ShowAppError(missing.GetText(), 0);
    built = false;
  }
  if (!built) {
    // The build may have stopped halfway, so the finished parts are freed and the count goes back
    // to zero; the next call then builds from the start.
    parts.Free();
    parts.references = 0;
    return 0;
  }
  ++parts.references;
  return 1;
}

int ISystemParts::AttachSheet(CSpriteLayer* sheet, int32_t tabX, int32_t tabY, int32_t, int32_t, int32_t helpX,
                              int32_t helpY) {
  Parts& parts = SharedParts();
  // Stored before the checks, so a null sheet replaces the old one and DrawTab then draws nothing.
  // The pointer is borrowed: the sheet has to stay alive for as long as tabs may be drawn from it.
  parts.sheet = sheet;
  tabImageX_ = tabX;
  tabImageY_ = tabY;
  if (!sheet || !parts.helpBar) return 0;
  ScreenRenderLock lock(*this);
  parts.helpBar->Copy(0, 0, kHelpBarWidth, kHelpBarHeight, sheet, helpX, helpY, 1);
  return 1;
}

void ISystemParts::ReleaseParts() {
  Parts& parts = SharedParts();
  if (parts.references == 0) return;
  if (parts.references-- != 1) return;
  ScreenRenderLock lock(*this);
  parts.Free();
}

void ISystemParts::Hide() {
  Parts& parts = SharedParts();
  // With any other mode the frame's parts are left as they are and only the redraw is requested.
  if (closeMode_ == 0) {
    for (auto& tab : parts.tabs) {
      if (tab) tab->Hide();
    }
    if (parts.basePicture) parts.basePicture->Hide();
    if (parts.helpBar) parts.helpBar->Hide();
  }
  Redraw();
}

// --- Slides ---------------------------------------------------------------------------------------

void ISystemParts::AnimateOpen(CSpriteAnime& anime) {
  Parts& parts = SharedParts();
  // Only hidden parts are queued, here and for the tabs and help bar, so a frame left up by the
  // previous screen does not come in twice.
  if (parts.basePicture && !parts.basePicture->IsVisible()) QueueStep(anime, parts.basePicture.get(), FadeStep(true));
  for (const TabPlace& place : kTabPlaces) {
    CSpriteLayer* tab = parts.tabs[static_cast<size_t>(place.tab)].get();
    if (tab && !tab->IsVisible()) QueueStep(anime, tab, SlideStep(tab->GetPosition().x, true));
  }
  if (parts.helpBar && !parts.helpBar->IsVisible()) QueueStep(anime, parts.helpBar.get(), FadeStep(true));
}

void ISystemParts::AnimateClose(CSpriteAnime& anime) {
  Parts& parts = SharedParts();
  for (const TabPlace& place : kTabPlaces) {
    CSpriteLayer* tab = parts.tabs[static_cast<size_t>(place.tab)].get();
    if (tab) QueueStep(anime, tab, SlideStep(tab->GetPosition().x, false));
  }
  QueueStep(anime, parts.helpBar.get(), FadeStep(false));
  // Joins the animation without being given a step here, unlike the tabs and the help bar.
  if (parts.basePicture) anime.AddSprite(parts.basePicture.get());
}

// --- Tabs -----------------------------------------------------------------------------------------

int32_t ISystemParts::CountBacklogEntries() {
  // A missing engine or history counts as an empty backlog, which turns the backlog tab off.
  CHistoryBuffer* history = context_.engine ? context_.engine->GetHistory() : nullptr;
  if (!history) return 0;
  int32_t count = 0;
  for (int32_t n = 0; n < history->GetEntryCount(); ++n) {
    const CHistoryEntry* entry = history->GetEntry(n);
    // Entries without text are passed over: three entries of which one is empty count as 2.
    if (entry && !entry->text.empty()) ++count;
  }
  return count;
}

int32_t ISystemParts::GetTabState(int32_t id) {
  // The remainder drops the group and leaves the tab: 15 * 256 + 3 = 3843 gives 3. Callers have to
  // check the group themselves if it matters.
  const int32_t tab = id % 256;
  const auto ownOr = [this, tab](bool available) {
    // Tested before ownership, so a screen's own tab still reads as unavailable when its condition
    // fails.
    if (!available) return static_cast<int32_t>(kUnavailable);
    return ownTab_ == tab ? static_cast<int32_t>(kCurrent) : static_cast<int32_t>(kAvailable);
  };
  const CScriptFlags* flags = context_.flags;
  // Short-circuits on null, which also protects the save and load cases: they touch flags only
  // when saving is true.
  const bool saving = flags && ScriptValue(*flags, CScriptFlags::kValueNoSave) == 0 &&
                      ScriptValue(*flags, CScriptFlags::kValueNoSaveOrLoad) == 0;
  switch (tab) {
    case kTabSave:
      return ownOr(saving && flags->systemValues.size() > CScriptFlags::kStatus && TestStatusBits(kStatusStoryRunning));
    case kTabLoad:
      return ownOr(saving && ScriptValue(*flags, CScriptFlags::kValueSaveExists) != 0);
    case kTabBacklog:
      // The story bit is tested first, so the history is walked only while the story is under way.
      return ownOr(TestStatusBits(kStatusStoryRunning) && CountBacklogEntries() > 0);
    case kTabNotebook:
      return ownOr(GetFlagByte(kNotebookFlag) != 0);
    case kTabTitle:
      // Does not go through ownOr, so this tab is never reported as current.
      return TestStatusBits(kStatusStoryRunning) ? kAvailable : kUnavailable;
    default:
      return ownOr(true);
  }
}

void ISystemParts::DrawTab(int32_t id, int32_t state) {
  // The lookup below sees only the remainder, so without this test id 3586, item 2 of group 14,
  // would pass for tab 2.
  if (HitId::IsNone(id) || id / 256 != static_cast<int32_t>(kTabGroup)) return;
  const TabPlace* place = FindTabPlace(id % 256);
  Parts& parts = SharedParts();
  if (!place || !parts.sheet) return;
  CSpriteLayer* sprite = parts.tabs[static_cast<size_t>(place->tab)].get();
  if (!sprite) return;
  ScreenRenderLock lock(*this);
  // The state is used as a row number, so the numeric values of the states have to follow the
  // order of the rows in the sheet: state 2 starts two tab heights below the origin.
  sprite->Over(0, 0, kTabWidth, kTabHeight, parts.sheet, tabImageX_ + place->column, tabImageY_ + kTabHeight * state);
}

// --- Texts ----------------------------------------------------------------------------------------

uint32_t ISystemParts::TextFlags() {
  const CScriptFlags* flags = context_.flags;
  // The table has to be longer than the index; a shorter one, like missing flags, gives 0 for the
  // style.
  if (!flags || flags->systemValues.size() <= CScriptFlags::kTextStyle) return 0;
  return static_cast<uint32_t>(flags->systemValues[CScriptFlags::kTextStyle].integer);
}

void ISystemParts::DrawGlyphs(std::string_view text, const std::vector<system_text::Glyph>& glyphs, ILayer* target,
                              uint32_t colour) {
  CGlyphFont* font = SharedParts().font.get();
  if (!font || !target) return;
  const uint32_t textFlags = TextFlags();
  ScreenRenderLock lock(*this);
  for (const system_text::Glyph& glyph : glyphs) {
    // Forms a terminated string of one character. A wide glyph at offset 4 takes bytes 4 and 5,
    // and the second is read unchecked, so the layout may mark a glyph wide only when both bytes
    // lie in the text.
    const char character[3] = {text[glyph.offset], glyph.wide ? text[glyph.offset + 1] : '\0', '\0'};
    font->DrawText(character, glyph.x, glyph.y, colour, 0, target, textFlags);
  }
}

void ISystemParts::DrawHelpText(std::string_view text, ILayer* target, uint32_t colour, int32_t size, int32_t left,
                                int32_t top, int32_t right, int32_t bottom) {
  CGlyphFont* font = SharedParts().font.get();
  if (text.empty() || !font) return;
  // Set for each text because the sample text uses the same font object at its own cell size.
  font->SetSize(size, size);
  DrawGlyphs(text, text_layout::LayoutHelpText(text, size, left, top, right, bottom), target, colour);
}

int32_t ISystemParts::DrawSampleText(std::string_view text, ILayer* target) {
  const system_text::SampleLayout layout = system_text::LayoutSampleText(text);
  CGlyphFont* font = SharedParts().font.get();
  // Callers get the height even without a font or glyphs; a text of one line feed has no glyphs
  // and returns 60.
  if (layout.glyphs.empty() || !font) return layout.height;
  font->SetSize(system_text::kSampleCell, system_text::kSampleCell);
  DrawGlyphs(text, layout.glyphs, target, kWhite);
  return layout.height;
}
