/*
 * Gathers what the program knows about its own place and its player's settings, and reports
 * failures through one error box. LoadSettings works out the folders, then loads the user
 * configuration and the game's FileInfo.xml, and ReadGameFileInfo copies the values it needs out
 * of the latter. The string getters read the two documents directly and fall back to the caller's
 * default while a document does not exist. The constructor publishes the object through g_app,
 * which the free functions at the end read, and the destructor saves the user configuration before
 * withdrawing it.
 */
#include "frame/win_app.h"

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

// Indexed by the first subscript of archiveHashes_, so the order here decides which kind number a
// caller of GetArchiveHash has to pass.
constexpr const char* kArchiveKindNames[CWinApp::kArchiveKinds] = {
    "ScriptArchive", "LayerArchive", "DataArchive", "MovieArchive", "MusicArchive", "EffectArchive", "VoiceArchive"};

// A host path in the engine's form: Shift-JIS with '\' separators.
std::string EnginePathFromHost(const std::string& hostPath) {
  // A path that has no Shift-JIS form is kept in its host bytes rather than lost. Replacing byte
  // by byte cannot split a two-byte character: '/' is 0x2F, and the second byte of a Shift-JIS
  // character is 0x40 or above.
  std::string path = platform::Utf8ToCp932(hostPath).value_or(hostPath);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string Folder(std::string folder) { return AddBackslash(folder); }

}  // namespace

CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
  // Saving comes first, while GetApp() still finds this object. A failure here is shown by
  // CWinApp's own ShowError, because a derived class's part is already destroyed by now.
  SaveUserConfig();
  // Only the object that is currently published withdraws the pointer; one that a later object has
  // replaced leaves it alone.
  if (g_app == this) g_app = nullptr;
}

int CWinApp::SaveUserConfig() {
  // Before LoadSettings there is no document: the result is 0 as for a failed save, but nothing is
  // shown.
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
  // Each early return leaves the loaded document and the file as they are; only a completed move
  // goes on to reload.
  if (!hostPath) return;
  const std::optional<std::string> kept = SetAsideDamagedFile(*hostPath);
  if (!kept) return;
  userConfig_->Load();  // finds no file: an empty document that Save writes afresh
  // The kept file's name comes back as a host path, so only what was added to it is taken over
  // onto the engine's path: with "a.xml" kept as "a.xml.damaged", the substring from position 5 is
  // ".damaged".
  ShowError(Format(platform::Sjis("読み込めない設定ファイルを %s として残し、新しい設定で始めます。").c_str(),
                   platform::DisplayPath(path + kept->substr(hostPath->size())).c_str()),
            0);
}

int CWinApp::ShowError(const std::string& text, uint32_t flags) {
  const uint32_t type = flags & platform::kMbTypeMask;
  const bool commonType = type == platform::kMbOk || type == platform::kMbOkCancel ||
                          type == platform::kMbYesNoCancel || type == platform::kMbYesNo;
  // An icon chosen by the caller stays. Box types outside the four listed get no icon added, so
  // their flags reach the box unchanged.
  if ((flags & platform::kMbIconMask) == 0 && commonType) flags |= platform::kMbIconExclamation;
  return platform::ShowMessageBox(platform::ToDisplayUtf8(text), platform::ToDisplayUtf8(title_), flags);
}

int CWinApp::OnIdle() {
  // Once the pump reports the end, no redraw is served any more.
  if (!PumpMessage()) return 0;
  // The main loop runs the script's steps: what they set up is shown when the script waits.
  ServeRedrawBetweenSteps();
  return 1;
}

// SetCommandLine has to come before this call, since the no-update flag is worked out here once
// from the stored command line.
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
  // Loaded before the documents, because ShowError uses the title as its caption and a failed load
  // of FileInfo.xml is reported below.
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

  // Runs even after a failed load, when the error has been shown but loading goes on;
  // IsGameFileInfoLoaded tells the caller which case it was.
  ReadGameFileInfo();
  // The whole command line has to equal the word: "NO_UPDATE" gives 1, while "NO_UPDATE x" gives
  // 0.
  noUpdate_ = commandLine_ == "NO_UPDATE" ? 1 : 0;
}

void CWinApp::ReadGameFileInfo() {
  xmlVersion_ = static_cast<uint32_t>(gameFileInfo_ ? gameFileInfo_->GetInt("/GameFile/XmlVersion", 1) : 1);
  for (int number = 0; number < kHashesPerKind; ++number) {
    for (int kind = 0; kind < kArchiveKinds; ++kind) {
      // Hash numbers start at 0 and have two digits: kind 0 with number 3 reads
      // "/GameFile/ScriptArchive/Hash03", and the last of the five is Hash04.
      const std::string key = Format("/GameFile/%s/Hash%02d", kArchiveKindNames[kind], number);
      archiveHashes_[kind][number] = GetGameFileString(key, "");
    }
  }
}

std::string CWinApp::GetConfigString(std::string_view key, const char* defaultValue) {
  // A std::string must not be built from a null pointer, so a missing default becomes the empty
  // string.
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
  // Without an application object there is no title, so the caption stays empty.
  return platform::ShowMessageBox(platform::ToDisplayUtf8(text), std::string(), flags | platform::kMbIconExclamation);
}

const std::string& GetAppTitle() {
  // Gives the reference something to refer to when there is no application object. Otherwise the
  // result refers into that object and must not be kept beyond its life.
  static const std::string none;
  CWinApp* app = GetApp();
  return app ? app->GetTitle() : none;
}

uint32_t GetTime() { return platform::Now(); }
