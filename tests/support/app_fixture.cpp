/*
 * Redirects the application's folders into the test's temporary folder and its message boxes into
 * messages_, so LoadApp belongs after SetUp.
 */
#include "support/app_fixture.h"

#include <filesystem>

#include "frame/update_check.h"
#include "platform/folders.h"
#include "platform/message_box.h"

void AppFixture::SetUp() {
  platform::SetAppDataFolderOverride(temp_ / "appdata");
  platform::SetExecutablePathOverride(temp_ / "game/vorlent");
  SetUpdateServiceOverride("");  // no test asks a service but the update check's own
  // The responder captures this, so it must be cleared before the fixture dies.
  platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
    messages_.push_back(text);
    return 1;
  });
}

void AppFixture::TearDown() {
  // The application goes first, while the overrides and the responder its destructor might use
  // still stand.
  app_.reset();
  platform::SetMessageBoxResponder(nullptr);
  SetUpdateServiceOverride(std::nullopt);
  platform::SetExecutablePathOverride(std::nullopt);
  platform::SetAppDataFolderOverride(std::nullopt);
}

std::string AppFixture::EnginePath(const std::string& hostPath) {
  std::string path = hostPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

CWinApp& AppFixture::LoadApp(const std::string& commandLine) {
  // Without this reset, the old application would still be alive while the new one is constructed.
  app_.reset();
  app_ = MakeApplication();
  app_->SetCommandLine(commandLine);
  app_->LoadSettings();
  return *app_;
}

void AppFixture::ForgetSlotLedger() const {
  // A missing file is no error here: remove just returns false.
  for (const char* name : {"SlotSums.dat", "SlotCommitA.dat", "SlotCommitB.dat"})
    std::filesystem::remove(SaveFile(name));
}
