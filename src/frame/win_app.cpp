#include "frame/win_app.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "frame/file.h"
#include "frame/render_lock.h"
#include "frame/set_aside.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "platform/window_host.h"

namespace {

CWinApp* g_app = nullptr;

constexpr const char* kArchiveKindNames[CWinApp::kArchiveKinds] = {
    "ScriptArchive", "LayerArchive", "DataArchive", "MovieArchive", "MusicArchive", "EffectArchive", "VoiceArchive"};

// A host path in the engine's form: Shift-JIS with '\' separators.
std::string EnginePathFromHost(const std::string& hostPath) {
  std::string path = platform::Utf8ToCp932(hostPath).value_or(hostPath);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string Folder(std::string folder) { return AddBackslash(folder); }

std::string UserConfigString(std::string_view key, const char* defaultValue) {
  CWinApp* app = GetApp();
  return app ? app->GetConfigString(key, defaultValue) : std::string(defaultValue);
}

std::string GameFileString(std::string_view key, const char* defaultValue) {
  CWinApp* app = GetApp();
  return app ? app->GetGameFileString(key, defaultValue) : std::string(defaultValue);
}

// The save folder + prefix + the number in at least three digits + suffix. Loads and saves name
// several files each, so this is plain appending rather than formatting.
std::string SaveFolderFile(std::string_view prefix, uint32_t number, std::string_view suffix = {}) {
  CWinApp* app = GetApp();
  std::string name = app ? app->GetSaveFolder() : std::string();
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const size_t length = static_cast<size_t>(end - digits);
  name.append(prefix).append(length < 3 ? 3 - length : 0, '0').append(digits, length).append(suffix);
  return name;
}

}  // namespace

CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
  SaveUserConfig();
  if (g_app == this) g_app = nullptr;
}

int CWinApp::SaveUserConfig() {
  if (!userConfig_) return 0;
  if (userConfig_->Save()) return 1;
  const std::string reason =
      userConfig_->IsKeptFromSaving()
          ? platform::Sjis("起動時に読み込めなかったファイルを失わないよう、上書きしませんでした。")
          : FileErrorText(platform::LastFileError());
  const std::string text = Format(platform::Sjis("設定を保存出来ません。変更した設定は失われます。\n%s\n%s").c_str(),
                                  platform::DisplayPath(userConfig_->GetPath()).c_str(), reason.c_str());
  if (platform::IsEndRequestedBySystem()) {
    // Nobody is there to answer a box (the program was told to end): it would keep the program
    // from ending.
    platform::WriteMessageToStandardError(platform::ToDisplayUtf8(text), platform::ToDisplayUtf8(title_));
  } else {
    ShowError(text, 0);
  }
  return 0;
}

void CWinApp::SetAsideDamagedUserConfig() {
  if (!userConfig_ || !userConfig_->IsFoundDamaged()) return;
  const std::string& path = userConfig_->GetPath();
  const std::optional<std::string> hostPath = platform::HostPath(path);
  if (!hostPath) return;
  const std::optional<std::string> kept = SetAsideDamagedFile(*hostPath);
  if (!kept) return;
  userConfig_->Load();  // finds no file: an empty document that Save writes afresh
  ShowError(Format(platform::Sjis("読み込めない設定ファイルを %s として残し、新しい設定で始めます。").c_str(),
                   platform::DisplayPath(path + kept->substr(hostPath->size())).c_str()),
            0);
}

int CWinApp::ShowError(const std::string& text, uint32_t flags) {
  const uint32_t type = flags & platform::kMbTypeMask;
  const bool commonType = type == platform::kMbOk || type == platform::kMbOkCancel ||
                          type == platform::kMbYesNoCancel || type == platform::kMbYesNo;
  if ((flags & platform::kMbIconMask) == 0 && commonType) flags |= platform::kMbIconExclamation;
  return platform::ShowMessageBox(platform::ToDisplayUtf8(text), platform::ToDisplayUtf8(title_), flags);
}

int CWinApp::OnIdle() {
  if (!PumpMessage()) return 0;
  // The main loop runs the script's steps: what they set up is shown when the script waits.
  ServeRedrawBetweenSteps();
  return 1;
}

void CWinApp::LoadSettings() {
  const std::string program = EnginePathFromHost(platform::ExecutablePath());
  executableFolder_ = GetPathDrive(program) + GetPathDir(program);
  executableName_ = GetPathFileName(program);

  std::string productWord;
  std::string makerWord;
  LoadResString(productWord, 106);
  LoadResString(makerWord, 108);
  makerFolder_ = Folder(EnginePathFromHost(platform::AppDataFolder())) + makerWord;
  gameFolder_ = Folder(makerFolder_ + productWord);
  saveFolder_ = Folder(gameFolder_ + "Save");
  LoadResString(title_, 101);

  // A missing or unreadable configuration leaves an empty document: every reader gets its default.
  userConfig_ = std::make_unique<CXMLDocument>(saveFolder_ + productWord + ".xml");
  userConfig_->Load();
  // Scene skip lasts no longer than the game it skipped through: a saved "/Config/SceneSkip" does
  // not start this run skipping (its movie, its pictures and its title would pass unseen).
  if (UserSettings().IsSceneSkip()) UserSettings().SetSceneSkip(false);

  const std::string gameFileInfoPath = Folder(executableFolder_) + "FileInfo.xml";
  gameFileInfo_ = std::make_unique<CXMLDocument>(gameFileInfoPath);
  gameFileInfoLoaded_ = gameFileInfo_->Load() != 0;
  if (!gameFileInfoLoaded_) ShowError(Format("Load Error:\n%s", platform::DisplayPath(gameFileInfoPath).c_str()), 0);

  ReadGameFileInfo();
  noUpdate_ = commandLine_ == "NO_UPDATE" ? 1 : 0;
}

void CWinApp::ReadGameFileInfo() {
  xmlVersion_ = static_cast<uint32_t>(gameFileInfo_ ? gameFileInfo_->GetInt("/GameFile/XmlVersion", 1) : 1);
  for (int number = 0; number < kHashesPerKind; ++number) {
    for (int kind = 0; kind < kArchiveKinds; ++kind) {
      const std::string key = Format("/GameFile/%s/Hash%02d", kArchiveKindNames[kind], number);
      archiveHashes_[kind][number] = GetGameFileString(key, "");
    }
  }
}

std::string CWinApp::GetConfigString(std::string_view key, const char* defaultValue) {
  if (!defaultValue) defaultValue = "";
  return userConfig_ ? std::string(userConfig_->GetString(key, defaultValue)) : std::string(defaultValue);
}

std::string CWinApp::GetGameFileString(std::string_view key, const char* defaultValue) {
  if (!defaultValue) defaultValue = "";
  return gameFileInfo_ ? std::string(gameFileInfo_->GetString(key, defaultValue)) : std::string(defaultValue);
}

CWinApp* GetApp() { return g_app; }

int ShowAppError(const std::string& text, uint32_t flags) {
  if (CWinApp* app = GetApp()) return app->ShowError(text, flags);
  return platform::ShowMessageBox(platform::ToDisplayUtf8(text), std::string(), flags | platform::kMbIconExclamation);
}

CXMLDocument* GetUserConfig() {
  CWinApp* app = GetApp();
  return app ? app->GetUserConfig() : nullptr;
}

int32_t GetConfigInt(std::string_view key, int32_t defaultValue) {
  CXMLDocument* config = GetUserConfig();
  return config ? config->GetInt(key, defaultValue) : defaultValue;
}

void SetConfigInt(std::string_view key, int32_t value) {
  if (CXMLDocument* config = GetUserConfig()) config->SetInt(key, value);
}

const std::string& GetAppTitle() {
  static const std::string none;
  CWinApp* app = GetApp();
  return app ? app->GetTitle() : none;
}

uint32_t GetTime() { return platform::Now(); }

std::string MakeFlagFileName(uint32_t number) { return SaveFolderFile("FLAG", number); }
std::string MakeOneMesFileName() {
  CWinApp* app = GetApp();
  return Format("%sonemes.dat", app ? app->GetSaveFolder().c_str() : "");
}
std::string MakeSaveDataFileName(uint32_t number) { return SaveFolderFile("SaveData", number, ".dat"); }
std::string MakeThumbnailFileName(uint32_t number) { return SaveFolderFile("thm", number); }
std::string MakeSelectionFileName(uint32_t number) { return SaveFolderFile("sel", number); }
std::string MakeSlotLedgerFileName() {
  CWinApp* app = GetApp();
  return (app ? app->GetSaveFolder() : std::string()) + "SlotSums.dat";
}
std::string MakeSlotCommitFileName(int which) {
  CWinApp* app = GetApp();
  return (app ? app->GetSaveFolder() : std::string()) + (which == 0 ? "SlotCommitA.dat" : "SlotCommitB.dat");
}

std::string GetStartUpScriptName() { return UserConfigString("/GameFile/Script/StartUp", "start.mes"); }
std::string GetScriptArchiveName() { return GameFileString("/GameFile/ScriptArchive/File", "script.arc"); }
std::string GetLayerArchiveName() { return GameFileString("/GameFile/LayerArchive/File", "layer.arc"); }
std::string GetDataArchiveName() { return GameFileString("/GameFile/DataArchive/File", "data.arc"); }
std::string GetMovieArchiveName() { return GameFileString("/GameFile/MovieArchive/File", "movie.arc"); }
bool IsMovieArchiveEncoded() {
  CXMLDocument* fileInfo = GetApp() ? GetApp()->GetGameFileInfo() : nullptr;
  return !fileInfo || fileInfo->GetInt("/GameFile/MovieArchive/Encode", 1) == 1;
}
std::string GetMusicArchiveName() { return GameFileString("/GameFile/MusicArchive/File", "music.arc"); }
std::string GetEffectArchiveName() { return GameFileString("/GameFile/EffectArchive/File", "effect.arc"); }
std::string GetVoiceArchiveName() { return GameFileString("/GameFile/VoiceArchive/File", "voice.arc"); }
std::string GetUpdateArchiveName() { return GameFileString("/GameFile/UpdateArchive/File", "update.arc"); }

int32_t GetScreenChangeMode() {
  // The host reports itself as a system newer than the one that needed mode 1 by default.
  return GetConfigInt("/Screen/ChangeMode", 0);
}

ScreenSize GetOriginalScreenSize() {
  return {GetConfigInt("/Screen/Original/Width", 1280), GetConfigInt("/Screen/Original/Height", 720)};
}

ScreenSize GetWindowScreenSize() {
  const ScreenSize original = GetOriginalScreenSize();
  return {GetConfigInt("/Screen/Window/Width", original.width), GetConfigInt("/Screen/Window/Height", original.height)};
}

ScreenSize GetFullScreenSize() {
  const ScreenSize original = GetOriginalScreenSize();
  return {GetConfigInt("/Screen/Full/Width", original.width), GetConfigInt("/Screen/Full/Height", original.height)};
}

std::string GetFontFace() { return UserConfigString("/Font/Face", platform::Sjis("ＭＳ ゴシック").c_str()); }
