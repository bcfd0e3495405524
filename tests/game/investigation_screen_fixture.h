// The investigation screens on a real document with the player's frames: their sheet cut by
// region (a pixel tells which item and state lie there), their hit-area files written from the
// screens' own layout, and the tutorial, the confirmation box and the sounds as fakes that write
// to the journal.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/settings.h"
#include "frame/user_config.h"
#include "game/investigation_frame.h"
#include "graphics/sprite_layer.h"
#include "script/called_screens.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace investigation_test {

using Journal = std::vector<std::string>;

// Sheet items (the region colour's item, 0-15): the system buttons 0-7, then these.
enum SheetItem : int32_t { kSkipItem = 8, kBackItem = 9, kFirstActionItem = 10 };
constexpr int32_t kSheetStates = 4;
constexpr uint32_t kSheetWidth = 1600;
constexpr uint32_t kSheetHeight = 1090;

inline std::vector<uint8_t> Sheet() {
  std::vector<SheetCut> regions;
  for (int32_t i = 0; i < 8; ++i) regions.push_back({i, 0, 0, 52, 38, 80 + 52 * i, 0, 0, 38});
  regions.push_back({kSkipItem, 0, 0, 52, 38, 1093, 0, 0, 38});
  regions.push_back({kBackItem, 0, 0, 78, 57, 1143, 854, 0, 57});
  for (int32_t k = 0; k < 4; ++k) regions.push_back({kFirstActionItem + k, 0, 0, 380, 134, 380 * k, 152, 0, 134});
  return MakeRegionSheet(regions, kSheetStates, kSheetWidth, kSheetHeight);
}

inline std::vector<std::vector<int32_t>> SystemRowAreas() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t i = 0; i < 8; ++i) areas.push_back({0xF00 + i, 40 + 60 * i, 679, 92 + 60 * i, 717});
  return areas;
}

inline platform::Point OnSystemButton(int32_t i) { return {66 + 60 * i, 698}; }
constexpr platform::Point kAway = {20, 20};

// A tutorial that only says it was shown, and runs the test's look at the screen meanwhile.
class JournalTutorial final : public ITutorial {
 public:
  JournalTutorial(Journal* journal, std::function<void()>* whileShown) : journal_(journal), whileShown_(whileShown) {}
  int32_t CreateParts() override { return 1; }
  CScriptValue DoModal() override {
    journal_->push_back("tutorial");
    if (*whileShown_) (*whileShown_)();
    return CScriptValue(0);
  }

 private:
  Journal* journal_;
  std::function<void()>* whileShown_;
};

class InvestigationScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    RegisterScreen<ScreenId::kTutorial>(
        [this] { return std::make_unique<JournalTutorial>(&journal_, &whileTutorialShown_); });
    screen_fakes::RegisterJournalConfirm(&journal_, 0);
    screen_fakes::RegisterJournalSaveScreen(
        &journal_, [this]() -> const CScriptFlags* { return document_ ? &document_->GetFlags() : nullptr; });
  }
  void TearDown() override {
    onPump_ = nullptr;
    DeleteGameParts();
    ClearScreenRegistry();
    for (const char* key : {"/Config/System", "/Config/AutoRead", "/Config/OneMes"}) SetConfigInt(key, 0);
    ScreenFixture::TearDown();
  }

  // A new game whose data archive holds the members given (the hit areas, the maps), and whose
  // layer archive holds the frame's sheet (unless left out) and the screen's own pictures.
  void StartGame(std::vector<ArchiveMember> data, bool withSheet = true, std::vector<ArchiveMember> pictures = {}) {
    DeleteGameParts();
    document_.reset();
    dataMembers_ = std::move(data);
    std::vector<ArchiveMember> layers = std::move(pictures);
    if (withSheet) layers.push_back({investigation_frame::kSheetName, Sheet()});
    Start({{"start.mes", "end\n"}}, layers);
    CScriptFlags& flags = document_->GetFlags();
    flags.values.resize(100);
    flags.byteFlags.resize(3100);
    flags.raw.resize(8000);
    journal_.clear();
  }

  ScreenContext Context() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    return context;
  }

  // The frames of the opening fade, the pointer away from everything, then the frames given.
  static std::vector<InputFrame> AfterOpening(std::vector<InputFrame> frames) {
    std::vector<InputFrame> all(24, InputFrame::At(kAway));
    all.insert(all.end(), frames.begin(), frames.end());
    return all;
  }
  static std::vector<InputFrame> Click(platform::Point at, uint32_t button = CInput::kLeftButton) {
    return {InputFrame::At(at), InputFrame::At(at, {button}), InputFrame::At(at), InputFrame::At(at)};
  }

  void SetFlagByte(size_t n, uint8_t value) { document_->GetFlags().byteFlags[n] = value; }

  screen_fakes::JournalSound sound_{&journal_};
  std::function<void()> whileTutorialShown_;
};

}  // namespace investigation_test
