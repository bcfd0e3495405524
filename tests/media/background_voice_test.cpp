// Background voice players against channels that record what is asked of them; the test says
// when a channel falls silent and runs the task list by hand.
#include "media/background_voice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/exceptions.h"
#include "frame/settings.h"
#include "media/wave_manager.h"
#include "recording_voice_channel.h"
#include "support/app_fixture.h"

namespace {

// Gives the players three recording channels: main_ for the main voice, first_ for player 0 and
// second_ for player 1. A test sets a channel's playing flag to false to end its file, then calls
// Tick so that the player notices.
class BackgroundVoiceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    SetVoiceChannels({&main_, &first_, &second_});
    CreateBGVPlayers(&tasks_);
  }
  void TearDown() override {
    // The players go first, while the channels and the task list they use still exist. The current
    // voice name is shared state and is emptied so that the next test does not wait for its
    // speaker.
    DeleteBGVPlayers();
    SetVoiceChannels({});
    SetCurrentVoiceName("");
    AppFixture::TearDown();
  }
  // Runs the task list until every task has run once more.
  void Tick() {
    for (int i = 0; i < 2; ++i) {
      // A last run time of 0 makes both players due at once, without real waiting.
      for (IBGVPlay* player : {GetBGVPlayer(0), GetBGVPlayer(1)}) player->SetLastRunTime(0);
      tasks_.RunDue();
    }
  }
  std::vector<std::string> Plays(const RecordingVoiceChannel& channel) {
    std::vector<std::string> plays;
    for (const std::string& call : channel.calls) {
      if (call.rfind("play ", 0) == 0) plays.push_back(call.substr(5));
    }
    return plays;
  }

  CAppTask tasks_;
  RecordingVoiceChannel main_, first_, second_;
};

TEST_F(BackgroundVoiceTest, PlaysItsListInOrderFadingEachFileIn) {
  StartBGV("rv_a001.ogg", 0);
  AddBGVFile("rv_b002.ogg", 0);
  AddBGVFile("rv_c003.ogg", 0);
  Tick();
  // The volume is lowered before play, so the file starts quiet and then fades up to its speaker's
  // own volume setting.
  const std::vector<std::string> firstCalls = {
      "volume -5000", "play rv_a001.ogg",
      "fade 70 " + std::to_string(UserSettings().GetVoiceVolume(GetVoiceCharIndex("rv_a001.ogg")))};
  EXPECT_EQ(first_.calls, firstCalls);
  Tick();  // still playing: nothing more
  EXPECT_EQ(Plays(first_).size(), 1u);
  // Two files are left for three rounds; the third shows that the list does not start over.
  for (int i = 0; i < 3; ++i) {
    first_.playing = false;
    Tick();
  }
  EXPECT_EQ(Plays(first_), (std::vector<std::string>{"rv_a001.ogg", "rv_b002.ogg", "rv_c003.ogg"}));
  EXPECT_TRUE(second_.calls.empty());
}

TEST_F(BackgroundVoiceTest, SkipsSpeakersWhoseVoiceIsOff) {
  UserSettings().SetCharVoiceEnabled(0, GetVoiceCharIndex("rv_b002.ogg"));
  StartBGV("rv_a001.ogg", 1);
  AddBGVFile("rv_b002.ogg", 1);
  AddBGVFile("rv_c003.ogg", 1);
  for (int i = 0; i < 4; ++i) {
    second_.playing = false;
    Tick();
  }
  EXPECT_EQ(Plays(second_), (std::vector<std::string>{"rv_a001.ogg", "rv_c003.ogg"}));
}

TEST_F(BackgroundVoiceTest, WaitsForTheSameSpeakerOnTheMainVoice) {
  // A different file of the same speaker. While it plays, the player does not touch its channel at
  // all, not even to set the volume.
  SetCurrentVoiceName("rv_a100.ogg");
  main_.playing = true;
  StartBGV("rv_a001.ogg", 0);
  Tick();
  EXPECT_TRUE(first_.calls.empty());
  main_.playing = false;
  Tick();
  EXPECT_EQ(Plays(first_), std::vector<std::string>{"rv_a001.ogg"});
}

TEST_F(BackgroundVoiceTest, ASingleFilePlaysOnceAndAMissingFileIsSkipped) {
  StartBGV("rv_missing.ogg", 0);
  AddBGVFile("rv_b002.ogg", 0);
  Tick();  // the missing file does not stop the task thread
  first_.playing = false;
  Tick();
  EXPECT_EQ(Plays(first_), std::vector<std::string>{"rv_b002.ogg"});

  StopBGV(0);
  StartBGV("rv_c003.ogg", 0);
  // More rounds than files, so a repeat would show up in the list of plays.
  for (int i = 0; i < 3; ++i) {
    first_.playing = false;
    Tick();
  }
  EXPECT_EQ(Plays(first_), (std::vector<std::string>{"rv_b002.ogg", "rv_c003.ogg"}));
}

TEST_F(BackgroundVoiceTest, StopAndFadeOutEndThePlayer) {
  StartBGV("rv_a001.ogg", 0);
  AddBGVFile("rv_b002.ogg", 0);
  Tick();
  FadeOutBGV(0);
  // The channel is told to stop itself at the end of the fade. The player does not wait for that:
  // its list is emptied and its task removed at once, so the second file never starts.
  EXPECT_EQ(first_.calls.back(), "fade 60 -5000 stop");
  EXPECT_TRUE(GetBGVPlayer(0)->GetFiles().empty());
  EXPECT_EQ(tasks_.GetCount(), 0u);
  first_.playing = false;
  Tick();
  EXPECT_EQ(Plays(first_).size(), 1u);

  StartBGV("rv_c003.ogg", 0);
  // Stopped before any Tick, so the file was never played, yet the channel still gets its stop.
  StopBGV(0);
  EXPECT_EQ(first_.calls.back(), "stop clear");
  EXPECT_EQ(tasks_.GetCount(), 0u);
}

TEST_F(BackgroundVoiceTest, DetachLetsTheVoicePlayOnAndQueuesNothingMore) {
  StartBGV("rv_a001.ogg", 0);
  AddBGVFile("rv_b002.ogg", 0);
  Tick();
  ASSERT_EQ(GetBGVPlayer(0)->GetIndex(), 0);
  const size_t callsBefore = first_.calls.size();
  DetachBGV(0);
  EXPECT_EQ(first_.calls.size(), callsBefore);  // the channel is not stopped
  EXPECT_EQ(tasks_.GetCount(), 0u);
  EXPECT_EQ(GetBGVPlayer(0)->GetIndex(), -1);
  EXPECT_EQ(GetBGVPlayer(0)->IsStarted(), 0u);
  // The names stay in the list after a detach, unlike after a fade-out. Nothing plays them,
  // because the task that would start the next file is gone.
  EXPECT_EQ(GetBGVPlayer(0)->GetFiles(), (std::vector<std::string>{"rv_a001.ogg", "rv_b002.ogg"}));
  first_.playing = false;
  Tick();
  EXPECT_EQ(Plays(first_), std::vector<std::string>{"rv_a001.ogg"});
}

}  // namespace
