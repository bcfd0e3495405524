// What the screen base gives every screen besides its loop: the script's status word, byte flags
// and value stack, code blocks, data files, hit testing, sprites and pictures, the system sounds
// and the render lock.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/render_lock.h"
#include "frame/screen_mapping.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "frame/xml_document.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/script.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"
#include "ui/select.h"

namespace {

struct SoundCall {
  std::string name;
  int32_t channel;
  bool operator==(const SoundCall&) const = default;
};

class RecordingSound : public IScreenSound {
 public:
  void PlayEffect(const std::string& name, int32_t channel) override { calls.push_back({name, channel}); }
  std::vector<SoundCall> calls;
};

// The base's services as a screen reaches them.
class ServiceScreen : public ISelect {
 public:
  using ISelect::ISelect;
  void SetAreas(const std::vector<uint8_t>& bytes) { hitAreas_.Parse(bytes.data(), bytes.size()); }
};

// A code block as screens hand it over: the byte code without the file's tables.
std::vector<uint8_t> CodeBlock(const std::string& source) {
  std::vector<uint8_t> file = Assemble(source);
  file.erase(file.begin(), file.begin() + 8);
  return file;
}

constexpr SheetCut kPictureCuts[] = {{0, 0, 0, 16, 8, 0, 0, 0, 8}};

class SelectServicesTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_ = {{"NOTES.DAT", {1, 2, 3, 250}}};
    Start({{"start.mes", "end\n"}}, {{"panel.akb", MakeRegionSheet(kPictureCuts, 2, 16, 16)}});
  }
  void TearDown() override {
    SetScreenMapping({});
    ScreenFixture::TearDown();
  }
};

TEST_F(SelectServicesTest, StatusWordAndByteFlagsOfTheScript) {
  ServiceScreen screen(MakeScreenContext());
  CScriptFlags& flags = document_->GetFlags();
  flags.byteFlags.assign(4, 0);
  EXPECT_FALSE(screen.TestStatusBits(0x2000));
  screen.SetStatusBits(0x2000);
  EXPECT_TRUE(screen.TestStatusBits(0x2000));
  EXPECT_TRUE(flags.TestStatus(0x2000));
  screen.ClearStatusBits(0x2000);
  EXPECT_FALSE(screen.TestStatusBits(0x2000));

  screen.SetFlagByte(3, -56);
  EXPECT_EQ(flags.byteFlags[3], 200u);
  EXPECT_EQ(screen.GetFlagByte(3), -56) << "flag bytes read signed";
  // Outside the store: reads give 0, writes are dropped.
  screen.SetFlagByte(4, 9);
  screen.SetFlagByte(-1, 9);
  EXPECT_EQ(screen.GetFlagByte(4), 0);
  EXPECT_EQ(screen.GetFlagByte(-1), 0);
  EXPECT_EQ(flags.byteFlags.size(), 4u);

  flags.systemValues.clear();
  EXPECT_FALSE(screen.TestStatusBits(0xFFFFFFFF)) << "no status word without system values";
}

TEST_F(SelectServicesTest, ValueStackAndCodeBlocksOfTheScript) {
  ServiceScreen screen(MakeScreenContext());
  screen.PushScriptValue(CScriptValue(7));
  EXPECT_EQ(screen.PopScriptValue().integer, 7);
  EXPECT_EQ(screen.PopScriptValue().integer, 0);
  ASSERT_EQ(messages_.size(), 1u) << "an empty stack is a script error";
  messages_.clear();

  // A block runs to its end as "Attach Script", pumping between its instructions; nothing else
  // changes.
  Script(std::vector<InputFrame>(40));
  document_->GetFlags().values.resize(8);
  const uint32_t statusBefore = document_->GetFlags().GetStatus();
  screen.RunScriptToEnd(CodeBlock("stval 41 3\nldval 3\nstval 99 4\nend"));
  ASSERT_EQ(document_->GetFlags().values[4].integer, 99);
  EXPECT_EQ(document_->GetScriptEngine().GetStackSize(), 1u);
  EXPECT_EQ(screen.PopScriptValue().integer, 41);
  EXPECT_EQ(document_->GetFlags().GetStatus(), statusBefore);
  EXPECT_EQ(document_->GetCurrentScript()->GetName(), "start.mes");
  screen.RunScriptToEnd(CodeBlock("ldval 100000\nend"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("Attach Script(", 0), 0u) << messages_[0];

  // Measured blocks: the text's bytes in all and by line.
  const std::vector<uint8_t> text = CodeBlock("rawtext \"0123456789\"\nbr\nrawtext \"abcd\"\nend");
  EXPECT_EQ(screen.AttachScript(text), 14u);
  EXPECT_EQ(screen.AttachScriptWithArg(text), (std::vector<uint32_t>{10, 4}));
}

TEST_F(SelectServicesTest, DataFilesAreReadWhole) {
  ServiceScreen screen(MakeScreenContext());
  std::vector<uint8_t> bytes(2, 0xEE);
  screen.ReadDataFile("notes.dat", bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 250}));
  EXPECT_THROW(screen.ReadDataFile("missing.dat", bytes), CString);
}

TEST_F(SelectServicesTest, HitTestingFollowsThePictureOnTheWindow) {
  ServiceScreen screen(MakeScreenContext());
  screen.SetAreas(MakeAreaFile({{0x0102, 100, 100, 200, 150}, {0x0F03, 150, 120, 300, 300}}));
  // The picture drawn at twice its size, 10 and 20 pixels into the window.
  SetScreenMapping({0.5f, 0.5f, 10.0f, 20.0f});
  struct Case {
    platform::Point logical;
    int32_t id;
  };
  const Case cases[] = {
      {{100, 100}, 0x0102}, {{199, 149}, 0x0102},  // inside the first; the right and bottom edges are outside
      {{160, 130}, 0x0102},                        // both hold it: the first in the file wins
      {{200, 149}, 0x0F03}, {{99, 100}, -1},      {{299, 299}, 0x0F03}, {{300, 299}, -1},
  };
  for (const Case& c : cases) {
    Script({InputFrame::At(c.logical)});
    PumpWaitTurn();
    EXPECT_EQ(screen.GetCursorPoint().x, c.logical.x);
    EXPECT_EQ(screen.HitTestCursor(), c.id) << c.logical.x << "," << c.logical.y;
  }
}

TEST_F(SelectServicesTest, SpritesAndPicturesOfTheLayerArchive) {
  ServiceScreen screen(MakeScreenContext());
  std::unique_ptr<CSpriteLayer> made(screen.CreateSprite(40, 50, 64, 32, 120, 0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRect()->left, 40);
  EXPECT_EQ(made->GetRect()->bottom, 82);
  EXPECT_EQ(made->GetPriority(), 120u);
  EXPECT_EQ(screen.CreateSprite(0, 0, 8, 8, 1, 7), nullptr) << "no such layer type";

  // A new sprite takes the picture at (0, 0) with its size and the priority.
  platform::Rect rect;
  std::unique_ptr<CSpriteLayer> loaded(screen.LoadPictureSprite("panel.akb", nullptr, 0, 130, &rect, 0, 0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetPriority(), 130u);
  EXPECT_EQ(rect.right, 16);
  EXPECT_EQ(LayerPixel(loaded->GetLayer(), 3, 12), RegionColour(0, 1));
  // Into a given sprite: its layer takes the picture, the sprite is returned.
  EXPECT_EQ(screen.LoadPictureSprite("panel.akb", made.get(), 0, 0, nullptr, 0, 0), made.get());
  EXPECT_EQ(LayerPixel(made->GetLayer(), 3, 3), RegionColour(0, 0));
  EXPECT_EQ(made->GetPriority(), 120u);
  EXPECT_THROW(screen.LoadPictureSprite("missing.akb", nullptr, 0, 0, nullptr, 0, 0), CString);
  EXPECT_EQ(screen.LoadPictureSpriteAlt("panel.akb", nullptr, 0, 0, nullptr, 0, 0), nullptr)
      << "no second picture file was given";
}

TEST_F(SelectServicesTest, DecideAndCancelSoundsFollowTheSettings) {
  RecordingSound sound;
  ScreenContext context = MakeScreenContext();
  context.sound = &sound;
  ServiceScreen screen(context);
  screen.PlayDecideSound(2);
  screen.PlayCancelSound(0);
  GetUserConfig()->SetString("/Config/Sound/OK", "ok.ogg");
  screen.PlayDecideSound(1);
  EXPECT_EQ(sound.calls, (std::vector<SoundCall>{{"ses_001.wav", 2}, {"ses_002.wav", 0}, {"ok.ogg", 1}}));
}

TEST_F(SelectServicesTest, TheRenderLockIsHeldOnlyWhatTheScreenTook) {
  ASSERT_TRUE(IsDrawingReady());
  const auto otherThreadTakesTheLock = [] {
    auto taken = std::async(std::launch::async, [] {
      GetRenderLock().Enter();
      GetRenderLock().Leave();
    });
    return taken.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  };
  {
    ServiceScreen screen(MakeScreenContext());
    screen.LockRender();
    screen.LockRender();
    screen.UnlockRender();
    screen.UnlockRender();
    screen.UnlockRender();  // one more than taken: nothing to leave
    EXPECT_TRUE(otherThreadTakesTheLock());
    screen.LockRender();
    // The screen goes while holding it (a handler threw between lock and unlock).
  }
  EXPECT_TRUE(otherThreadTakesTheLock());
}

}  // namespace
