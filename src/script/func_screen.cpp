/*
 * Carries out the script functions that change what the player sees: screen shakes, font sizes,
 * drawn numbers, fades and movies. Each Execute pops a function number, then its arguments top
 * first, and passes them to the document, its layers and sprites, or the movie player. Arguments
 * are popped before scene skip or a missing object is tested, so a dropped effect does not
 * unbalance the stack. Number drawing shares its pen and text format with other text through the
 * flags' system values. A shake needs Begin before its moves and End to free its two layers.
 */
#include "script/func_screen.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "frame/effect_wait.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/screen_sizes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/fade_sprite.h"
#include "graphics/glyph_font.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_manager.h"
#include "platform/text_codec.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "script/history.h"
#include "script/movie_control.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/text_run.h"

namespace {

// One shake position is held this long (milliseconds).
constexpr uint32_t kShakeStepTime = 28;
// The shake copies are half transparent.
constexpr uint32_t kShakeAlpha = 128;
// A zero-padding width beyond this is taken as this.
constexpr uint32_t kMaxNumberWidth = 64;

void RedrawWhenReady() {
  if (IsDrawingReady()) Redraw();
}

// Without flags, or with a store too short for the index, the value reads as 0.
int32_t SystemInt(const CScriptFlags* flags, size_t index) {
  return flags && index < flags->systemValues.size() ? flags->systemValues[index].integer : 0;
}

// An index past the end is dropped; the store is not grown.
void SetSystemInt(CScriptFlags* flags, size_t index, int32_t value) {
  if (flags && index < flags->systemValues.size()) flags->systemValues[index] = CScriptValue(value);
}

// A fade time from a script: below 1 is 0.
int32_t FadeTime(int32_t time) { return time < 1 ? 0 : time; }

}  // namespace

// Width is a minimum, filled with zeros: 42 at width 5 gives "00042", while 1234 at width 2 stays
// "1234". Width 0 means no padding. In full width each digit takes two bytes, so the text is twice
// as long.
std::string FormatScriptNumber(uint32_t n, uint32_t width, bool fullWidth) {
  char digits[kMaxNumberWidth + 16];
  if (width != 0) {
    // The limit is applied while the width is still unsigned. A script's -1 arrives as a huge
    // number and becomes 64, which fits the 80-byte buffer with its terminator.
    std::snprintf(digits, sizeof digits, "%0*u", static_cast<int>(std::min(width, kMaxNumberWidth)), n);
  } else {
    std::snprintf(digits, sizeof digits, "%u", n);
  }
  std::string text;
  for (const char* p = digits; *p; ++p) {
    if (fullWidth && *p >= '0' && *p <= '9') {
      // "０" to "９" in Shift-JIS: 0x824F to 0x8258.
      text.push_back(static_cast<char>(0x82));
      // The digit 7 becomes the bytes 0x82 0x56.
      text.push_back(static_cast<char>(0x4F + (*p - '0')));
    } else {
      text.push_back(*p);
    }
  }
  return text;
}

// --- 3: the screen shake ------------------------------------------------------------------------

void CFuncShake::Execute(CScript*) {
  switch (static_cast<ShakeFunction>(PopInt())) {
    case ShakeFunction::kBegin:
      Begin();
      break;
    case ShakeFunction::kMove: {
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      Shake(x, y);
      break;
    }
    case ShakeFunction::kEnd:
      End();
      break;
    default:
      break;
  }
}

void CFuncShake::Begin() {
  // Layers of an earlier shake must go first, or they could be composed into the new copies of the
  // screen.
  End();
  CTalvirDoc* doc = GetTalvirDoc();
  if (!doc) return;
  const int32_t width = GetOriginalScreenSize().width;
  const int32_t height = GetConfigInt("/Screen/Original/Height", 720);
  const struct {
    int32_t number;
    uint32_t priority;
  } layers[] = {{kFrontLayer, 1}, {kTrailLayer, 0}};
  for (const auto& [number, priority] : layers) {
    std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kTexture));
    if (!layer || layer->Create(0, 0, width, height, priority) == 0) {
      ShowScriptError(platform::Sjis("画面揺れのレイヤーの作成に失敗しました。"));
      // When the second layer fails the first is already registered, so End takes it out again and
      // no half-made shake remains.
      End();
      return;
    }
    if (CSpriteManager* manager = GetSpriteManager()) {
      // The current screen, composed into the copy.
      std::optional<CSectionLock> lock;
      // The lock covers only the composing; it is let go at the end of this block, before the
      // layer is changed further and registered.
      if (IsDrawingReady()) lock.emplace(GetRenderLock());
      manager->DrawTo(layer.get());
    }
    layer->SetAlphaRect(0, 0, width, height, kShakeAlpha);
    // The document owns the layer from here on, and the local pointer is empty, so nothing may use
    // it after this line.
    doc->RegisterSpriteLayer(number, std::move(layer));
  }
}

// Shows one position of the shake and returns when its 28 ms are over or the wait is skipped. The
// trail layer, of lower priority, moves half as far, rounded towards zero: a move of 9, -5 puts
// the front at 9, -5 and the trail at 4, -2.
void CFuncShake::Shake(int32_t x, int32_t y) {
  CTalvirDoc* doc = GetTalvirDoc();
  CSpriteLayer* front = doc ? doc->FindSpriteLayer(kFrontLayer) : nullptr;
  CSpriteLayer* trail = doc ? doc->FindSpriteLayer(kTrailLayer) : nullptr;
  if (!front || !trail) {
    ShowScriptError(platform::Sjis("画面揺れが始まっていません。"));
    return;
  }
  front->SetVisible(1);
  trail->SetVisible(1);
  trail->SetPosition(x / 2, y / 2);
  front->SetPosition(x, y);
  RedrawWhenReady();
  CEffectWait wait;
  wait.SetFlags(CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift);
  // Taken after the redraw, so the time spent drawing does not shorten the hold.
  wait.SetStartTime(GetTime());
  wait.Wait(kShakeStepTime, 0);
}

// Does nothing when no front layer is registered, which lets Begin call it both before a new shake
// and after a failure.
void CFuncShake::End() {
  CTalvirDoc* doc = GetTalvirDoc();
  CSpriteLayer* front = doc ? doc->FindSpriteLayer(kFrontLayer) : nullptr;
  if (!front) return;
  CSpriteLayer* trail = doc->FindSpriteLayer(kTrailLayer);
  for (CSpriteLayer* layer : {front, trail}) {
    // The trail can be missing when Begin failed between the two layers.
    if (!layer) continue;
    layer->SetVisible(0);
    layer->SetPosition(0, 0);
  }
  // Redrawn with the layers hidden but still registered, so the plain screen is back before they
  // are removed.
  RedrawWhenReady();
  doc->RemoveSpriteLayer(kFrontLayer);
  doc->RemoveSpriteLayer(kTrailLayer);
}

// --- 10: the fonts ----------------------------------------------------------------------------------

void CFuncFont::Execute(CScript*) {
  // The function number also picks the font: it is handed to GetFont unchanged, so the enum values
  // and the document's font numbers must stay in step.
  const int32_t function = PopInt();
  if (function != ToInt(FontFunction::kFirstFontSize) && function != ToInt(FontFunction::kSecondFontSize)) return;
  const int32_t width = PopInt();
  const int32_t height = PopInt();
  CTalvirDoc* doc = GetTalvirDoc();
  if (CGlyphFont* font = doc ? doc->GetFont(function) : nullptr) font->SetSize(width, height);
}

// --- 11: numbers in the message text -----------------------------------------------------------

void CFuncValue::Execute(CScript*) {
  if (PopInt() != ToInt(ValueFunction::kDrawNumber)) return;
  // The number is drawn as unsigned: a script's -1 appears as 4294967295.
  DrawNumber(static_cast<uint32_t>(PopInt()));
}

// Builds a text run from the system values, records it in the history, draws it and stores the pen
// again. The recording comes before the drawing and does not depend on a document being there.
void CFuncValue::DrawNumber(uint32_t n) {
  const bool fullWidth = SystemInt(flags_, CScriptFlags::kNumberFormat) == 1;
  TextRun run;
  run.text = FormatScriptNumber(n, static_cast<uint32_t>(SystemInt(flags_, CScriptFlags::kNumberWidth)), fullWidth);
  run.penX = SystemInt(flags_, CScriptFlags::kPenX);
  run.penY = SystemInt(flags_, CScriptFlags::kPenY);
  // Integer half of the cell width: 24 gives 12, and so does 25.
  run.advance = SystemInt(flags_, CScriptFlags::kCellWidth) / 2;
  run.lineHeight = SystemInt(flags_, CScriptFlags::kLineHeight);
  run.colour = static_cast<uint32_t>(SystemInt(flags_, CScriptFlags::kTextColour));
  run.edgeColour = static_cast<uint32_t>(SystemInt(flags_, CScriptFlags::kEdgeColour));
  run.style = 0;
  run.frameLeft = SystemInt(flags_, CScriptFlags::kTextLeft);
  run.frameTop = SystemInt(flags_, CScriptFlags::kTextTop);
  run.frameRight = SystemInt(flags_, CScriptFlags::kTextRight);
  run.frameBottom = SystemInt(flags_, CScriptFlags::kTextBottom);
  run.wrapMode = 1;
  run.layerNumber = SystemInt(flags_, CScriptFlags::kTextLayer);

  if (CHistoryBuffer* history = engine_ ? engine_->GetHistory() : nullptr) {
    // Called for each number, even when recording is off; the two status bits decide only whether
    // the text is added.
    history->BeginEntry();
    if (flags_ && flags_->TestStatus(CScriptFlags::kStatusRecording) &&
        flags_->TestStatus(CScriptFlags::kStatusEntryOpen)) {
      if (CHistoryEntry* entry = history->GetCurrentEntry()) {
        // Recorded as the text instruction that draws the same digits.
        entry->AppendByte(fullWidth ? 10 : 11);
        // For 42 in half width the entry receives 11, 0x34, 0x32 and 0. The formatted text holds
        // no zero byte, so the closing 0 marks its end.
        for (char byte : run.text) entry->AppendByte(static_cast<uint8_t>(byte));
        entry->AppendByte(0);
      }
    }
  }

  if (!document_) return;
  document_->DrawTextRun(run);
  // The pen the run holds after drawing is kept, so the next number starts from there. Without a
  // document it stays where it was.
  SetSystemInt(flags_, CScriptFlags::kPenX, run.penX);
  SetSystemInt(flags_, CScriptFlags::kPenY, run.penY);
}

// --- 13: animation functions that only take their arguments --------------------------------------

void CFuncAnime::Execute(CScript*) {
  const int32_t function = PopInt();
  int popped = 0;
  switch (function) {
    case 0:
      popped = 1;
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
      popped = 2;
      break;
    default:
      break;
  }
  // Popped as whole values, since the type of the arguments does not matter here. Other numbers,
  // such as 6 and 7, take nothing off the stack.
  for (int i = 0; i < popped; ++i) PopValue();
}

// --- 20: screen fades ------------------------------------------------------------------------------

void CFuncScreen::Execute(CScript*) {
  const int32_t function = PopInt();
  CTalvirDoc* doc = GetTalvirDoc();
  CFadeSprite* fade = doc ? doc->GetEffectSprite() : nullptr;
  switch (static_cast<ScreenFunction>(function)) {
    case ScreenFunction::kFadeOut: {
      const uint32_t colour = static_cast<uint32_t>(PopInt());
      const int32_t time = PopInt();
      // A time of -5 is passed as 0. The pattern fades below hand their time on unchanged.
      if (!UserSettings().IsSceneSkip() && fade) fade->FadeOut(colour, FadeTime(time));
      break;
    }
    case ScreenFunction::kFadeIn: {
      const int32_t time = PopInt();
      if (!UserSettings().IsSceneSkip() && fade) fade->FadeIn(FadeTime(time));
      break;
    }
    case ScreenFunction::kFadeOutPattern: {
      const uint32_t colour = static_cast<uint32_t>(PopInt());
      const int32_t pattern = PopInt();
      const int32_t time = PopInt();
      if (!UserSettings().IsSceneSkip() && fade) fade->FadeOutColor(colour, pattern, time);
      break;
    }
    case ScreenFunction::kFadePattern: {
      const int32_t pattern = PopInt();
      const int32_t time = PopInt();
      if (!UserSettings().IsSceneSkip() && fade) fade->FadePattern(pattern, time);
      break;
    }
    case ScreenFunction::kIsFading:
      // Without a fade sprite the answer is 0, so a script that polls for the end of a fade does
      // not wait for ever.
      PushInt(fade ? fade->IsVisible() : 0);
      break;
    default:
      break;
  }
}

// --- 23: movies ---------------------------------------------------------------------------------------

void CFuncMovie::Execute(CScript*) {
  IMovieControl* player = GetMovieControl();
  switch (static_cast<MovieFunction>(PopInt())) {
    case MovieFunction::kPlay: {
      const std::string name = PopValue().text;
      if (UserSettings().IsSceneSkip() || !player) break;
      // A movie played whole follows the music's volume until a game command says otherwise.
      if (CGameParts* parts = FindGameParts(); parts && parts->GetMovieVolume()) {
        *parts->GetMovieVolume() = MovieVolume{1, 0};
      }
      // Set before playing, so the movie does not start at an earlier volume.
      player->SetVolume(UserSettings().GetMusicVolume());
      player->PlayWhole(name);
      break;
    }
    case MovieFunction::kStart: {
      const std::string name = PopValue().text;
      const int32_t segment = PopInt();
      if (!UserSettings().IsSceneSkip() && player) player->Start(name, segment);
      break;
    }
    case MovieFunction::kStop:
      if (player) player->StopStreams();
      break;
    case MovieFunction::kWaitEnd:
      PushInt(WaitEnd());
      break;
    case MovieFunction::kPause:
      if (player && player->HasCurrent()) player->PauseCurrent();
      // Cleared even when no movie is current, whereas resuming sets the bit only when there is
      // one to run.
      if (flags_) flags_->ClearStatusBits(CScriptFlags::kStatusNoIdlePause);
      break;
    case MovieFunction::kResume:
      if (player && player->HasCurrent()) {
        if (flags_) flags_->SetStatusBits(CScriptFlags::kStatusNoIdlePause);
        player->RunCurrent();
      }
      break;
    case MovieFunction::kOpen: {
      const std::string name = PopValue().text;
      const int32_t segment = PopInt();
      // Opening is not held back by scene skip, unlike playing and starting.
      if (player) player->Open(name, segment);
      break;
    }
    default:
      break;
  }
}

// Blocks the script until the movie ends, giving 0, or is cancelled, giving 1. No player, no
// playing movie or a pump that returns false also gives 0.
int32_t CFuncMovie::WaitEnd() {
  IMovieControl* player = GetMovieControl();
  for (;;) {
    if (!player || !player->IsCurrentPlaying()) return 0;
    // The pump delivers the graphs' completion events, which end the movie.
    if (!PumpWaitTurn()) return 0;
    // Asked again because the pump may just have ended the movie; an end then wins over a button
    // pressed in the same turn.
    if (!player->IsCurrentPlaying()) return 0;
    // Buttons count only while the flags allow cancelling; otherwise the movie runs to its end.
    if (flags_ && flags_->TestStatus(kCancelAllowed) && input_ &&
        (input_->GetButton(257, false) || input_->GetButton(259, false) || input_->GetButton(256, false))) {
      return 1;
    }
    WaitNextFrame();
  }
}

// Registers a factory for each library, so objects are made when a factory is called and not here.
void RegisterScreenLibraries() {
  RegisterLibrary(LibraryId::kShake, [] { return std::make_unique<CFuncShake>(); });
  RegisterLibrary(LibraryId::kFont, [] { return std::make_unique<CFuncFont>(); });
  RegisterLibrary(LibraryId::kValue, [] { return std::make_unique<CFuncValue>(); });
  RegisterLibrary(LibraryId::kAnime, [] { return std::make_unique<CFuncAnime>(); });
  RegisterLibrary(LibraryId::kScreen, [] { return std::make_unique<CFuncScreen>(); });
  RegisterLibrary(LibraryId::kMovie, [] { return std::make_unique<CFuncMovie>(); });
}
