#include "game/func_exec.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "effects/float_sprite_list.h"
#include "effects/screen_overlay.h"
#include "effects/shake_thread.h"
#include "effects/thread_effect.h"
#include "frame/exceptions.h"
#include "frame/file.h"
#include "frame/input.h"
#include "frame/interrupted_writes.h"
#include "frame/save_file_names.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "game/screen_command.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "media/background_voice.h"
#include "meswnd/key_wait.h"
#include "meswnd/scene_skip.h"
#include "meswnd/screen_layers.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/document.h"
#include "script/func_select.h"
#include "script/game_parts.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"
#include "ui/screen_context.h"

namespace {

// The largest empty picture command 1010 writes: a whole 4096 x 4096 screen.
constexpr int64_t kMaxEmptyImageBytes = int64_t{4096} * 4096 * 4;
// The click wait's rectangle, its string's two parameters and its time-out.
constexpr int32_t kKeyWaitArguments = 7;

void ReportNotWritten(const std::string& name) {
  const std::string error = FileErrorText(platform::LastFileError());
  ShowScriptError(
      Format(platform::Sjis("%s が作成出来ません。\n%s").c_str(), platform::DisplayPath(name).c_str(), error.c_str()));
}

}  // namespace

CFuncExec::CFuncExec() = default;

CFuncExec::~CFuncExec() { Release(); }

int CFuncExec::Init() {
  animeTask_ = std::make_unique<CSpriteAnime>();
  floatSprites_ = std::make_unique<FloatSpriteList>();
  CreateBGVPlayers();
  playersMade_ = true;
  return 1;
}

void CFuncExec::Release() {
  DropSceneEffect();
  overlay_.reset();
  if (playersMade_) {
    DeleteBGVPlayers();
    playersMade_ = false;
  }
  // The task finishes the shake's steps as it goes, so the shake outlives it.
  animeTask_.reset();
  if (floatSprites_) floatSprites_->Clear();
  floatSprites_.reset();
  if (shake_) shake_->Release();
  shake_.reset();
}

void CFuncExec::Execute(CScript* script) {
  const int32_t command = PopInt();
  const bool skipping = UserSettings().IsSceneSkip();
  if (IsExtrasCommand(command)) {
    OmakeMode(command - ToInt(GameCommand::kExtrasGallery));
    return;
  }
  switch (static_cast<GameCommand>(command)) {
    case GameCommand::kMessageWindowFace:
      MessageWindowFace(skipping);
      break;
    case GameCommand::kHistoryName:
      SetHistoryName();
      break;
    case GameCommand::kScreenImage:
      ScreenImage(skipping);
      break;
    case GameCommand::kStandChar:
      StandingCharacters(skipping);
      break;
    case GameCommand::kAutoSave:
      AutoSave();
      break;
    case GameCommand::kMovieVolume:
      SetMovieVolume();
      break;
    case GameCommand::kLetter:
      Letter(skipping);
      break;
    case GameCommand::kEmote:
      Emote(skipping);
      break;
    case GameCommand::kAreaSelect:
      AreaSelect();
      break;
    case GameCommand::kActSelect:
      ActSelect();
      break;
    case GameCommand::kMapSelect:
      MapSelect();
      break;
    case GameCommand::kInformation:
      Information(skipping);
      break;
    case GameCommand::kExSelect:
      ExSelect();
      break;
    case GameCommand::kItemSelect:
      ItemSelect();
      break;
    case GameCommand::kShowItem:
      ShowItem();
      break;
    case GameCommand::kTitle:
      Title();
      break;
    case GameCommand::kBackgroundVoice:
      BackgroundVoice();
      break;
    case GameCommand::kSpiral:
      Spiral(skipping);
      break;
    case GameCommand::kStaffRoll:
      StaffRoll();
      break;
    case GameCommand::kShake:
      Shake(skipping);
      break;
    case GameCommand::kOverlay:
      Overlay();
      break;
    case GameCommand::kZoomFlash:
      ZoomFlash(skipping);
      break;
    case GameCommand::kFloatSprite:
      FloatSprite(skipping);
      break;
    case GameCommand::kKeyWait:
      KeyWait(skipping);
      break;
    case GameCommand::kSceneEffect:
      SceneEffect(skipping);
      break;
    case GameCommand::kEffectSequence:
      EffectSequence(skipping);
      break;
    case GameCommand::kMessageFadeSprite:
      MessageFadeSprite(script);
      break;
    case GameCommand::kFaceVoice:
      FaceVoice(skipping);
      break;
    case GameCommand::kQuerySkip:
      QueryInput();
      break;
    case GameCommand::kEmptyThumbnail:
      WriteEmptyImage();
      break;
    case GameCommand::kSaveChoices:
      SaveChoiceFile();
      break;
    case GameCommand::kRedraw:
      RedrawScreen();
      break;
    case GameCommand::kSaveScreen:
      SaveScreenBitmap();
      break;
    default:
      break;  // no command: nothing is taken
  }
}

void CFuncExec::DropArguments(int32_t count) {
  for (int32_t i = 0; i < count; ++i) PopValue();
}

bool CFuncExec::ReportOutOfRange(const char* what, int64_t value, int64_t low, int64_t high) {
  ShowScriptError(Format(platform::Sjis("%s %lld は %lld から %lld までです。").c_str(), platform::Sjis(what).c_str(),
                         static_cast<long long>(value), static_cast<long long>(low), static_cast<long long>(high)));
  return false;
}

bool CFuncExec::IsScriptRectangle(const char* what, int32_t x, int32_t y, int32_t width, int32_t height) {
  for (const int32_t corner : {x, y}) {
    if (corner < -kMaxCoordinate || corner > kMaxCoordinate) {
      return ReportOutOfRange(what, corner, -kMaxCoordinate, kMaxCoordinate);
    }
  }
  for (const int32_t side : {width, height}) {
    if (side < 0 || side > kMaxRectangleSide) return ReportOutOfRange(what, side, 0, kMaxRectangleSide);
  }
  return true;
}

void CFuncExec::SetHistoryName() {
  const CScriptValue name = PopValue();
  if (!engine_ || !flags_) return;
  // A measured attached script and a message without a voice mark name nothing.
  if (flags_->TestStatus(CScriptFlags::kStatusMeasure | CScriptFlags::kStatusNoVoiceMark)) return;
  CHistoryBuffer* history = engine_->GetHistory();
  if (!history) return;
  int32_t withText = 0;
  for (int32_t i = 0; i < history->GetEntryCount(); ++i) {
    if (!history->GetEntry(i)->text.empty()) ++withText;
  }
  if (withText > 0) history->GetEntry(withText - 1)->SetName(name.text);
}

void CFuncExec::ScreenImage(bool skipping) {
  // Every sub-command takes its arguments. The CG registry hears of every picture and layer also
  // while skipping, so that a skipped scene's CGs count as seen; of the screen's own work only the
  // layer reset and the recomposition that registers act then.
  CScreenLayers layers(MakeScreenContext(), GameScreenLayerState());
  CGameParts* parts = FindGameParts();
  CCGRegistry* registry = parts ? parts->GetCGRegistry() : nullptr;
  // A combination that is no CG is told, and the screen still shows it.
  auto registerShown = [this, registry] {
    if (!registry || !flags_) return;
    try {
      registry->RegisterCombination(*flags_);
    } catch (const CString& noMatch) {
      ShowScriptError(noMatch.GetText());
    }
  };
  const int32_t sub = PopInt();
  switch (static_cast<ScreenImageCommand>(sub)) {
    case ScreenImageCommand::kSetImage: {
      const std::string name = PopValue().text;
      if (registry) registry->SetBasePicture(name);
      if (skipping) return;
      layers.SetScreenImage(name);
      layers.ResetLayers();
      return;
    }
    case ScreenImageCommand::kSetLayer:
    case ScreenImageCommand::kSetLayerAgain: {
      const std::string name = PopValue().text;
      const int32_t mode = PopInt();
      const int32_t entry = PopInt();
      CCGRegistry::SetLayerName(name, entry);
      if (!skipping && entry >= 0) layers.SetLayerImage(name, static_cast<uint32_t>(mode), entry);
      return;
    }
    case ScreenImageCommand::kSetLayerAt: {
      const std::string name = PopValue().text;
      const int32_t mode = PopInt();
      const int32_t entry = PopInt();
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      CCGRegistry::SetLayerName(name, entry);
      if (skipping || entry < 0) return;
      for (const int32_t value : {x, y}) {
        if (value < -kMaxCoordinate || value > kMaxCoordinate) {
          ReportOutOfRange("レイヤー画像の位置", value, -kMaxCoordinate, kMaxCoordinate);
          return;
        }
      }
      layers.SetLayerImageAt(name, static_cast<uint32_t>(mode), entry, x, y);
      return;
    }
    case ScreenImageCommand::kRecompose:
      registerShown();
      if (!skipping) layers.Recompose();
      return;
    case ScreenImageCommand::kTransition: {
      const int32_t ticks = PopInt();
      registerShown();
      if (!skipping) layers.StartScreenTransition(ticks);
      return;
    }
    case ScreenImageCommand::kPatternTransition: {
      const int32_t pattern = PopInt();
      const int32_t ticks = PopInt();
      registerShown();
      if (!skipping) layers.StartLayerTransition(pattern, ticks);
      return;
    }
    case ScreenImageCommand::kResetLayers:
      layers.ResetLayers();
      return;
    case ScreenImageCommand::kRecomposeAndRegister:
      layers.Recompose();
      registerShown();
      return;
    case ScreenImageCommand::kSetCGPicture: {
      const std::string name = PopValue().text;
      if (registry) registry->SetBasePicture(name);
      return;
    }
    case ScreenImageCommand::kRegisterCG:
      registerShown();
      return;
    case ScreenImageCommand::kMarkCGSeen: {
      const int32_t number = PopInt();
      if (flags_ && number >= 0) CCGRegistry::SetSeenBit(*flags_, static_cast<uint32_t>(number));
      return;
    }
    default:
      return;
  }
}

void CFuncExec::FaceVoice(bool skipping) {
  // While skipping the sub-command and its name are taken and nothing else happens, so that the
  // script's stack does not grow across a skipped scene.
  CGameParts* parts = skipping ? nullptr : FindGameParts();
  IFaceVoice* player = parts ? parts->GetFaceVoice() : nullptr;
  switch (static_cast<FaceVoiceCommand>(PopInt())) {
    case FaceVoiceCommand::kStart: {
      const std::string name = PopValue().text;
      if (player) player->Start(name);
      break;
    }
    case FaceVoiceCommand::kStop:
      if (player) player->Stop();
      break;
    default:
      break;
  }
}

void CFuncExec::AutoSave() {
  ScriptValues* values = flags_ ? &flags_->values : nullptr;
  // A store too short for the running mark still saves, only unmarked.
  auto setRunning = [values](int32_t value) {
    if (values && values->size() > CScriptFlags::kValueAutoSaving)
      (*values)[CScriptFlags::kValueAutoSaving] = CScriptValue(value);
  };
  const bool running = values && values->size() > CScriptFlags::kValueAutoSaving &&
                       (*values)[CScriptFlags::kValueAutoSaving].integer != 0;
  if (running) {
    NoteAutoSaveSkipped("value 54");
  } else {
    CGameParts* parts = FindGameParts();
    ISaveScreen* saveScreen = parts ? parts->GetSaveScreen() : nullptr;
    if (!saveScreen) {
      // Before the game parts are made (or after they are gone) there is nothing to save with.
      NoteAutoSaveSkipped("no save screen");
    } else {
      parts->SetGameStatus(CGameParts::kCaptureAllowed);
      setRunning(1);
      parts->ClearGameStatus(CGameParts::kCaptured);
      // The save's thumbnail is taken from the capture layer: fill it with the screen as it is.
      parts->CaptureScreen();
      saveScreen->AutoSave();
      parts->ClearGameStatus(CGameParts::kCaptureAllowed);
    }
  }
  setRunning(0);
}

void CFuncExec::SetMovieVolume() {
  const int32_t sub = PopInt();
  MovieVolume volume;
  if (sub == ToInt(MovieVolumeCommand::kSet)) {
    volume.kind = PopInt();
    volume.value = PopInt();
  } else if (sub != ToInt(MovieVolumeCommand::kReset)) {
    return;
  }
  CGameParts* parts = FindGameParts();
  if (MovieVolume* record = parts ? parts->GetMovieVolume() : nullptr) record->Set(volume.kind, volume.value);
}

void CFuncExec::Information(bool skipping) {
  CGameParts* parts = FindGameParts();
  IInfoManager* info = parts ? parts->GetInfoManager() : nullptr;
  if (!info) return;
  switch (static_cast<InformationCommand>(PopInt())) {
    case InformationCommand::kAddLine: {
      const CScriptValue line = PopValue();
      if (!skipping) info->AddLine(line.text);
      break;
    }
    case InformationCommand::kShow:
      if (!skipping) info->Show();
      break;
    case InformationCommand::kClear:
      info->Clear();
      break;
    case InformationCommand::kClearPending:
      if (!skipping) info->ClearPending();
      break;
    case InformationCommand::kState:
      PushInt(info->GetState());
      break;
    default:
      break;
  }
}

void CFuncExec::Title() {
  const int32_t menu = PopInt();
  // A scene skip still running ends at the title: a new game, a load or the extras chosen there
  // start unskipped.
  const ScreenContext context = MakeScreenContext();
  if (context.settings->IsSceneSkip()) scene_skip::Stop(context);
  PushValue(RunCommandScreen(
      MakeScreen<ScreenId::kTitle>(), [](ITitleScreen& title) { return title.CreateParts() != 0; },
      [menu](ITitleScreen& title) { return title.Run(menu); }));
}

void CFuncExec::BackgroundVoice() {
  switch (static_cast<BackgroundVoiceCommand>(PopInt())) {
    case BackgroundVoiceCommand::kStart: {
      const std::string name = PopValue().text;
      StartBGV(name, PopInt());
      break;
    }
    case BackgroundVoiceCommand::kStop:
      StopBGV(PopInt());
      break;
    case BackgroundVoiceCommand::kAddFile: {
      const std::string name = PopValue().text;
      AddBGVFile(name, PopInt());
      break;
    }
    case BackgroundVoiceCommand::kDetach:
      DetachBGV(PopInt());
      break;
    case BackgroundVoiceCommand::kFadeOut:
      FadeOutBGV(PopInt());
      break;
    default:
      break;
  }
}

void CFuncExec::StaffRoll() {
  // The roll runs also while the scene is skipped: the game ends with it.
  const int32_t kind = PopInt();
  PushValue(RunCommandScreen(
      MakeScreen<ScreenId::kStaffRoll>(), [kind](IStaffRoll& roll) { return roll.CreateParts(kind) != 0; },
      [](IStaffRoll& roll) { return roll.DoModal(); }));
}

void CFuncExec::KeyWait(bool skipping) {
  // While skipping the arguments are taken and dropped: nothing is shown or waited for, and the
  // script's stack does not grow across a skipped scene.
  if (skipping) return DropArguments(kKeyWaitArguments);
  int32_t rectangle[4];
  for (int32_t& value : rectangle) value = PopInt();
  const int32_t pattern = PopInt();
  const int32_t ticks = PopInt();
  const int32_t timeout = PopInt();
  if (!IsScriptRectangle("キー待ちの表示範囲", rectangle[0], rectangle[1], rectangle[2], rectangle[3])) return;
  CKeyWait wait(MakeScreenContext());
  wait.Create(rectangle[0], rectangle[1], rectangle[2], rectangle[3], pattern, ticks);
  wait.Wait(static_cast<uint32_t>(timeout));
}

void CFuncExec::MessageFadeSprite(CScript* script) {
  CGameParts* parts = FindGameParts();
  if (IFunc* fade = parts ? parts->GetMessageFadeSprite() : nullptr) fade->Execute(script);
}

void CFuncExec::QueryInput() {
  // The button bar's two skip latches are the input a script may be asked about; while the
  // no-modifier status bit is set they count as off, as everywhere else.
  const bool latched = input_ && (input_->GetSkipLatch() != 0 || input_->GetReadSkipLatch() != 0);
  PushInt(latched && !TestStatusFlags(CInput::kNoModifierFlag) ? 1 : 0);
}

void CFuncExec::WriteEmptyImage() {
  const int32_t slot = PopInt();
  const int32_t width = PopInt();
  const int32_t height = PopInt();
  const int64_t bytes = int64_t{width} * height * 4;
  if (width < 0 || height < 0 || bytes > kMaxEmptyImageBytes) {
    ShowScriptError(Format(platform::Sjis("サムネイルの大きさが範囲外です (%d x %d)").c_str(), width, height));
    return;
  }
  const uint32_t number = static_cast<uint32_t>(slot);
  WriteSlotFile(number, MakeThumbnailFileName(number), std::vector<uint8_t>(static_cast<size_t>(bytes)));
}

void CFuncExec::SaveChoiceFile() {
  const int32_t slot = PopInt();
  CFuncSelect choices;
  choices.SaveChoiceFile(static_cast<uint32_t>(slot));
}

void CFuncExec::RedrawScreen() {
  CDirect3DApp* drawing = FindDirect3DApp();
  if (drawing && drawing->HasDrawingControl()) Redraw();
}

void CFuncExec::SaveScreenBitmap() {
  const std::string path = PopValue().text;
  // The name is the script's, so it gets the game-data rule: inside the game folder, where the
  // writer resolves a relative name by the same rule. An absolute name would otherwise be taken
  // as one of the engine's own paths and could overwrite any file of the player.
  const auto host = platform::ResolveGameDataName(path);
  if (!host) {
    ShowScriptError(Format(platform::Sjis("%s が作成出来ません。\n%s").c_str(), platform::DisplayPath(path).c_str(),
                           platform::Sjis("ゲームのフォルダーの外には書き込めません。").c_str()));
    return;
  }
  CTalvirDoc* doc = GetTalvirDoc();
  CSpriteLayer* capture = doc ? doc->GetCaptureLayer() : nullptr;
  if (!capture) return;
  if (CDirect3DApp* drawing = FindDirect3DApp()) drawing->CaptureScreen(capture);
  // A picture a crash cut off before its rename left its temporary file there.
  RemoveLeftoversBeforeWritingInto(host->substr(0, host->find_last_of('/')));
  if (!SaveLayerBitmap(capture, path)) ReportNotWritten(path);
}

ScreenLayerState& GameScreenLayerState() {
  static ScreenLayerState state;
  return state;
}

void RegisterGameLibraries() {
  RegisterLibrary(CScriptEngine::kExecLibrary,
                  []() -> std::unique_ptr<IFunc> { return std::unique_ptr<IFunc>(new (std::nothrow) CFuncExec()); });
}
