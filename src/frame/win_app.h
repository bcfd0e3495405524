// The application object: where the program and the player's files lie, the two configuration
// documents, the title and the clock. There is exactly one; the engine reaches it through
// GetApp(). What is read through it lies in headers of its own: the user configuration
// (user_config.h), the save folder's file names (save_file_names.h), the game's archives
// (game_archives.h) and the screen sizes (screen_sizes.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/program_arguments.h"
#include "frame/xml_document.h"

class CWinApp {
 public:
  static constexpr int kArchiveKinds = 7;  // Script, Layer, Data, Movie, Music, Effect, Voice
  static constexpr int kHashesPerKind = 5;

  CWinApp();
  virtual ~CWinApp();  // writes the user configuration back (SaveUserConfig)
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The error box: adds the exclamation icon when the caller gave no icon for the common button
  // types; the caption is the title. Returns the box's answer.
  virtual int ShowError(const std::string& text, uint32_t flags);

  // Pumps every pending window message: 0 when the program is ending, else 1.
  virtual int OnIdle();
  // Takes and dispatches the pending messages: 1 to go on, 0 when the main window has quit.
  virtual int PumpMessage() { return 1; }
  // Blocks until a message or a wake-up is waiting, or timeoutMs pass (platform::kWaitForever:
  // no limit). This object has no window and so nothing to wait for: it returns at once.
  virtual void WaitMessage(uint32_t /*timeoutMs*/) {}
  // Moves whenever a message, a host event or a wake-up reaches the main thread (see
  // CountArrivals in wait_turn.h). Nothing arrives at this object: it stays.
  virtual uint32_t CountArrivals() { return 0; }
  // The moments given to WakeAt (wait_turn.h) that have not come yet; a handful at most.
  std::vector<uint32_t>& GetWakeMoments() { return wakeMoments_; }
  // Whether the last pump of a wait turn found the program ending (wait_turn.h).
  bool IsEndSeen() const { return endSeen_; }
  void SetEndSeen(bool seen) { endSeen_ = seen; }

  // Folders, the two documents, the game-file values and the no-update flag.
  virtual void LoadSettings();
  // Writes the user configuration; a failure is shown in the error box with the file and the
  // reason, since the player's settings are lost with it (on standard error once the system has
  // asked the program to end, when nobody would answer the box). 1 when written.
  int SaveUserConfig();
  // Once no other copy can be using the save folder: a user configuration that was there but
  // could not be opened, read or parsed is moved aside, kept beside it as "NAME.damaged" (or
  // "NAME.damaged-2", -3 ... : an earlier kept copy is never replaced), the player is told so in
  // one line, and the settings are written to a fresh file from then on. A file that cannot be
  // moved stays, kept from being overwritten (SaveUserConfig tells the player at the end).
  void SetAsideDamagedUserConfig();
  virtual void ReadGameFileInfo();

  std::string GetConfigString(std::string_view key, const char* defaultValue = nullptr);
  std::string GetGameFileString(std::string_view key, const char* defaultValue = nullptr);

  void SetCommandLine(std::string commandLine) { commandLine_ = std::move(commandLine); }
  // The author's preview start the arguments asked for (program_arguments.h), if any.
  void SetPreviewStart(std::optional<PreviewStart> preview) { preview_ = std::move(preview); }
  const std::optional<PreviewStart>& GetPreviewStart() const { return preview_; }
  const std::string& GetTitle() const { return title_; }
  const std::string& GetExecutableName() const { return executableName_; }
  const std::string& GetExecutableFolder() const { return executableFolder_; }
  const std::string& GetMakerFolder() const { return makerFolder_; }
  std::string GetSaveFolder() const { return saveFolder_; }
  uint32_t GetXmlVersion() const { return xmlVersion_; }
  const std::string& GetArchiveHash(int kind, int number) const { return archiveHashes_[kind][number]; }
  bool IsNoUpdate() const { return noUpdate_ != 0; }

  // Whether FileInfo.xml was read: without it the program's folder holds no game.
  bool IsGameFileInfoLoaded() const { return gameFileInfoLoaded_; }

  CXMLDocument* GetUserConfig() { return userConfig_.get(); }
  CXMLDocument* GetGameFileInfo() { return gameFileInfo_.get(); }

 protected:
  std::string commandLine_;
  std::optional<PreviewStart> preview_;
  std::string title_;
  std::string executableName_;
  std::string executableFolder_;
  std::string makerFolder_;
  std::string gameFolder_;
  std::string saveFolder_;
  std::unique_ptr<CXMLDocument> userConfig_;
  std::unique_ptr<CXMLDocument> gameFileInfo_;
  bool gameFileInfoLoaded_ = false;
  uint32_t xmlVersion_ = 1;
  std::array<std::array<std::string, kHashesPerKind>, kArchiveKinds> archiveHashes_;
  uint32_t noUpdate_ = 0;
  std::vector<uint32_t> wakeMoments_;
  bool endSeen_ = false;
};

// The one application object (null before it is built or after it is destroyed).
CWinApp* GetApp();

// The error box of the application object, or a plain message box when there is none yet.
int ShowAppError(const std::string& text, uint32_t flags);

// Accessors over the application object.
const std::string& GetAppTitle();
uint32_t GetTime();
