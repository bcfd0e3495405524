// The program's entry: load the settings and game-file information, then open the game's data.
// The window, drawing and the script engine start here as they are built.
#include <cstdio>
#include <string>
#include <vector>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/win_app.h"
#include "platform/text_codec.h"

namespace {

// The command line as the engine receives it: the arguments after the program's name.
std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

int ReadStartUpScript(CWinApp& app) {
  CXMLDocument* fileInfo = app.GetGameFileInfo();
  const bool compressed = fileInfo && fileInfo->GetInt("/GameFile/ScriptArchive/Encode", 1) == 1;
  CArchiveManager scripts(GetScriptArchiveName(), compressed ? 1 : 0, 1);
  const std::string name = GetStartUpScriptName();
  scripts.OpenFile(name);
  std::vector<char> bytes(scripts.GetSize());
  scripts.Read(bytes.data());
  scripts.CloseFile();
  std::printf("%s: start-up script %s, %zu bytes\n", platform::ToDisplayUtf8(app.GetTitle()).c_str(),
              platform::ToDisplayUtf8(name).c_str(), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CWinApp app;
  app.SetCommandLine(JoinArguments(argc, argv));
  app.LoadSettings();
  try {
    return ReadStartUpScript(app);
  } catch (const CExecException& failure) {
    app.ShowError(failure.GetMessage(), 0);
  } catch (const CString& failure) {
    app.ShowError(failure.GetText(), 0);
  }
  return 1;
}
