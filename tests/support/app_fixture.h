// A temporary game folder and application-data folder, a message-box responder that records
// texts, and an application object whose settings load from them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/win_app.h"
#include "support/test_support.h"

class AppFixture : public ::testing::Test {
 public:
  // The engine's form of a host path ('\' separators).
  static std::string EnginePath(const std::string& hostPath);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Host paths.
  std::string GameFile(const std::string& name) const { return temp_ / ("game/" + name); }
  std::string SaveFile(const std::string& name) const { return temp_ / ("appdata/Quillory/vorlent/Save/" + name); }
  // The save folder as a game saved before the ledger of the slots' files was written leaves it:
  // no ledger and no commit records, so that no file is checked.
  void ForgetSlotLedger() const;
  // Builds the application object (MakeApplication) and loads its settings.
  CWinApp& LoadApp(const std::string& commandLine = "");
  // The application object a fixture's tests run with.
  virtual std::unique_ptr<CWinApp> MakeApplication() { return std::make_unique<CWinApp>(); }
  void DestroyApp() { app_.reset(); }

  TempFolder temp_;
  std::unique_ptr<CWinApp> app_;
  std::vector<std::string> messages_;  // UTF-8 texts of the message boxes shown
};
