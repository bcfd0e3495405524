// Voices: the Ogg players on the pull-mode device against the engine's own decoder output, and
// the channels that play archive members by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/archive_writer.h"
#include "frame/exceptions.h"
#include "frame/user_config.h"
#include "late_worker.h"
#include "media/ogg_sound.h"
#include "media/wave_manager.h"
#include "platform/file_system.h"
#include "pull_mode.h"
#include "soundmaker/sound_maker.h"
#include "support/app_fixture.h"

namespace {

// Mono 16-bit sound: one sample is one frame of 2 bytes, so a second takes 44100 * 2 = 88200
// bytes.
const platform::WaveFormat kVoice{1, 1, 44100, 88200, 2, 16, 0};
using pull_mode::kChunk;

// Polling is the base COggSoundThread, which these tests step by hand; Notify is COggSoundNotify,
// whose own threads do the work.
enum class Variant { Polling, Notify };

std::string VariantName(const ::testing::TestParamInfo<Variant>& info) {
  return info.param == Variant::Polling ? "Polling" : "Notify";
}

bool Playing(CWaveSoundThread& player) { return (player.GetStatus() & platform::kBufferPlaying) != 0; }

// The left channel of mixed frames (and the right one when asked).
std::vector<int16_t> PullLeft(CWaveSoundThread& player, uint32_t frames, std::vector<int16_t>* right = nullptr) {
  // The device mixes stereo even for a mono voice, so frame i lies at out[2 * i] (left) and out[2
  // * i + 1] (right).
  const std::vector<int16_t> out = pull_mode::Pull(player, frames);
  std::vector<int16_t> left(frames);
  if (right) right->resize(frames);
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = out[2 * i];
    if (right) (*right)[i] = out[2 * i + 1];
  }
  return left;
}

// The whole sound as the engine's decoder makes it.
std::vector<int16_t> DecodeWhole(const std::string& path) {
  // The output buffer holds one second of sound (88200 bytes). The decoder overwrites it on each
  // GetData call, so the samples are copied out before the next one.
  std::vector<uint8_t> carry(0x100000), output(kVoice.avgBytesPerSec);
  COggDecodeUser decoder;
  decoder.Init(kVoice, carry.data(), static_cast<uint32_t>(carry.size()), output.data(),
               static_cast<uint32_t>(output.size()));
  const platform::FileHandle handle = platform::OpenFileForRead(path);
  uint64_t size = 0;
  platform::GetFileSize(handle, &size);
  std::vector<int16_t> samples;
  if (decoder.Open(handle, static_cast<uint32_t>(size), 0, nullptr)) {
    const uint32_t total = decoder.GetTotalBytes();
    // The limit of 1000 passes and the break on zero bytes end the loop even if the decoder stops
    // short of its announced total.
    for (int i = 0; i < 1000 && samples.size() * 2 < total; ++i) {
      int32_t status = 0;
      uint32_t bytes = 0;
      decoder.GetData(&status, &bytes);
      const auto* s = reinterpret_cast<const int16_t*>(output.data());
      samples.insert(samples.end(), s, s + bytes / 2);
      if (bytes == 0) break;
    }
    // Cuts off what the last block gave past the total. A decode that fell short is filled up with
    // zeros, so the length matches the total either way. A failed Open skips this and returns no
    // samples.
    samples.resize(total / 2);
  }
  platform::CloseFile(handle);
  return samples;
}

// Sets up the game and its sound device, then drops the messages that loading raised. The helpers
// write noise voices into the game folder and open them the way a channel would, through a file
// handle and a size.
class VoiceTest : public pull_mode::PullModeTest {
 protected:
  void SetUp() override {
    PullModeTest::SetUp();
    LoadApp();
    messages_.clear();
  }

  std::string WriteOgg(const std::string& name, double seconds, soundmaker::OggOptions options = {}) {
    soundmaker::Recipe recipe;
    recipe.seconds = seconds;
    // Noise hardly repeats itself, so a block that is lost, doubled or played out of place shows
    // up in a sample-by-sample comparison.
    recipe.source = soundmaker::Source::Noise;
    recipe.amplitude = 0.3;
    const std::vector<uint8_t> bytes = soundmaker::MakeOgg(recipe, options);
    const std::string path = GameFile(name);
    WriteHostFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }

  std::unique_ptr<COggSoundThread> Make(Variant variant) {
    std::unique_ptr<COggSoundThread> player(variant == Variant::Notify ? new COggSoundNotify : new COggSoundThread);
    EXPECT_EQ(player->Create(kVoice, 0), 1) << player->GetErrorCode();
    return player;
  }

  // The handle is closed as soon as OpenOgg returns, before any playback, so a voice that plays to
  // its end shows that the player does not lean on its caller's handle.
  int Open(COggSoundThread& player, const std::string& path) {
    const platform::FileHandle handle = platform::OpenFileForRead(path);
    uint64_t size = 0;
    platform::GetFileSize(handle, &size);
    const int result = player.OpenOgg(handle, 0, static_cast<uint32_t>(size));
    platform::CloseFile(handle);
    return result;
  }
};

class VoicePlaybackTest : public VoiceTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(VoicePlaybackTest, PlaysTheDecodedSamplesThenStops) {
  for (double seconds : {0.5, 2.0, 5.3}) {
    SCOPED_TRACE(seconds);
    const std::string path = WriteOgg("voice.ogg", seconds);
    const std::vector<int16_t> expected = DecodeWhole(path);
    ASSERT_FALSE(expected.empty());
    auto player = Make(GetParam());
    ASSERT_EQ(Open(*player, path), 1) << player->GetErrorCode();
    EXPECT_EQ(player->GetTotalBytes(), expected.size() * 2);
    ASSERT_EQ(player->Play(), 1);
    std::vector<int16_t> right;
    // The three extra chunks run past the last sample: they must be silent, and they give the
    // player time to notice the end and stop, which the last check needs.
    const std::vector<int16_t> left = PullLeft(*player, static_cast<uint32_t>(expected.size()) + 3 * kChunk, &right);
    std::vector<int16_t> want = expected;
    want.resize(left.size(), 0);
    EXPECT_EQ(left, want);  // mono plays on both sides
    EXPECT_EQ(right, want);
    EXPECT_FALSE(Playing(*player));
  }
}

TEST_P(VoicePlaybackTest, ALoopReturnsToItsStartWithoutAGap) {
  const uint32_t start = 30000, end = 70000;
  soundmaker::OggOptions options;
  options.loopStart = start;
  options.loopEnd = end;
  const std::string path = WriteOgg("loop.ogg", 2.0, options);
  const std::vector<int16_t> decoded = DecodeWhole(path);
  ASSERT_GE(decoded.size(), end);
  auto player = Make(GetParam());
  ASSERT_EQ(Open(*player, path), 1);
  ASSERT_EQ(player->Play(), 1);
  // The frames come to 70000 + 3 * 40000 + 1000 = 191000: the opening with the first pass, three
  // full repeats and the start of a fourth. The loop's end is exclusive, so sample 69999 is
  // followed by sample 30000.
  const uint32_t frames = end + 3 * (end - start) + 1000;
  const std::vector<int16_t> left = PullLeft(*player, frames);
  std::vector<int16_t> want(decoded.begin(), decoded.begin() + end);
  while (want.size() < frames) want.insert(want.end(), decoded.begin() + start, decoded.begin() + end);
  want.resize(frames);
  EXPECT_EQ(left, want);
  EXPECT_TRUE(Playing(*player));
}

TEST_P(VoicePlaybackTest, ALoopOutsideTheSoundPlaysThrough) {
  soundmaker::OggOptions options;
  options.loopStart = 1000;  // no end comment: an empty loop
  const std::string path = WriteOgg("badloop.ogg", 1.0, options);
  const std::vector<int16_t> decoded = DecodeWhole(path);
  auto player = Make(GetParam());
  ASSERT_EQ(Open(*player, path), 1);
  ASSERT_EQ(player->Play(), 1);
  // The loop comment must be ignored: the voice plays once, is followed by silence and stops,
  // where an accepted loop would keep the player going.
  const std::vector<int16_t> left = PullLeft(*player, static_cast<uint32_t>(decoded.size()) + 3 * kChunk);
  std::vector<int16_t> want = decoded;
  want.resize(left.size(), 0);
  EXPECT_EQ(left, want);
  EXPECT_FALSE(Playing(*player));
}

TEST_P(VoicePlaybackTest, FadesReachTheirTarget) {
  const std::string path = WriteOgg("fade.ogg", 5.0);
  auto player = Make(GetParam());
  ASSERT_EQ(Open(*player, path), 1);
  ASSERT_EQ(player->Play(), 1);
  // The first period is the polling worker's; left infinite, it keeps that worker still, so the
  // polling player moves only by the Update calls below.
  SetSoundWorkerPeriods(CEvent::kInfinite, 1);  // the fade thread steps every millisecond
  ASSERT_EQ(player->Fade(3, -3000, 0), 1);
  // A fade that never arrives leaves the loop after ten seconds and fails the state check below
  // instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (player->GetFadeState() != CWaveSoundThread::kFadeNone && std::chrono::steady_clock::now() < deadline) {
    if (!dynamic_cast<COggSoundNotify*>(player.get())) player->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The notification player's fade thread steps on its own once it is told to.
  EXPECT_EQ(player->GetFadeState(), CWaveSoundThread::kFadeNone);
  EXPECT_EQ(player->GetVolume(), -3000);
  // The player's remembered volume and the one applied to the device buffer are separate values;
  // the fade has to bring both to the target.
  int32_t volume = 0;
  player->GetBuffer()->GetVolume(&volume);
  EXPECT_EQ(volume, -3000);
}

INSTANTIATE_TEST_SUITE_P(Players, VoicePlaybackTest, ::testing::Values(Variant::Polling, Variant::Notify), VariantName);

TEST_F(VoiceTest, TheEndLeftByTheLastVoiceNeverStopsTheNext) {
  // A late end would stop the new voice and close its file before it plays. (A quarter left set
  // is harmless: this worker refills only while a voice plays.)
  const std::string firstPath = WriteOgg("first.ogg", 0.2);
  const std::string secondPath = WriteOgg("second.ogg", 0.5);
  const std::vector<int16_t> second = DecodeWhole(secondPath);
  ASSERT_FALSE(second.empty());
  LateWorker<COggSoundNotify> late;
  ASSERT_EQ(late.Create(kVoice, 0), 1) << late.GetErrorCode();
  ASSERT_EQ(Open(late, firstPath), 1);
  ASSERT_EQ(late.Play(), 1);
  // Plays the whole 0.2 s voice (8820 frames) and three chunks beyond it, so the first voice has
  // ended by itself before its end event is left set again.
  PullLeft(late, 44100 / 5 + 3 * kChunk);
  ASSERT_FALSE(Playing(late));

  late.LeaveSet(SoundNotifyLink::kEndEvent);
  // The result is kept and checked only after LetGo: an assertion placed here would leave the test
  // on failure with the worker still held back.
  const int opened = Open(late, secondPath);
  late.LetGo();
  ASSERT_EQ(opened, 1) << late.GetErrorCode();
  ASSERT_EQ(late.Play(), 1) << late.GetErrorCode();
  const std::vector<int16_t> out = PullLeft(late, static_cast<uint32_t>(second.size()) + 3 * kChunk);
  std::vector<int16_t> want = second;
  want.resize(out.size(), 0);
  EXPECT_EQ(out, want) << "the new voice did not play as it is";
  EXPECT_FALSE(Playing(late));
}

TEST_F(VoiceTest, TheNotifyKeyWithoutItsSlashIsNeverFoundSoNotificationPlayersAreMade) {
  // Neither 0 nor another number changes the class that the two factories return.
  for (const int32_t value : {1, 0, 2}) {
    SetConfigInt("DirectSound/Notify", value);
    std::unique_ptr<CWaveSoundThread> wave(CreateWavePlayer());
    std::unique_ptr<COggSoundThread> ogg(CreateOggPlayer());
    EXPECT_NE(dynamic_cast<CWaveSoundNotify*>(wave.get()), nullptr) << value;
    EXPECT_NE(dynamic_cast<COggSoundNotify*>(ogg.get()), nullptr) << value;
  }
}

TEST_F(VoiceTest, ChannelsPlayArchiveMembersByName) {
  const std::string voice = WriteOgg("rv_a001.ogg", 0.5);
  const std::string bytes = ReadHostFile(voice);
  WriteArchive(GameFile("voice.arc"), {{"rv_a001.ogg", std::vector<uint8_t>(bytes.begin(), bytes.end())}}, false);
  std::unique_ptr<IWaveManager> channel = CreateWaveChannel(true, "voice.arc", 1);

  EXPECT_EQ(channel->Exists("rv_a001.ogg"), 1);
  // PlayNamed answers 0 while no name is reserved. Reserve only stores the name; the next
  // PlayNamed plays it and clears it, so one reservation gives one playback.
  EXPECT_EQ(channel->PlayNamed(), 0);  // nothing reserved
  channel->Reserve("rv_a001.ogg");
  EXPECT_EQ(channel->IsNameSet(), 1);
  EXPECT_EQ(channel->PlayNamed(), 1);
  EXPECT_EQ(channel->IsNameSet(), 0);
  EXPECT_EQ(channel->IsPlaying(), 1);
  EXPECT_EQ(channel->Start(), 0);  // an Ogg channel has nothing prepared

  channel->Reserve("rv_a001.ogg");
  channel->Fade(10, -10000, true);
  EXPECT_EQ(channel->IsNameSet(), 0);  // a fade forgets the reserved name
  channel->Stop(true);
  EXPECT_EQ(channel->IsPlaying(), 0);

  // A name the archive does not hold raises a CString, unlike the empty PlayNamed and Start above,
  // which answer 0; callers have to catch it.
  EXPECT_THROW(channel->Play("rv_none.ogg"), CString);
}

}  // namespace
