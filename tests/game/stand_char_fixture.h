// A document whose layer archive holds small standing-character pictures (2048 pixels wide, as the
// characters are, but only a few rows high), a part picture reaching past a character's edges, and
// a manager of the standing characters whose animation runs on the test's own task list.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/akb_writer.h"
#include "frame/app_task.h"
#include "game/game_command_fixture.h"
#include "game/stand_char_manager.h"
#include "graphics/fade_sprite.h"
#include "platform/event.h"
#include "support/flat_picture.h"

namespace stand_char_test {

constexpr uint32_t kHeight = 16;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

inline ArchiveMember Character(const std::string& name, uint32_t colour) {
  return FlatPicture(name, 2048, kHeight, colour);
}

// Starts the sprite's queued steps as the animation would.
inline void BeginSteps(CSprite* sprite) {
  sprite->SetStepIndex(0);
  sprite->NextStep(0);
}

class StandCharTest : public GameCommandTest {
 protected:
  void SetUp() override {
    GameCommandTest::SetUp();
    document_.reset();
    Start({{"start.mes", "end\n"}}, {Character("a01.akb", kRed), Character("a02.akb", kGreen),
                                     Character("b01.akb", kBlue), Character("c01.akb", kRed),
                                     Character("d01.akb", kRed), Character("e01.akb", kRed), Character("f01.akb", kRed),
                                     // A part whose pixels run past the character's right and bottom edges.
                                     FlatPicture("a01_part.akb", 2100, 24, kWhite, {2000, 8, 2100, 24})});
    manager_ = MakeManager();
  }
  void TearDown() override {
    StopTaskThread();
    manager_.reset();
    GameCommandTest::TearDown();
  }

  std::unique_ptr<CStandCharManager> MakeManager() {
    auto manager = std::make_unique<CStandCharManager>(MakeScreenContext());
    manager->SetTaskList(&tasks_);
    return manager;
  }

  // The animation's blocking plays need the task thread to tick.
  void StartTaskThread() {
    taskThread_ = std::thread([this] { RunTaskThread(&tasks_, stopTasks_); });
  }
  void StopTaskThread() {
    if (!taskThread_.joinable()) return;
    stopTasks_.Set();
    taskThread_.join();
  }

  void CoverScreen(bool covered) { document_->GetEffectSprite()->SetVisible(covered ? 1 : 0); }

  // A character shown and its fade-in done.
  CStandChar* ShowNow(const std::string& name, uint32_t position, uint32_t scale = 100) {
    manager_->Show(name, position, scale, 4, 255);
    CStandChar* character = manager_->FindCharacter(static_cast<int32_t>(position));
    if (character) character->sprite->FinishSteps();
    return character;
  }

  uint32_t Pixel(CStandChar* character, int32_t x, int32_t y) {
    return LayerPixel(character->sprite->GetLayer(), x, y);
  }

  CAppTask tasks_;
  CEvent stopTasks_{true};
  std::thread taskThread_;
  std::unique_ptr<CStandCharManager> manager_;
};

}  // namespace stand_char_test
