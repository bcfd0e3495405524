// The music, effect, second effect and voice libraries called as scripts call them, on real
// channels over archives in the game folder with the sound device in pull mode.
#include "media/func_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "frame/render_lock.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "media/background_voice.h"
#include "media/screen_sound.h"
#include "media/wave_manager.h"
#include "pull_mode.h"
#include "script/fake_script_document.h"
#include "script/history.h"
#include "soundmaker/sound_maker.h"
#include "ui/screen_context.h"

namespace {

// One recipe serves both forms, so the PCM libraries and the voice library differ in the file
// format and not in the sound.
std::vector<uint8_t> Sound(bool ogg) {
  soundmaker::Recipe recipe;
  recipe.seconds = 1.0;
  recipe.source = soundmaker::Source::Noise;
  recipe.amplitude = 0.3;
  return ogg ? soundmaker::MakeOgg(recipe) : soundmaker::MakeWav(recipe);
}

// Play (1) and reserve (5) take the name first and the channel second. The fades take their length
// first, and the channel is last there too.
ScriptValues Args(const std::string& name, int32_t ch) { return {CScriptValue(name), CScriptValue(ch)}; }

class FuncSoundTest : public pull_mode::PullModeTest {
 protected:
  // The archives are written before the libraries are registered. Messages from the setup are
  // dropped at the end, so the tests count just their own.
  void SetUp() override {
    PullModeTest::SetUp();
    LoadApp();
    const std::vector<uint8_t> wav = Sound(false), ogg = Sound(true);
    WriteArchive(GameFile("music.arc"), {{"bgm01.wav", wav}}, false);
    WriteArchive(GameFile("effect.arc"), {{"se01.wav", wav}}, false);
    WriteArchive(GameFile("voice.arc"), {{"rv_a001.ogg", ogg}, {"rv_b001.ogg", ogg}}, false);
    RegisterSoundLibraries();
    messages_.clear();
  }
  // The channels go first, while what the base fixture set up is still there.
  void TearDown() override {
    ReleaseSoundChannels();
    PullModeTest::TearDown();
  }

  // Runs a function that pushes one integer and returns it.
  int32_t Query(int32_t id, int32_t function, int32_t ch) {
    // The size is compared around the call to show that exactly one value was pushed. The Pop then
    // takes it off, so a query leaves the stack as it found it.
    const size_t before = doc_.engine.GetStackSize();
    EXPECT_TRUE(doc_.CallLibrary(id, function, {ch}));
    EXPECT_EQ(doc_.engine.GetStackSize(), before + 1);
    return doc_.engine.Pop().integer;
  }
  // Looks the list up anew on each call, since creation appends to it. An index past its end gives
  // null, which the tests check before use where it matters.
  IWaveManager* Channel(SoundLibrary library, size_t ch) {
    const std::vector<IWaveManager*> channels = GetSoundChannels(library);
    return ch < channels.size() ? channels[ch] : nullptr;
  }

  FakeScriptDocument doc_;
};

// What differs between the three PCM libraries, so that one test body can run on each. Voice is
// left out because its volume depends on the speaker and its switches can refuse a play.
struct LibraryCase {
  int32_t id;
  SoundLibrary library;
  std::string member;
  // A getter rather than a number: the expected volume is read from the settings at the time of
  // the check.
  int32_t (CSettings::*volume)() const;
  const char* enableKey;
};

// Libraries 16 and 17 play the same member, which the setup writes to effect.arc alone.
const LibraryCase kPcmLibraries[] = {
    {15, SoundLibrary::kMusic, "bgm01.wav", &CSettings::GetMusicVolume, "/Config/Music/Enable"},
    {16, SoundLibrary::kEffect, "se01.wav", &CSettings::GetEffectVolume, "/Config/Effect/Enable"},
    {17, SoundLibrary::kHEffect, "se01.wav", &CSettings::GetHEffectVolume, "/Config/HEffect/Enable"},
};

TEST_F(FuncSoundTest, CreationAppendsChannelsOfTheLibrarysKind) {
  const struct {
    int32_t id;
    SoundLibrary library;
    bool voice;
  } cases[] = {{15, SoundLibrary::kMusic, false},
               {16, SoundLibrary::kEffect, false},
               {17, SoundLibrary::kHEffect, false},
               {18, SoundLibrary::kVoice, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Counts of 0 and -3 are accepted and add nothing, and the second 2 appends to the first two
    // channels instead of replacing them, which makes four.
    for (const int32_t n : {2, 0, -3, 2}) ASSERT_TRUE(doc_.CallLibrary(c.id, 0, {n}));
    const std::vector<IWaveManager*> channels = GetSoundChannels(c.library);
    ASSERT_EQ(channels.size(), 4u);
    for (IWaveManager* channel : channels) {
      // The cast must succeed for the voice library and fail for the others, so a channel of the
      // wrong kind shows up either way.
      EXPECT_EQ(dynamic_cast<CWaveOggManager*>(channel) != nullptr, c.voice);
      EXPECT_NE(channel->GetPlayer(), nullptr);
    }
  }
  for (int32_t ch = 0; ch < 4; ++ch) EXPECT_EQ(GetVoiceChannel(ch), Channel(SoundLibrary::kVoice, ch));
  EXPECT_EQ(GetVoiceChannel(4), nullptr);
  EXPECT_TRUE(messages_.empty());

  ReleaseSoundChannels();
  EXPECT_TRUE(GetSoundChannels(SoundLibrary::kMusic).empty());
  EXPECT_EQ(GetVoiceChannel(0), nullptr);
}

TEST_F(FuncSoundTest, EachFunctionWorksItsChannel) {
  // Music's expected volume thus comes from a setting changed by the test.
  SetConfigInt("/Config/Music/Volume", 50);
  for (const LibraryCase& c : kPcmLibraries) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(doc_.CallLibrary(c.id, 0, {2}));
    // Work goes to channel 1 first while channel 0 stays idle, so a function that ignored its
    // channel argument would be noticed.
    IWaveManager* channel = Channel(c.library, 1);
    ASSERT_NE(channel, nullptr);

    ASSERT_TRUE(doc_.CallLibrary(c.id, 1, Args(c.member, 1)));  // play
    EXPECT_EQ(channel->IsPlaying(), 1);
    EXPECT_EQ(channel->GetPlayer()->GetVolume(), (UserSettings().*c.volume)());
    EXPECT_EQ(Query(c.id, 7, 1), 1);
    EXPECT_EQ(Query(c.id, 7, 0), 0);  // the other channel stays silent

    ASSERT_TRUE(doc_.CallLibrary(c.id, 3, {30, 1}));  // fade out over 30 on ch 1
    // State 2 is a fade out, 1 a fade in and 0 none. The sound keeps playing while it fades out.
    EXPECT_EQ(channel->GetFadeState(), 2u);
    EXPECT_EQ(channel->IsPlaying(), 1);

    ASSERT_TRUE(doc_.CallLibrary(c.id, 2, {1}));  // stop
    EXPECT_EQ(Query(c.id, 7, 1), 0);

    // Reserving gives the channel its name without starting it: function 8 reports the
    // reservation, function 7 still no sound.
    ASSERT_TRUE(doc_.CallLibrary(c.id, 5, Args(c.member, 1)));  // reserve
    EXPECT_EQ(Query(c.id, 8, 1), 1);
    EXPECT_EQ(channel->GetName(), c.member);
    EXPECT_EQ(channel->IsPlaying(), 0);
    // Fading in starts the reserved sound and uses the reservation up, so function 8 goes back to
    // 0.
    ASSERT_TRUE(doc_.CallLibrary(c.id, 4, {30, 1}));  // fade in
    EXPECT_EQ(channel->IsPlaying(), 1);
    EXPECT_EQ(Query(c.id, 8, 1), 0);
    EXPECT_EQ(channel->GetFadeState(), 1u);

    ASSERT_TRUE(doc_.CallLibrary(c.id, 5, Args(c.member, 0)));  // reserve, then replay
    // Replay uses the reservation up as a fade in does, but the sound is at the library's full
    // volume at once.
    ASSERT_TRUE(doc_.CallLibrary(c.id, 6, {0}));
    EXPECT_EQ(Query(c.id, 7, 0), 1);
    EXPECT_EQ(Query(c.id, 8, 0), 0);
    EXPECT_EQ(Channel(c.library, 0)->GetPlayer()->GetVolume(), (UserSettings().*c.volume)());
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FuncSoundTest, AFrameTheScriptAskedForIsShownBeforeASoundStarts) {
  // How a script starts a sound on channel 0: a play, or a reserved name faded in or replayed.
  const struct {
    const char* what;
    int32_t id;
    SoundLibrary library;
    std::vector<std::pair<int32_t, ScriptValues>> calls;  // (function, arguments)
  } cases[] = {
      {"music play", 15, SoundLibrary::kMusic, {{1, Args("bgm01.wav", 0)}}},
      {"effect fade-in",
       16,
       SoundLibrary::kEffect,
       {{5, Args("se01.wav", 0)}, {4, {CScriptValue(30), CScriptValue(0)}}}},
      {"effect replay", 16, SoundLibrary::kEffect, {{5, Args("se01.wav", 0)}, {6, {CScriptValue(0)}}}},
      {"voice play", 18, SoundLibrary::kVoice, {{1, Args("rv_a001.ogg", 0)}}},
  };
  // Marks this thread as the main one for the length of the cases; ForgetMainThread at the end
  // undoes it.
  SetMainThread();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(doc_.CallLibrary(c.id, 0, {1}));
    IWaveManager* channel = Channel(c.library, 0);
    ASSERT_NE(channel, nullptr);
    std::vector<int> playingAtFrames;
    // Notes at each drawn frame whether the sound is already playing. A single 0 therefore means
    // one frame, drawn before the start, even where a reserve call comes before the call that
    // starts the sound.
    SetRedrawHandler([&] { playingAtFrames.push_back(channel->IsPlaying()); });
    ASSERT_TRUE(CallRedrawHandler());  // the script changed the picture, and has not waited yet
    for (const auto& [function, arguments] : c.calls) ASSERT_TRUE(doc_.CallLibrary(c.id, function, arguments));
    EXPECT_EQ(channel->IsPlaying(), 1);
    EXPECT_EQ(playingAtFrames, std::vector<int>{0}) << "drawn once, before the sound started";
    // The handler holds references to this pass's locals, so it has to be removed before they go
    // out of scope.
    SetRedrawHandler(nullptr);
    // Two cases share the effect library and its channel 0, since creating more channels appends
    // behind it. Without the stop the second would begin with the sound still playing.
    ASSERT_TRUE(doc_.CallLibrary(c.id, 2, {0}));
  }
  ForgetMainThread();
}

TEST_F(FuncSoundTest, ASwitchedOffLibraryStopsInsteadOfFading) {
  for (const LibraryCase& c : kPcmLibraries) {
    SCOPED_TRACE(c.id);
    // Switching a library off does not refuse the play: the channel runs, but at kSilence.
    SetConfigInt(c.enableKey, 0);
    ASSERT_TRUE(doc_.CallLibrary(c.id, 0, {1}));
    IWaveManager* channel = Channel(c.library, 0);
    ASSERT_TRUE(doc_.CallLibrary(c.id, 1, Args(c.member, 0)));
    ASSERT_EQ(channel->IsPlaying(), 1);
    EXPECT_EQ(channel->GetPlayer()->GetVolume(), kSilence);
    // With nothing audible to fade, the fade out acts as a stop: the channel is silent at once and
    // its name is cleared.
    ASSERT_TRUE(doc_.CallLibrary(c.id, 3, {30, 0}));
    EXPECT_EQ(channel->IsPlaying(), 0);
    EXPECT_EQ(channel->GetName(), "");

    ASSERT_TRUE(doc_.CallLibrary(c.id, 5, Args(c.member, 0)));
    ASSERT_TRUE(doc_.CallLibrary(c.id, 4, {30, 0}));  // plays at once, no fade
    EXPECT_EQ(channel->IsPlaying(), 1);
    EXPECT_EQ(channel->GetFadeState(), 0u);
    EXPECT_EQ(channel->GetPlayer()->GetVolume(), kSilence);
  }
}

TEST_F(FuncSoundTest, FadeInWithoutAReservedNameOnlyFadesTheCurrentSound) {
  ASSERT_TRUE(doc_.CallLibrary(15, 0, {1}));
  IWaveManager* channel = Channel(SoundLibrary::kMusic, 0);
  ASSERT_TRUE(doc_.CallLibrary(15, 1, Args("bgm01.wav", 0)));
  // Lowers the playing sound by hand, which leaves the fade in something to raise.
  channel->SetVolume(-8000);
  ASSERT_TRUE(doc_.CallLibrary(15, 4, {30, 0}));
  EXPECT_EQ(channel->GetFadeState(), 1u);
  EXPECT_EQ(channel->IsPlaying(), 1);
}

TEST_F(FuncSoundTest, VoicesPlayOnlyWhatTheSwitchesAllowAtTheSpeakersVolume) {
  // Gives the second speaker a volume of its own. Otherwise both rows could expect the same number
  // and a mix-up of speakers would pass; the last check of the test confirms that they differ.
  UserSettings().SetCharVoiceVolume(1, 0.5f);
  const struct {
    std::string name;
    int32_t charAEnabled;
    bool plays;
    // The last row's 0 is a filler, as the volume is not compared when the voice is refused.
    int32_t volume;  // expected channel volume when it plays
  } cases[] = {
      {"rv_a001.ogg", 1, true, UserSettings().GetVoiceVolume(0)},
      {"rv_b001.ogg", 1, true, UserSettings().GetVoiceVolume(1)},
      {"rv_a001.ogg", 0, false, 0},
  };
  ASSERT_TRUE(doc_.CallLibrary(18, 0, {1}));
  IWaveManager* channel = Channel(SoundLibrary::kVoice, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.charAEnabled));
    UserSettings().SetCharVoiceEnabled(c.charAEnabled, 0);
    // Stops the previous row's voice and clears its name, so that in the refused row an empty name
    // cannot be confused with a leftover one.
    ASSERT_TRUE(doc_.CallLibrary(18, 2, {0}));
    EXPECT_EQ(CFuncVoice::GetLastVoice(0), "");
    ASSERT_TRUE(doc_.CallLibrary(18, 1, Args(c.name, 0)));
    EXPECT_EQ(Query(18, 7, 0), c.plays ? 1 : 0);
    EXPECT_EQ(CFuncVoice::GetLastVoice(0), c.plays ? c.name : "");
    EXPECT_EQ(GetCurrentVoiceName(), c.plays ? c.name : "");
    if (c.plays) {
      EXPECT_EQ(channel->GetPlayer()->GetVolume(), c.volume);
    }
  }
  EXPECT_NE(UserSettings().GetVoiceVolume(0), UserSettings().GetVoiceVolume(1));
}

TEST_F(FuncSoundTest, VoiceStopMutesFirstOnlyWhileTheMainVoicePlays) {
  ASSERT_TRUE(doc_.CallLibrary(18, 0, {2}));
  IWaveManager* second = Channel(SoundLibrary::kVoice, 1);
  // The silent pass has to come first: the main voice started in the second pass is not stopped
  // again.
  for (const bool mainPlays : {false, true}) {
    SCOPED_TRACE(mainPlays);
    if (mainPlays) {
      ASSERT_TRUE(doc_.CallLibrary(18, 1, Args("rv_a001.ogg", 0)));
    }
    ASSERT_TRUE(doc_.CallLibrary(18, 1, Args("rv_b001.ogg", 1)));
    ASSERT_TRUE(doc_.CallLibrary(18, 2, {1}));
    EXPECT_EQ(second->IsPlaying(), 0);
    // Stopping channel 1 leaves the speaker's volume in place when channel 0 is idle, and kSilence
    // when channel 0 is playing.
    EXPECT_EQ(second->GetPlayer()->GetVolume(), mainPlays ? kSilence : UserSettings().GetVoiceVolume(1));
    EXPECT_EQ(CFuncVoice::GetLastVoice(1), "");
  }
}

// A screen that stops the main voice as it closes (the notebook) goes through the library's stop,
// which silences the voice while it still plays before stopping it.
TEST_F(FuncSoundTest, TheScreensStopSilencesThePlayingMainVoiceFirst) {
  ASSERT_TRUE(doc_.CallLibrary(18, 0, {1}));
  RegisterScreenSound();
  IScreenVoice* voice = MakeScreenContext().voice;
  ASSERT_NE(voice, nullptr);
  voice->Play("rv_a001.ogg", 0);
  ASSERT_TRUE(voice->IsPlaying(0));
  IWaveManager* main = Channel(SoundLibrary::kVoice, 0);
  // Makes sure the voice was audible, so that kSilence after the stop is the stop's own doing.
  ASSERT_NE(main->GetPlayer()->GetVolume(), kSilence);
  voice->Stop(0);
  EXPECT_FALSE(voice->IsPlaying(0));
  EXPECT_EQ(main->GetPlayer()->GetVolume(), kSilence);
  // Takes the registered voice out again so that it does not outlast this test.
  SetScreenVoice(nullptr);
}

TEST_F(FuncSoundTest, VoiceReserveFeedsTheRedrawListOrMarksTheHistory) {
  ASSERT_TRUE(doc_.CallLibrary(18, 0, {1}));
  doc_.engine.Init();
  CHistoryBuffer* history = doc_.engine.GetHistory();
  ASSERT_NE(history, nullptr);
  history->Create(2);
  // The cases write to the current entry, so the history needs its buffer and one step before
  // GetCurrentEntry is used.
  ASSERT_TRUE(history->Step());
  // In these rows 0x80 or 0x200 alone does nothing. Both together mark the history entry, and with
  // 0x400 added the name goes to the redraw list instead and the mark stays 0.
  const struct {
    int32_t status;
    size_t redrawNames;
    uint32_t mark;
  } cases[] = {{0, 0, 0}, {0x80, 0, 0}, {0x200, 0, 0}, {0x400 | 0x80 | 0x200, 1, 0}, {0x80 | 0x200, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The list and the mark are reset for each row, since either would carry over into the next
    // one's check.
    ClearRedrawVoiceNames();
    history->GetCurrentEntry()->mark = 0;
    doc_.flags.systemValues[CScriptFlags::kStatus] = CScriptValue(c.status);
    ASSERT_TRUE(doc_.CallLibrary(18, 5, Args("rv_a001.ogg", 0)));
    EXPECT_EQ(GetRedrawVoiceNames().size(), c.redrawNames);
    EXPECT_EQ(history->GetCurrentEntry()->mark, c.mark);
    // The name is reserved whatever the status says; the status decides just the extra
    // bookkeeping.
    EXPECT_EQ(Query(18, 8, 0), 1);
  }
  ASSERT_TRUE(doc_.CallLibrary(18, 6, {0}));  // replay the reserved name
  EXPECT_EQ(Query(18, 7, 0), 1);
  EXPECT_EQ(CFuncVoice::GetLastVoice(0), "rv_a001.ogg");
}

// A library holds a bounded number of channels: a script asking for more gets those that fit and
// a script error naming the bound.
TEST_F(FuncSoundTest, ChannelsAreBounded) {
  const int32_t bound = IFuncMusic::kMaxChannels;
  ASSERT_TRUE(doc_.CallLibrary(16, 0, {bound - 2}));
  EXPECT_TRUE(messages_.empty());
  // Two places are left, so two of the five channels are made and the call still succeeds, with
  // one message.
  ASSERT_TRUE(doc_.CallLibrary(16, 0, {5}));
  EXPECT_EQ(GetSoundChannels(SoundLibrary::kEffect).size(), static_cast<size_t>(bound));
  // The largest count on a library without channels: it is filled to the bound, with one message
  // for the call and not one for each channel refused.
  ASSERT_TRUE(doc_.CallLibrary(18, 0, {INT32_MAX}));
  EXPECT_EQ(GetSoundChannels(SoundLibrary::kVoice).size(), static_cast<size_t>(bound));
  ASSERT_EQ(messages_.size(), 2u);
  // The text spells the bound out as 64, so it has to follow kMaxChannels if that changes.
  EXPECT_NE(messages_[0].find("サウンドチャンネルの数が上限 (64) を超えています"), std::string::npos) << messages_[0];
}

TEST_F(FuncSoundTest, AChannelBeyondTheListIsAScriptError) {
  ASSERT_TRUE(doc_.CallLibrary(16, 0, {1}));
  // Stop, replay and the two queries, each on channel 1 where 0 is the last one.
  for (const int32_t function : {2, 6, 7, 8}) {
    SCOPED_TRACE(function);
    messages_.clear();
    const size_t before = doc_.engine.GetStackSize();
    ASSERT_TRUE(doc_.CallLibrary(16, function, {1}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("範囲外"), std::string::npos);
    // The queries push a 0 even after the error, so a script that pops the result keeps its stack
    // balanced; the size check below holds after that Pop.
    if (function >= 7) {
      EXPECT_EQ(doc_.engine.Pop().integer, 0);
    }
    EXPECT_EQ(doc_.engine.GetStackSize(), before);
  }
  messages_.clear();
  ASSERT_TRUE(doc_.CallLibrary(15, 1, Args("bgm01.wav", 0)));  // music has no channels yet
  EXPECT_EQ(messages_.size(), 1u);
}

}  // namespace
