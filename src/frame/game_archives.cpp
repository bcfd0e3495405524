/*
 * Looks up the file names of the game's archives and first script, each with a built-in default.
 * The archive names go through one helper that asks the application object and falls back to the
 * default while that object does not exist. Nothing is cached here, so each call repeats the
 * lookup.
 */
#include "frame/game_archives.h"

#include <string_view>

#include "frame/user_config.h"
#include "frame/win_app.h"

namespace {

std::string GameFileString(std::string_view key, const char* defaultValue) {
  CWinApp* app = GetApp();
  return app ? app->GetGameFileString(key, defaultValue) : std::string(defaultValue);
}

}  // namespace

// Goes through GetConfigText, not the helper above that the archive names share.
std::string GetStartUpScriptName() { return GetConfigText("/GameFile/Script/StartUp", "start.mes"); }
std::string GetScriptArchiveName() { return GameFileString("/GameFile/ScriptArchive/File", "script.arc"); }
std::string GetLayerArchiveName() { return GameFileString("/GameFile/LayerArchive/File", "layer.arc"); }
std::string GetDataArchiveName() { return GameFileString("/GameFile/DataArchive/File", "data.arc"); }
std::string GetMovieArchiveName() { return GameFileString("/GameFile/MovieArchive/File", "movie.arc"); }
// True without an application object or file info; otherwise only the value 1 counts, so 0 or 2
// gives false.
bool IsMovieArchiveEncoded() {
  CXMLDocument* fileInfo = GetApp() ? GetApp()->GetGameFileInfo() : nullptr;
  return !fileInfo || fileInfo->GetInt("/GameFile/MovieArchive/Encode", 1) == 1;
}
std::string GetMusicArchiveName() { return GameFileString("/GameFile/MusicArchive/File", "music.arc"); }
std::string GetEffectArchiveName() { return GameFileString("/GameFile/EffectArchive/File", "effect.arc"); }
std::string GetVoiceArchiveName() { return GameFileString("/GameFile/VoiceArchive/File", "voice.arc"); }
std::string GetUpdateArchiveName() { return GameFileString("/GameFile/UpdateArchive/File", "update.arc"); }
