// The engine's application object: start-up in its fixed order, the main loop that alternates
// message pumping with single document steps, and shut-down.
#pragma once
#include <functional>
#include <memory>
#include <thread>

#include "frame/app_services.h"
#include "frame/app_task.h"
#include "frame/win_app.h"
#include "platform/event.h"
#include "platform/instance_lock.h"

class CTalvirApp : public CWinApp {
 public:
  using DocumentFactory = std::function<std::unique_ptr<IAppDocument>()>;

  explicit CTalvirApp(DocumentFactory makeDocument);
  // The drawing device made once the main window exists, and how it is deleted at exit.
  void SetDrawing(std::function<IDrawingDevice*()> make, std::function<void()> remove) {
    makeDrawing_ = std::move(make);
    removeDrawing_ = std::move(remove);
  }
  ~CTalvirApp() override;

  // 1 when the program is ready to run; 0 (a failure already shown, or a second copy) otherwise.
  // A drawing device that cannot be created is such a failure.
  virtual int InitInstance();
  // The main loop; returns when the main window has quit or a document step ended the program:
  // 1, or 0 when it ended on a failure shown to the player.
  virtual int Run();
  // Shut-down; the user configuration is written before the single-instance lock is let go.
  virtual int ExitInstance();
  // Passes on at most one press or release of each button and key (see pump_presses.h).
  int PumpMessage() override;
  void WaitMessage(uint32_t timeoutMs) override;
  uint32_t CountArrivals() override;
  int ShowError(const std::string& text, uint32_t flags) override;

  // 1 when this process now holds the lock on the save folder (made when missing); 0 when
  // another copy holds it. Throws CExecException when the folder or its lock cannot be made.
  int LockSingleInstance(const std::string& name);
  void UnlockSingleInstance();
  void DisableScreenSaver();
  void RestoreScreenSaver();

  // Whether start-up ended on a failure shown to the player (a second copy is no failure).
  bool IsStartFailed() const { return startFailed_; }

  CAppTask* GetTaskList() { return tasks_.get(); }
  IAppDocument* GetDocument() { return document_.get(); }

 private:
  DocumentFactory makeDocument_;
  std::function<IDrawingDevice*()> makeDrawing_;
  std::function<void()> removeDrawing_;
  CEvent stop_{true};
  std::thread taskThread_;
  std::unique_ptr<CAppTask> tasks_;
  std::unique_ptr<IAppDocument> document_;
  platform::InstanceLock instanceLock_;
  bool screenSaverOff_ = false;
  bool startFailed_ = false;
};

// The task list of the running application, or null.
CAppTask* GetAppTaskList();

// The entry: settings, start-up, the loop (only when start-up succeeded), shut-down. Returns the
// program's exit status: 0 when it ended normally (or as a second copy), 1 when start-up or the
// main loop ended on a failure, which the player has been shown.
int RunApplication(CTalvirApp& app, const std::string& commandLine);
