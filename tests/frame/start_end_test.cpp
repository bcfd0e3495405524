// How a run of the application ends: the exit status the program returns, and what the player
// was told. A failure shown to the player is never reported as success; a second copy ends
// silently with success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "frame/event_manager.h"
#include "frame/exceptions.h"
#include "frame/talvir_app.h"
#include "frame/text_util.h"
#include "frame/update_check.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

// A drawing device whose creation ends with the given result.
class ScriptedDrawing final : public IDrawingDevice {
 public:
  explicit ScriptedDrawing(int32_t result) : result_(result) {}
  int32_t Create() override { return result_; }
  std::string GetFailureText(int32_t code) override {
    return Format("device failure %08X", static_cast<uint32_t>(code));
  }
  int32_t ChangeScreenMode() override { return 0; }
  int32_t Resize() override { return 0; }
  uint32_t GetScreenMode() override { return 0; }

 private:
  int32_t result_;
};

// A document whose first step ends the program, normally or with a failure.
class OneStepDocument final : public IAppDocument {
 public:
  explicit OneStepDocument(bool fails) : fails_(fails) {}
  int Step() override {
    if (fails_) throw CExecException("script failure");
    return 0;
  }
  bool TestSystemFlags(uint32_t) override { return false; }
  CEventManager* GetEventManager() override { return &events_; }

 private:
  bool fails_;
  CEventManager events_;
};

class StartEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetAppDataFolderOverride(temp_ / "appdata");
    platform::SetExecutablePathOverride(temp_ / "game/vorlent");
    SetUpdateServiceOverride("");
    WriteHostFile(
        temp_ / "game/FileInfo.xml",
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<GameFile>\n\t<XmlVersion>1</XmlVersion>\n</GameFile>\n");
    platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
      messages_.push_back(text);
      return 1;
    });
  }
  void TearDown() override {
    SetUpdateServiceOverride(std::nullopt);
    platform::SetMessageBoxResponder(nullptr);
    platform::SetExecutablePathOverride(std::nullopt);
    platform::SetAppDataFolderOverride(std::nullopt);
  }

  TempFolder temp_;
  std::vector<std::string> messages_;
};

}  // namespace

TEST_F(StartEnd, TheExitStatusTellsAFailureShownToThePlayerFromANormalEnd) {
  struct Case {
    const char* name;
    int32_t drawing;       // the drawing device's creation result
    bool documentFails;    // the first document step throws
    bool anotherCopyRuns;  // the single-instance lock is held elsewhere
    int status;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"the document ends the program", 1, false, false, 0, {}},
      {"a document step fails", 1, true, false, 1, {"script failure"}},
      {"the drawing device cannot be made",
       static_cast<int32_t>(0x82000003),
       false,
       false,
       1,
       {"device failure 82000003"}},
      {"a second copy", 1, false, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    platform::InstanceLock running;
    if (c.anotherCopyRuns) {
      std::string lockName;
      LoadResString(lockName, 110);
      // The lock lies in the save folder under the application-data folder.
      ASSERT_EQ(running.Acquire(temp_ / "appdata/Quillory/vorlent/Save", "." + platform::ToDisplayUtf8(lockName) + ".lock"),
                platform::InstanceLock::Result::kHeld);
    }
    ScriptedDrawing drawing(c.drawing);
    CTalvirApp app([&] { return std::make_unique<OneStepDocument>(c.documentFails); });
    app.SetDrawing([&]() -> IDrawingDevice* { return &drawing; }, [] {});
    EXPECT_EQ(RunApplication(app, ""), c.status);
    EXPECT_EQ(messages_, c.told);
  }
}
