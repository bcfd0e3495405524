// A configuration document: read as the program reads the game-file information (FileInfo.xml)
// and the player's configuration at start, its values read through the settings accessors and
// the settings record, written back as the program writes the configuration, then loaded from
// bytes directly, queried, changed, saved and loaded again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/game_archives.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/win_app.h"
#include "frame/xml_document.h"
#include "support/fuzz_host.h"

namespace {

// Keys the engine reads, and some it never writes.
constexpr const char* kKeys[] = {
    "/GameFile/XmlVersion",
    "/GameFile/ScriptArchive/File",
    "/GameFile/ScriptArchive/Encode",
    "/GameFile/Script/StartUp",
    "/GameFile/Layer/Hash00",
    "/Config/MesWnd/Alpha",
    "/Config/Voice/Volume",
    "/Config/SceneSkip",
    "/Config",
    "/",
    "",
    "Config/Movie/VSync",
    "/Config/MesWnd/Alpha/Deeper",
    "/Config//MesWnd",
};

void ReadEveryKey(CXMLDocument& document) {
  for (const char* key : kKeys) {
    document.GetInt(key, -1);
    document.GetString(key, nullptr);
    document.FindNode(key);
  }
}

void ReadSettings() {
  CONFIG_STATE state;
  state.Read();
  state.Write();
  UserSettings().IsSceneSkip();
  UserSettings().GetMasterVolume();
  for (int character = 0; character <= kVoiceCharacters; ++character) UserSettings().GetVoiceVolume(character);
  std::string voice = "rv_a0001_b0002.ogg";
  UserSettings().GetPlayableVoiceName(voice);
  GetAppTitle();
  GetStartUpScriptName();
  GetScriptArchiveName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  fuzz::Host::WriteBytes(host.GameFile("FileInfo.xml"), data, size);
  fuzz::Host::WriteBytes(host.SaveFile("vorlent.xml"), data, size);
  CWinApp& app = host.StartApp();
  ReadSettings();
  app.GetUserConfig()->Save();

  const std::string path = fuzz::Host::EnginePath(host.GameFile("fuzz.xml"));
  fuzz::Host::WriteBytes(host.GameFile("fuzz.xml"), data, size);
  CXMLDocument document(path);
  document.Load();
  ReadEveryKey(document);
  document.SetInt("/Config/MesWnd/Alpha", 77);
  document.SetString("/Config/Fuzz/Text", "abc");
  document.CreateNode("/GameFile/New//Node/");
  if (document.Save()) {
    CXMLDocument again(path);
    again.Load();
    ReadEveryKey(again);
  }
  return 0;
}
