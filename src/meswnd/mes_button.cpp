#include "meswnd/mes_button.h"

#include <array>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "meswnd/scene_skip.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "script/func_flag.h"
#include "script/history.h"
#include "script/read_buffer.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "ui/parts_shelf.h"
#include "ui/screen_animation.h"

CMesButton::CMesButton(const ScreenContext& context, bool advanceAllowed)
    : ISelect(context),
      advanceAllowed_(advanceAllowed ? 1 : 0),
      partsHold_(context.sharedParts->Of<MesButtonParts>()) {}

CMesButton::~CMesButton() { partsHold_.Release(*this); }

// --- Shared parts --------------------------------------------------------------------------------

namespace {

constexpr char kSheetName[] = "message_p.akb";
constexpr char kOpenBarAreas[] = "mes_o.area";
constexpr char kClosedBarAreas[] = "mes_c.area";
constexpr int32_t kBalloonWidth = 512;
constexpr int32_t kBalloonHeight = 128;
constexpr int32_t kHintFontSize = 16;
constexpr int CTextureLayerType = 2;
// Status-word bits scene skip clears: no system menu is open; a return to the title was confirmed.
constexpr uint32_t kStatusNoSystemMenu = 0x8;
constexpr uint32_t kStatusReturnedToTitle = 0x4;

}  // namespace

bool CMesButton::MakeParts(MesButtonParts& parts) {
  using namespace mes_button;
  parts.sheet.reset(LoadPictureSprite(kSheetName, nullptr, 0, CSprite::kNoPriority, nullptr, 0, 0));
  if (!parts.sheet) return false;
  parts.balloon.reset(CreateSprite(0, 0, kBalloonWidth, kBalloonHeight, kBalloonPriority, CTextureLayerType));
  const SheetCut* menu = FindSheetCut(ButtonCuts(), kMenu);
  const SheetCut* hide = FindSheetCut(ButtonCuts(), kHideWindow);
  parts.buttons[kMenu].reset(CreateSprite(kMenuX, kRowY, menu->width, menu->height, kMenuPriority, CTextureLayerType));
  parts.buttons[kHideWindow].reset(
      CreateSprite(kHideX, kHideY, hide->width, hide->height, kMenuPriority, CTextureLayerType));
  for (int32_t id = 0; id < kMenu; ++id) {
    const SheetCut* cut = FindSheetCut(ButtonCuts(), id);
    parts.buttons[static_cast<size_t>(id)].reset(
        CreateSprite(kRowX + kRowStep * id, kRowY, cut->width, cut->height, kRowPriority, CTextureLayerType));
  }
  if (!parts.balloon) return false;
  for (const auto& button : parts.buttons) {
    if (!button) return false;
  }
  parts.hintFont = Host().MakeFont(kHintFontSize);
  std::vector<uint8_t> closedBar;
  ReadHitAreaFile(kClosedBarAreas, mes_button::kKnownAreas, closedBar);
  std::vector<uint8_t> openBar;
  ReadHitAreaFile(kOpenBarAreas, mes_button::kKnownAreas, openBar);
  parts.SetAreas(std::move(openBar), std::move(closedBar), Settings().GetMesWndPos());
  parts.current = &parts.openList;
  parts.barOpen = Settings().GetMesWndOpen();
  return true;
}

int32_t CMesButton::CreateParts() {
  // Nothing half-made stays: the hold frees what a failed build made, and the next call starts
  // afresh.
  try {
    return partsHold_.Take([this](MesButtonParts& parts) { return MakeParts(parts); }) ? 1 : 0;
  } catch (const CString& failure) {
    Host().ShowScriptError(failure.GetText());
  } catch (const CExecException& failure) {
    Host().ShowScriptError(failure.GetMessage());
  }
  return 0;
}

void CMesButton::ReleaseParts() { partsHold_.Release(*this); }

// --- Drawing and hover --------------------------------------------------------------------------

void CMesButton::DrawButton(int32_t id, ItemState state, bool withHint) {
  MesButtonParts& parts = Parts();
  CSpriteLayer* sprite =
      id >= 0 && id < mes_button::kButtonCount && parts.sheet ? parts.buttons[static_cast<size_t>(id)].get() : nullptr;
  if (sprite) {
    const SheetCut* cut = FindSheetCut(mes_button::ButtonCuts(), id);
    ScreenRenderLock lock(*this);
    DrawSheetCut(*sprite, *parts.sheet, *cut, ColumnOf(state));
    sprite->Refresh();
  }
  if (withHint) ShowHint(id, 1);
}

void CMesButton::DrawAllButtons(bool fromChoice) {
  const mes_button::Conditions conditions = ReadConditions(fromChoice);
  for (int32_t id = 0; id < mes_button::kButtonCount; ++id) DrawButton(id, mes_button::ButtonState(id, conditions));
}

CHitAreaList* CMesButton::HoverList(bool fromChoice) {
  MesButtonParts& parts = Parts();
  if (fromChoice) return parts.current;
  return (parts.barOpen == 0 || IsSkipLatchOn()) ? parts.ClosedBarList() : parts.OpenBarList();
}

void CMesButton::TrackHover(bool fromChoice) {
  CHitAreaList* list = HoverList(fromChoice);
  if (!list) return;
  const platform::Point point = GetCursorPoint();
  const HitAreaRecord* hit = list->HitTest(point.x, point.y);
  // A button held on or off keeps that look under the pointer.
  const auto drawItem = [this, fromChoice](int32_t id, ItemState look) {
    const ItemState held = GetButtonState(id, fromChoice);
    DrawButton(id, held == ItemState::kNormal ? look : held);
  };
  const auto showHint = [this](int32_t id) {
    if (id == mes_button::kNoButton || id == mes_button::kHintOff) {
      HideHint();
    } else {
      ShowHint(id, 1);
    }
  };
  StepHover(hover_, hit ? static_cast<int32_t>(hit->id) : HitId::kNone, drawItem, showHint);
}

std::span<const ISelect::KeyBinding> CMesButton::GetKeyTable() const {
  using Handler = void (ISelect::*)();
  constexpr Handler kSkipLatch = static_cast<Handler>(&CMesButton::OnSkipLatchKey);
  // The mouse buttons come before the keys that follow them in the base's order.
  static constexpr KeyBinding kAdvancing[] = {
      {kScanEnter, &ISelect::OnKeyDecide},
      {kScanKeypadEnter, &ISelect::OnKeyDecide},
      {CInput::kLeftButton, &ISelect::OnLeftClick},
      {kScanEscape, &ISelect::OnKeyCancel},
      {kScanKeypad0, &ISelect::OnKeyCancel},
      {CInput::kRightButton, &ISelect::OnRightClick},
      {kScanDelete, &ISelect::OnKeyDelete},
      {CInput::kSkipLatch, kSkipLatch},
      {kScanBackspace, &ISelect::OnKeyBackspace},
      {kScanSpace, &ISelect::OnKeySpace},
      {kScanTab, &ISelect::OnKeyTab},
      {kScanHome, &ISelect::OnKeyHome},
      {kScanEnd, &ISelect::OnKeyEnd},
      {kScanPageUp, &ISelect::OnKeyPageUp},
      {kScanPageDown, &ISelect::OnKeyPageDown},
      {kScanUp, &ISelect::OnKeyUp},
      {kScanDown, &ISelect::OnKeyDown},
      {kScanLeft, &ISelect::OnKeyLeft},
      {kScanRight, &ISelect::OnKeyRight},
      {CInput::kMiddleButton, &ISelect::OnMiddleClick},
      {kWheelCode, nullptr},
      {CInput::kTouchDrag, &ISelect::OnMouseDrag},
  };
  constexpr size_t kSkipLatchEntry = 7;
  static_assert(kAdvancing[kSkipLatchEntry].code == CInput::kSkipLatch);
  // Where the screen does not advance, the latch's entry is left out.
  static const auto kStill = [] {
    std::array<KeyBinding, std::size(kAdvancing) - 1> table{};
    size_t to = 0;
    for (size_t from = 0; from < std::size(kAdvancing); ++from) {
      if (from != kSkipLatchEntry) table[to++] = kAdvancing[from];
    }
    return table;
  }();
  if (advanceAllowed_ != 0) return kAdvancing;
  return kStill;
}

void CMesButton::OnSkipLatchKey() {
  hover_.Set(mes_button::kAdvance);
  OnDecide();
}

CScriptValue CMesButton::WaitClick(const CScriptValue& messageId, const CScriptValue& argument) {
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->ClearClicks();
  SetCurrentMessageId(messageId.integer);
  waitMode_ = argument.integer;
  result_ = CScriptValue(0);
  ClearStatusBits(CScriptFlags::kStatusRecording);
  ModalLoop();
  SetStatusBits(CScriptFlags::kStatusRecording);
  End();
  return result_;
}

bool CMesButton::ReadSkipApplies() { return Parts().readSkipFlag != 0 && IsCurrentMessageRead(); }

bool CMesButton::OnNoKey() {
  if (advanceAllowed_ == 0 || !ReadSkipApplies()) return false;
  if (platform::Elapsed(Host().GetTime(), readSkipTime_) < 0) return false;
  hover_.Set(mes_button::kAdvance);
  OnDecide();
  return true;
}

std::optional<uint32_t> CMesButton::GetNextDeadline() {
  if (advanceAllowed_ != 0 && ReadSkipApplies()) return readSkipTime_;
  return std::nullopt;
}

int32_t CMesButton::ScriptValue(size_t n) {
  CScriptFlags* flags = context_.flags;
  if (!flags || n >= flags->values.size()) return 0;
  return flags->values[n].integer;
}

bool CMesButton::IsForcedRead() { return ScriptValue(CScriptFlags::kValueNoSave) != 0; }

bool CMesButton::IsCurrentMessageRead() {
  const int32_t messageId = Parts().messageId;
  if (IsForcedRead() || messageId < 0) return true;
  CReadBuffer* record = context_.engine ? context_.engine->GetReadBuffer() : nullptr;
  if (!record) return false;
  const uint32_t id = static_cast<uint32_t>(messageId);
  if (id / 8 < record->Bytes().size()) return record->Test(id);
  // Asked every frame while read-skip is on: the record's message comes once per message.
  if (reportedOverrun_ != messageId) {
    reportedOverrun_ = messageId;
    record->Test(id);
  }
  return false;
}

void CMesButton::MarkCurrentMessageRead() {
  const int32_t messageId = Parts().messageId;
  if (messageId < 0) return;
  if (CReadBuffer* record = context_.engine ? context_.engine->GetReadBuffer() : nullptr) {
    record->Mark(static_cast<uint32_t>(messageId));
  }
}

bool CMesButton::IsSkipLatchOn() { return context_.input && context_.input->GetSkipLatch() != 0; }

void CMesButton::SetSkipLatch(bool on) {
  if (context_.input) context_.input->SetSkipLatch(on ? 1 : 0);
}

CSpriteLayer* CMesButton::FindMessageLayer() {
  const int32_t number = SystemValue(CScriptFlags::kTextLayer);
  CSpriteLayer* layer = FindSpriteLayer(number);
  if (!layer)
    Host().ShowScriptError(platform::Sjis("スプライトレイヤー ") + Format("%d", number) +
                           platform::Sjis(" は登録されていません"));
  return layer;
}

mes_button::Conditions CMesButton::ReadConditions(bool fromChoice) {
  mes_button::Conditions c;
  c.skip = IsSkipLatchOn();
  c.fromChoice = fromChoice;
  c.readSkipFlag = Parts().readSkipFlag != 0;
  c.messageRead = IsCurrentMessageRead();
  c.loadAllowed = ScriptValue(CScriptFlags::kValueSaveExists) != 0;
  c.quickLoadAllowed = ScriptValue(CScriptFlags::kValueQuickSaveExists) != 0;
  c.jumpDisabled = ScriptValue(kValueJumpDisabled) != 0;
  c.noSave = ScriptValue(CScriptFlags::kValueNoSave) != 0;
  c.historyEmpty = CountBacklogEntries() == 0;
  // A store with fewer byte flags reads the flag as 0: the notebook stays closed.
  c.notebookOpen = GetFlagByte(kNotebookFlag) != 0;
  c.voiceLoop = Settings().IsVoiceLoop();
  c.autoRead = Settings().IsAutoRead();
  c.oneMes = Settings().IsOneMes();
  return c;
}

ItemState CMesButton::GetButtonState(int32_t id, bool fromChoice) {
  return mes_button::ButtonState(id, ReadConditions(fromChoice));
}

// --- Decided buttons ----------------------------------------------------------------------------

void CMesButton::Press(int32_t id) {
  if (id == mes_button::kHideWindow) {
    PlayCancelSound(kBarSoundChannel);
  } else {
    PlayDecideSound(kBarSoundChannel);
  }
  DrawButton(id, mes_button::kOn);
  // The base's wait for the decide keys' release, not the window's decide, which would press
  // the button again.
  ISelect::OnDecide();
}

void CMesButton::HandleButtons(int32_t& id, bool fromChoice) {
  using namespace mes_button;
  if (id < 0 || id >= kButtonCount) return;
  if (GetButtonState(id, fromChoice) == ItemState::kOff) {
    id = kDisabledPress;
    return;
  }
  MesButtonParts& parts = Parts();
  const bool skipping = IsSkipLatchOn();
  switch (id) {
    case kSave:
    case kLoad:
    case kConfiguration:
    case kHideWindow:
      // The screen opens what the button names, or hides the window.
      Press(id);
      DrawButton(id, ItemState::kNormal);
      return;
    case kBacklog:
    case kNotebook:
      if (skipping || CountBacklogEntries() == 0) return;
      Press(id);
      DrawButton(id, ItemState::kNormal);
      return;
    case kQuickSave:
    case kQuickLoad: {
      Press(id);
      DrawButton(id, ItemState::kNormal);
      if (context_.sound)
        context_.sound->PlayEffect(id == kQuickSave ? "ses_003.wav" : "ses_004.wav", kBarSoundChannel);
      HideHint();
      if (context_.gameParts) {
        context_.gameParts->ClearGameStatus(CGameParts::kCaptured);
        context_.gameParts->CaptureScreen();
      }
      // The quick save and load are the save screen's; a load that happens does not return.
      if (ISaveScreen* saveScreen = context_.gameParts ? context_.gameParts->GetSaveScreen() : nullptr) {
        if (id == kQuickSave) {
          saveScreen->QuickSave(1);
        } else {
          saveScreen->QuickLoad();
        }
      }
      if (id == kQuickSave) DrawAllButtons(fromChoice);
      return;
    }
    case kSceneSkip:
      Press(id);
      DrawButton(id, ItemState::kNormal);
      StartSceneSkip();
      id = kAdvance;
      return;
    case kSkip:
      Press(id);
      if (!skipping) {
        SetSkipLatch(true);
        OpenBar(fromChoice);
        DrawAllButtons(fromChoice);
        id = kAdvance;
      } else {
        SetSkipLatch(false);
        DrawAllButtons(fromChoice);
      }
      return;
    case kAuto: {
      if (skipping) return;
      Press(id);
      const bool on = !Settings().IsAutoRead();
      Settings().SetAutoRead(on);
      autoFlag_ = on ? 1 : 0;
      DrawButton(id, on ? kOn : ItemState::kNormal);
      id = kAdvance;
      return;
    }
    case kReadSkip: {
      if (skipping) return;
      Press(id);
      const bool on = !Settings().IsOneMes();
      Settings().SetOneMes(on);
      parts.readSkipFlag = on ? 1 : 0;
      if (on) OpenBar(fromChoice);
      DrawAllButtons(fromChoice);
      if (on) id = kAdvance;
      return;
    }
    case kVoiceLoop: {
      if (skipping) return;
      Press(id);
      const bool on = !Settings().IsVoiceLoop();
      Settings().SetVoiceLoop(on);
      DrawButton(id, on ? kOn : ItemState::kNormal);
      return;
    }
    case kMenu:
      Press(id);
      if (skipping && !fromChoice) {
        SetSkipLatch(false);
        DrawButton(kSkip, ItemState::kNormal, true);
        parts.barOpen = Settings().GetMesWndOpen();
      } else if (Settings().IsOneMes() && !fromChoice) {
        // Read-skip keeps the bar as it is.
      } else if (parts.barOpen == 0) {
        Settings().SetMesWndOpen(1);
        OpenBar(fromChoice);
      } else {
        CloseBar(fromChoice, false);
        Settings().SetMesWndOpen(0);
      }
      DrawButton(id, parts.barOpen == 1 ? kOn : ItemState::kNormal);
      return;
    default:
      return;
  }
}

// --- The bar's slide ----------------------------------------------------------------------------

namespace {

// One button's slide into the bar's row or below the screen.
void QueueButtonSlide(ScreenAnimation& animation, CSpriteLayer* sprite, bool open) {
  if (!sprite) return;
  const platform::Point from = sprite->GetPosition();
  animation.Slide(sprite, from.x, from.y, open ? mes_button::kRowY : mes_button::kClosedY, open);
}

}  // namespace

void CMesButton::QueueBarSlide(ScreenAnimation& animation, bool open, bool fromChoice, bool withMenu) {
  using namespace mes_button;
  MesButtonParts& parts = Parts();
  if (open || !(fromChoice && IsSkipLatchOn())) {
    for (int32_t id = 0; id < kMenu; ++id) {
      QueueButtonSlide(animation, parts.buttons[static_cast<size_t>(id)].get(), open);
    }
  }
  if (open || withMenu) QueueMenuSlide(animation, open);
}

void CMesButton::QueueMenuSlide(ScreenAnimation& animation, bool open) {
  CSpriteLayer* menu = Parts().buttons[mes_button::kMenu].get();
  if (menu && (menu->IsVisible() == 0) == open) QueueButtonSlide(animation, menu, open);
}

void CMesButton::PlayBarAnimation(bool open, bool fromChoice, bool withMenu) {
  ScreenAnimation animation(Host().GetTaskList());
  QueueBarSlide(animation, open, fromChoice, withMenu);
  animation.Play();
}

void CMesButton::OpenBar(bool fromChoice) {
  MesButtonParts& parts = Parts();
  if (parts.barOpen != 1) {
    parts.barOpen = 1;
    DrawAllButtons(fromChoice);
    PlayBarAnimation(true, fromChoice, false);
    hover_.Forget();
    parts.current = parts.OpenBarList();
  }
}

void CMesButton::CloseBar(bool fromChoice, bool withMenu) {
  MesButtonParts& parts = Parts();
  HideHint();
  if (parts.barOpen != 0) {
    parts.barOpen = 0;
    PlayBarAnimation(false, fromChoice, withMenu);
    parts.current = parts.ClosedBarList();
  }
}

// --- Voice -------------------------------------------------------------------------------------

bool CMesButton::VoiceTest(int32_t channel) {
  if (!context_.voice) return false;
  // Only the name the channel holds now is this message's voice: the window forgets it as the
  // message before was left, and a message without a voice of its own would otherwise count as
  // voiced by that one (auto mode would pass it once that voice had ended, and the voice loop
  // would play it again over it).
  voiceName_ = context_.voice->GetName(channel);
  if (!Settings().IsVoiceEnabled() || voiceName_.empty()) return false;
  std::string playable = voiceName_;
  return !Settings().GetPlayableVoiceName(playable).empty();
}

void CMesButton::PlayVoice(int32_t channel) {
  voiceState_ = VoiceTest(channel) ? 1 : 0;
  if (voiceState_ != 0 && GetButton(CInput::kCtrl) == 0 && context_.voice) context_.voice->Replay(channel);
}

void CMesButton::StopVoice(int32_t channel, bool force) {
  if (!context_.voice) return;
  if (!force && !Settings().IsVoiceClickEnd()) {
    context_.voice->ForgetName(0);
    return;
  }
  context_.voice->Stop(channel);
}

bool CMesButton::IsVoicePlaying(int32_t channel) { return context_.voice && context_.voice->IsPlaying(channel); }

// --- Scene skip ---------------------------------------------------------------------------------

void CMesButton::StartSceneSkip() {
  MesButtonParts& parts = Parts();
  SetSkipLatch(true);
  try {
    parts.skipIndicator.reset(
        LoadPictureSprite("skip.akb", nullptr, CTextureLayerType, kSkipIndicatorPriority, nullptr, 0, 0));
  } catch (const CString& failure) {
    // Skipping goes on without its indicator.
    Host().ShowScriptError(failure.GetText());
  }
  if (parts.skipIndicator) parts.skipIndicator->Show();
  Settings().SetSceneSkip(true);
  CFuncFlag().SaveFlagFile(0);
  ClearStatusBits(kStatusNoSystemMenu | kStatusReturnedToTitle);
}

void CMesButton::StopSceneSkip() { scene_skip::Stop(context_); }
