// The PCM players on the pull-mode device: the test mixes the output itself, and after each
// piece lets the player's worker catch up (the polling step by hand, the notification worker's
// own thread until it has handled every notification), so every cursor move is exact.
#include "media/wave_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame/exceptions.h"
#include "late_worker.h"
#include "platform/file_system.h"
#include "platform/window_host.h"
#include "pull_mode.h"
#include "support/app_fixture.h"

namespace {

using Player = std::unique_ptr<CWaveSoundThread>;

using pull_mode::kStereo16;
// One byte is one frame here, so byte counts and frame counts are the same number in the tests
// that use this format.
const platform::WaveFormat kMono8{1, 1, 44100, 44100, 1, 8, 0};
constexpr uint32_t kFramesPerSecond = 44100;
constexpr uint32_t kStaging = 0x10000;  // small: the reader refills it many times a quarter
using pull_mode::kChunk;

// ---- a small RIFF/WAVE writer ----

struct Loop {
  uint32_t start;
  // Exclusive: the last frame played is end - 1, and start follows it. A loop over a whole sound
  // of n frames is therefore {0, n}.
  uint32_t end;
};

// Writes the low byte first, as RIFF wants it, whatever the byte order of the host.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
// The size field counts the body without its pad byte. The body "abc" gets size 3 and then one
// zero, so that the next chunk starts at an even offset, as RIFF requires.
void PutChunk(std::string& out, const char* id, const std::string& body) {
  out.append(id, 4);
  Put32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() & 1) out.push_back('\0');
}

// A WAVE file of the given data bytes: "fmt ", an odd-sized "LIST" chunk (its pad byte must be
// skipped), an optional "smpl" loop and "data".
std::string MakeWav(const std::string& data, const platform::WaveFormat& format, std::optional<Loop> loop = {}) {
  std::string fmt;
  // Format tag 1 is plain PCM. The body comes to 16 bytes, the short form of the chunk with no
  // extension size.
  Put16(fmt, 1);
  Put16(fmt, format.channels);
  Put32(fmt, format.samplesPerSec);
  Put32(fmt, format.avgBytesPerSec);
  Put16(fmt, format.blockAlign);
  Put16(fmt, format.bitsPerSample);
  std::string form = "WAVE";
  PutChunk(form, "fmt ", fmt);
  PutChunk(form, "LIST", "abc");
  if (loop) {
    std::string smpl;
    // The fixed part of a "smpl" chunk is nine 32-bit fields, of which the eighth is the loop
    // count. The record after it has six, with start and end as its third and fourth, which gives
    // 36 + 24 = 60 bytes.
    for (int i = 0; i < 7; ++i) Put32(smpl, 0);
    Put32(smpl, 1);  // one loop
    Put32(smpl, 0);
    for (uint32_t v : {0u, 0u, loop->start, loop->end, 0u, 0u}) Put32(smpl, v);
    PutChunk(form, "smpl", smpl);
  }
  PutChunk(form, "data", data);
  std::string file = "RIFF";
  // The RIFF size covers "WAVE" and the chunks but not the eight bytes of the id and the size
  // itself, so it is the file's length minus 8.
  Put32(file, static_cast<uint32_t>(form.size()));
  return file + form;
}

// Stereo frames whose every sample differs from silence and from its neighbours.
std::vector<int16_t> Ramp(uint32_t frames) {
  // The left side counts 1 to 30000 and starts over, and the right side is its negative: frame 0
  // is (1, -1), frame 29999 is (30000, -30000), frame 30000 is (1, -1) again. The wrap keeps the
  // values inside 16 bits, and no sample is 0, so a gap cannot pass for sound.
  std::vector<int16_t> samples(2 * size_t{frames});
  for (uint32_t i = 0; i < frames; ++i) {
    samples[2 * i] = static_cast<int16_t>(i % 30000 + 1);
    samples[2 * i + 1] = static_cast<int16_t>(-static_cast<int32_t>(i % 30000 + 1));
  }
  return samples;
}

std::string AsBytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

// The first index where two sample runs differ (npos when equal).
size_t FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  // Runs of unequal length count as different at the shorter one's length, without a look at the
  // samples before it.
  if (a.size() != b.size()) return std::min(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return i;
  }
  return std::string::npos;
}

bool Playing(CWaveSoundThread& player) { return (player.GetStatus() & platform::kBufferPlaying) != 0; }

int32_t BufferVolume(CWaveSoundThread& player) {
  // Starts at 1, which is no valid volume since the highest is 0, so a GetVolume that writes
  // nothing cannot be mistaken for full volume.
  int32_t volume = 1;
  player.GetBuffer()->GetVolume(&volume);
  return volume;
}

// Polling is the base player, moved on by Update; Notify has its own threads, which react to the
// buffer's notifications.
enum class Variant { Polling, Notify };

std::string VariantName(const ::testing::TestParamInfo<Variant>& info) {
  return info.param == Variant::Polling ? "Polling" : "Notify";
}

class WaveSoundTest : public pull_mode::PullModeTest {
 protected:
  Player Make(Variant variant, const platform::WaveFormat& format = kStereo16, uint32_t work = kStaging) {
    // The cast gives both branches of the conditional the same pointer type; two different classes
    // would not compile here.
    Player player(variant == Variant::Notify ? static_cast<CWaveSoundThread*>(new CWaveSoundNotify)
                                             : new CWaveSoundThread);
    EXPECT_EQ(player->Create(format, work), 1) << player->GetErrorCode();
    return player;
  }

  // Writes the file into the game folder and opens the player on it through a handle that is
  // closed at once: the player reads its own duplicate.
  int OpenFile(CWaveSoundThread& player, const std::string& bytes) {
    // Each file gets a fresh name because an earlier player may still hold its own file open, and
    // overwriting that one would change what it streams.
    const std::string path = GameFile("sound" + std::to_string(files_++) + ".wav");
    WriteHostFile(path, bytes);
    const platform::FileHandle handle = platform::OpenFileForRead(path);
    EXPECT_NE(handle, 0);
    // The result is handed back unchecked, since the tests of bad headers expect a 0 here.
    const int result = player.OpenWave(handle);
    platform::CloseFile(handle);
    return result;
  }

  static void CatchUp(CWaveSoundThread& player) { pull_mode::CatchUp(player); }
  static std::vector<int16_t> Pull(CWaveSoundThread& player, uint32_t frames) {
    return pull_mode::Pull(player, frames);
  }

  int files_ = 0;
};

class WavePlaybackTest : public WaveSoundTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(WavePlaybackTest, PlaysExactlyItsSamplesThenStops) {
  // Shorter than the prefill, a whole number of seconds, exactly the ring, and one that wraps.
  for (uint32_t frames : {22050u, 3 * kFramesPerSecond, 4 * kFramesPerSecond, 233730u}) {
    SCOPED_TRACE(frames);
    Player player = Make(GetParam());
    const std::vector<int16_t> data = Ramp(frames);
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(data), kStereo16)), 1) << player->GetErrorCode();
    ASSERT_EQ(player->Play(), 1);
    ASSERT_TRUE(Playing(*player));
    // Taken before the pull, so that a difference afterwards comes from the time in which the
    // sound played and ended.
    const uint32_t arrivals = platform::CountArrivals();

    // Three chunks more than the sound: the tail must be silence, and the worker gets the time to
    // see the end and stop the buffer.
    const std::vector<int16_t> out = Pull(*player, frames + 3 * kChunk);
    std::vector<int16_t> expected = data;
    expected.resize(out.size(), 0);
    EXPECT_EQ(FirstDifference(out, expected), std::string::npos);
    EXPECT_FALSE(Playing(*player));
    // A wait of the main thread for the sound's end (a screen's) is woken by it.
    EXPECT_NE(platform::CountArrivals(), arrivals) << "the end woke no one";
    EXPECT_EQ(player->GetErrorCode(), kSoundErrorNone);
  }
}

TEST_P(WavePlaybackTest, ReopenedPlayerPlaysOnlyTheNewSound) {
  // A channel keeps its player: a sound stopped half-way leaves its bytes in the ring, and the
  // next one must replace them all before they play.
  Player player = Make(GetParam());
  std::vector<int16_t> first = Ramp(4 * kFramesPerSecond);
  // Turning the signs round makes old and new bytes distinct: the first sound is negative on the
  // left where the second is positive, so one stale sample in the ring is enough to fail the
  // comparison.
  for (int16_t& sample : first) sample = static_cast<int16_t>(-sample);
  ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(first), kStereo16)), 1);
  ASSERT_EQ(player->Play(), 1);
  // Stops at 3.5 s of a 4 s sound, while the ring still holds parts of it that were never played.
  Pull(*player, 3 * kFramesPerSecond + 22050);
  ASSERT_EQ(player->Stop(), 1);

  const uint32_t frames = 3 * kFramesPerSecond + 30000;
  const std::vector<int16_t> second = Ramp(frames);
  ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(second), kStereo16)), 1);
  ASSERT_EQ(player->Play(), 1);
  const std::vector<int16_t> out = Pull(*player, frames + 3 * kChunk);
  std::vector<int16_t> expected = second;
  expected.resize(out.size(), 0);
  EXPECT_EQ(FirstDifference(out, expected), std::string::npos);
  EXPECT_FALSE(Playing(*player));
}

TEST_P(WavePlaybackTest, SmplLoopRepeatsWithoutGapOrMissingSample) {
  constexpr uint32_t kFrames = 52920;  // 1.2 s
  // The whole sound, a middle part after an opening that plays once, and a loop of just 199
  // frames, which has to be repeated many times to fill one stretch of the ring.
  const struct { uint32_t start, end; } loops[] = {{0, kFrames}, {10000, 40000}, {1, 200}};
  for (const auto& loop : loops) {
    SCOPED_TRACE(testing::Message() << loop.start << ".." << loop.end);
    Player player = Make(GetParam());
    const std::vector<int16_t> data = Ramp(kFrames);
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(data), kStereo16, Loop{loop.start, loop.end})), 1);
    ASSERT_EQ(player->Play(), 1);

    const uint32_t frames = 5 * kFramesPerSecond + 1234;  // more than one trip round the ring
    const std::vector<int16_t> out = Pull(*player, frames);
    std::vector<int16_t> expected;
    // Follows the expected play position: with {10000, 40000}, frame 39999 is followed by 10000,
    // and frames 0 to 9999 come once.
    for (uint32_t f = 0; expected.size() < out.size(); f = f + 1 == loop.end ? loop.start : f + 1) {
      expected.push_back(data[2 * f]);
      expected.push_back(data[2 * f + 1]);
    }
    EXPECT_EQ(FirstDifference(out, expected), std::string::npos);
    EXPECT_TRUE(Playing(*player));
    player->Stop();
  }
}

TEST_P(WavePlaybackTest, LoopOutsideTheDataPlaysThroughOnce) {
  constexpr uint32_t kFrames = 30000;
  // An empty loop, a reversed one, one that ends a frame past the data, and two whose byte offsets
  // overflow 32 bits. At 4 bytes a frame, 0x40000000 and 0x40000010 wrap to bytes 0 and 64, which
  // would look like a valid loop if the range were checked after the multiplication.
  const Loop loops[] = {{500, 500}, {900, 100}, {0, kFrames + 1}, {0xFFFFFFFE, 0xFFFFFFFF}, {0x40000000, 0x40000010}};
  for (const Loop& loop : loops) {
    SCOPED_TRACE(testing::Message() << loop.start << ".." << loop.end);
    Player player = Make(GetParam());
    const std::vector<int16_t> data = Ramp(kFrames);
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(data), kStereo16, loop)), 1);
    ASSERT_EQ(player->Play(), 1);
    const std::vector<int16_t> out = Pull(*player, kFrames + 3 * kChunk);
    std::vector<int16_t> expected = data;
    expected.resize(out.size(), 0);
    EXPECT_EQ(FirstDifference(out, expected), std::string::npos);
    EXPECT_FALSE(Playing(*player));
  }
}

TEST_P(WavePlaybackTest, FadeReachesItsTarget) {
  // The polling player steps once per polling step; the notification player on its fade thread.
  if (GetParam() == Variant::Notify) SetSoundWorkerPeriods(CEvent::kInfinite, 1);
  // The step is the distance divided by the steps, rounded towards zero, and the last step lands
  // on the target. From 0 to -1000 in 9 steps moves by 111, reaches -999 after nine and needs a
  // tenth.
  const struct {
    int32_t from;
    uint32_t steps;
    int32_t target;
    uint8_t stopAtEnd;
    bool playingAfter;
  } fades[] = {
      {0, 20, -2000, 0, true}, {-2000, 7, 0, 0, true},  {0, 1000, -10, 0, true},  // a step of 0 moves by 1
      {-10, 1000, 0, 0, true}, {0, 9, -1000, 1, false},
  };
  for (const auto& fade : fades) {
    SCOPED_TRACE(testing::Message() << fade.from << " -> " << fade.target << " in " << fade.steps);
    Player player = Make(GetParam());
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(Ramp(kFramesPerSecond)), kStereo16)), 1);
    ASSERT_EQ(player->Play(), 1);
    ASSERT_EQ(player->SetVolume(fade.from), 1);
    ASSERT_EQ(player->Fade(fade.steps, fade.target, fade.stopAtEnd), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int step = 0; player->GetFadeState() != CWaveSoundThread::kFadeNone; ++step) {
      if (GetParam() == Variant::Polling) {
        // The longest fade in the table takes 20 updates, so this limit is met only by a fade that
        // never ends.
        ASSERT_LT(step, 2000);
        player->Update();
      } else {
        // The fade thread runs on real time, so this branch is bounded by a clock instead of a
        // count of steps.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    EXPECT_EQ(BufferVolume(*player), fade.target);
    EXPECT_EQ(player->GetVolume(), fade.target);
    EXPECT_EQ(Playing(*player), fade.playingAfter);
    player->Stop();
  }
}

INSTANTIATE_TEST_SUITE_P(Players, WavePlaybackTest, ::testing::Values(Variant::Polling, Variant::Notify), VariantName);

using LateWorkerNotify = LateWorker<CWaveSoundNotify>;

// Runs once with a refill notification left set and once with the end event. The old sound ends
// first, then the event is set, and the worker stays held back while the next sound opens, which
// is the moment a leftover could be taken for the new sound's.
TEST_F(WaveSoundTest, ANotificationLeftByTheLastSoundNeverReachesTheNext) {
  // A late refill would fill the stage from the old sound's end (silence); a late end would stop
  // the new sound and close its file before it plays.
  for (int left : {1, static_cast<int>(SoundNotifyLink::kEndEvent)}) {
    SCOPED_TRACE(left);
    // The unique_ptr owns the player but sees only the base class; the raw pointer is kept to
    // reach LeaveSet and LetGo.
    auto* late = new LateWorkerNotify;
    Player player(late);
    ASSERT_EQ(player->Create(kStereo16, kStaging), 1);
    // Both sounds fit the staging memory: the first is read to its end at once.
    const std::vector<int16_t> first = Ramp(10000);
    // At 4 bytes a frame this sound takes 40000 bytes and the second 48000, both below the 65536
    // bytes of staging memory.
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(first), kStereo16)), 1);
    ASSERT_EQ(player->Play(), 1);
    Pull(*player, 10000 + 3 * kChunk);
    ASSERT_FALSE(Playing(*player));

    constexpr uint32_t kFrames = 12000;
    std::vector<int16_t> second = Ramp(kFrames);
    for (int16_t& sample : second) sample = static_cast<int16_t>(-sample);
    late->LeaveSet(left);
    // Checked only after LetGo, because a failing assertion at this point would return with the
    // worker still held.
    const int opened = OpenFile(*player, MakeWav(AsBytes(second), kStereo16));
    late->LetGo();
    ASSERT_EQ(opened, 1) << player->GetErrorCode();
    ASSERT_EQ(player->Play(), 1) << player->GetErrorCode();
    const std::vector<int16_t> out = Pull(*player, kFrames + 3 * kChunk);
    std::vector<int16_t> expected = second;
    expected.resize(out.size(), 0);
    EXPECT_EQ(FirstDifference(out, expected), std::string::npos) << "the new sound did not play as it is";
    EXPECT_FALSE(Playing(*player));
  }
}

TEST_F(WaveSoundTest, PollingWorkerStopsTheSoundOnItsOwn) {
  // Wakes the polling worker every millisecond and leaves the fade thread asleep, so here the
  // player runs without Update calls from the test.
  SetSoundWorkerPeriods(1, CEvent::kInfinite);
  Player player = Make(Variant::Polling);
  ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(Ramp(4410)), kStereo16)), 1);
  ASSERT_EQ(player->Play(), 1);
  std::vector<int16_t> out(2 * 8820);
  // Mixes straight from the device, without the catch-up that Pull performs, and takes twice the
  // sound's 4410 frames. What is left to do, noticing the end and stopping the buffer, falls to
  // the worker thread.
  GetSoundDevice()->Mix(out.data(), 8820);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Playing(*player)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never stopped the sound";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(player->GetErrorCode(), kSoundErrorNone);
}

TEST_F(WaveSoundTest, FadeStepsOncePerPollingStep) {
  // Each row lists the volume after every single update. For 0 to -1000 in 3 steps the step is
  // -333, so three updates reach -999 and a fourth closes the gap. An empty list means that Fade
  // settles the matter within the call and no update is needed.
  const struct {
    int32_t from;
    uint32_t steps;
    int32_t target;
    uint8_t stopAtEnd;
    std::vector<int32_t> volumes;  // the buffer's volume after each step
    bool playingAfter;
  } fades[] = {
      {0, 4, -1000, 0, {-250, -500, -750, -1000}, true},
      {-2000, 4, 0, 0, {-1500, -1000, -500, 0}, true},
      {0, 100, -5, 0, {-1, -2, -3, -4, -5}, true},  // step 5/100 = 0 becomes 1
      {-3, 10, 0, 0, {-2, -1, 0}, true},
      {0, 3, -1000, 1, {-333, -666, -999, -1000}, false},  // stops on arrival
      {0, 0, -600, 0, {-600}, true},                       // no steps counts as one
      {-1000, 5, 0, 1, {}, false},                         // louder with the stop flag: stops at once
      {-700, 5, -700, 1, {}, false},
      {-700, 5, -700, 0, {}, true},
  };
  for (const auto& fade : fades) {
    SCOPED_TRACE(testing::Message() << fade.from << " -> " << fade.target << " in " << fade.steps);
    Player player = Make(Variant::Polling);
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(Ramp(kFramesPerSecond)), kStereo16)), 1);
    ASSERT_EQ(player->Play(), 1);
    ASSERT_EQ(player->SetVolume(fade.from), 1);
    ASSERT_EQ(player->Fade(fade.steps, fade.target, fade.stopAtEnd), 1);
    for (int32_t volume : fade.volumes) {
      // Looked at before the update, so a fade that finishes one step early fails here, and one
      // that finishes late fails after the loop.
      EXPECT_NE(player->GetFadeState(), CWaveSoundThread::kFadeNone);
      player->Update();
      EXPECT_EQ(BufferVolume(*player), volume);
    }
    EXPECT_EQ(player->GetFadeState(), CWaveSoundThread::kFadeNone);
    EXPECT_EQ(Playing(*player), fade.playingAfter);
    player->Stop();
  }
}

TEST_F(WaveSoundTest, CancelFadeJumpsToTheTarget) {
  // Cancelling has to honour the stop flag as arriving would: both runs jump to -1000, but the
  // sound goes on with 0 and stops with 1.
  for (uint8_t stopAtEnd : {0, 1}) {
    Player player = Make(Variant::Polling);
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(Ramp(kFramesPerSecond)), kStereo16)), 1);
    EXPECT_EQ(player->Fade(10, -1000, stopAtEnd), 0) << "not playing yet";
    ASSERT_EQ(player->Play(), 1);
    ASSERT_EQ(player->Fade(10, -1000, stopAtEnd), 1);
    player->Update();
    // One step of ten towards -1000 is -100, which shows that the fade was under way and not yet
    // at its end.
    EXPECT_EQ(BufferVolume(*player), -100);
    ASSERT_EQ(player->CancelFade(), 1);
    EXPECT_EQ(BufferVolume(*player), -1000);
    EXPECT_EQ(player->GetFadeState(), CWaveSoundThread::kFadeNone);
    EXPECT_EQ(Playing(*player), stopAtEnd == 0);
  }
}

TEST_F(WaveSoundTest, VolumeAndPanSetTheChannelGains) {
  // Volume and pan are in hundredths of a decibel. A pan to one side lowers the other by that
  // amount on top of the volume: volume -400 with pan -2000 leaves the left at -400 and puts the
  // right at -2400. The kept volume is the one after clamping to -10000..0.
  const struct {
    int32_t volume, pan;
    int32_t keptVolume;
    double left, right;
  } cases[] = {
      {0, 0, 0, 1, 1},
      {-600, 0, -600, platform::VolumeToGain(-600), platform::VolumeToGain(-600)},
      {0, 1000, 0, platform::VolumeToGain(-1000), 1},
      {-400, -2000, -400, platform::VolumeToGain(-400), platform::VolumeToGain(-2400)},
      {500, 20000, 0, 0, 1},      // clamped to 0 dB and all the way right
      {-20000, 0, -10000, 0, 0},  // clamped to silence
  };
  constexpr int16_t kLevel = 20000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " dB/100, pan " << c.pan);
    Player player = Make(Variant::Polling);
    // A constant signal makes each output sample simply the level times that side's gain, so the
    // gains can be read off single samples.
    const std::vector<int16_t> flat(2 * kFramesPerSecond, kLevel);
    ASSERT_EQ(OpenFile(*player, MakeWav(AsBytes(flat), kStereo16)), 1);
    ASSERT_EQ(player->SetVolume(c.volume), 1);
    ASSERT_EQ(player->Play(), 1);  // the volume stays; the pan starts centred
    ASSERT_EQ(player->SetPan(c.pan), 1);
    EXPECT_EQ(player->GetVolume(), c.keptVolume);
    const std::vector<int16_t> out = Pull(*player, 100);
    // The tolerance of one leaves room for rounding to 16 bits. Samples 198 and 199 are the last
    // of the 100 frames, and their equality with the first pair shows that the gain holds steady.
    EXPECT_NEAR(out[0], kLevel * c.left, 1.0);
    EXPECT_NEAR(out[1], kLevel * c.right, 1.0);
    EXPECT_EQ(out[198], out[0]);
    EXPECT_EQ(out[199], out[1]);
    player->Stop();
  }
}

TEST_F(WaveSoundTest, FrequencyKeepsTheFormatRateOrClamps) {
  Player player = Make(Variant::Polling);
  // A rate of 0 selects the format's own 44100; other values are held between 100 and 100000
  // hertz, so 50 reads back as 100 and 200000 as 100000.
  const struct { uint32_t set, read; } cases[] = {{22050, 22050}, {0, 44100}, {50, 100}, {200000, 100000}};
  for (const auto& c : cases) {
    ASSERT_EQ(player->SetFrequency(c.set), 1);
    uint32_t hertz = 0;
    ASSERT_EQ(player->GetFrequency(&hertz), 1);
    EXPECT_EQ(hertz, c.read) << c.set;
  }
}

TEST_F(WaveSoundTest, EightBitSoundsArePaddedWith127) {
  Player player = Make(Variant::Polling, kMono8);
  // The odd length makes the writer add a zero pad byte right behind the data. A read that ran one
  // byte too far would put that 0 into the ring where 127 is expected.
  ASSERT_EQ(OpenFile(*player, MakeWav(std::string(1001, '\xC8'), kMono8)), 1);
  // Fills the ring without starting playback, so its content can be examined at rest.
  ASSERT_EQ(player->Prefill(), 1);
  void* part1 = nullptr;
  uint32_t bytes1 = 0;
  // The range starts at the ring's beginning and covers 3 of its seconds, so it does not wrap, and
  // no second part is asked for.
  ASSERT_EQ(player->GetBuffer()->Lock(0, 3 * 44100, &part1, &bytes1, nullptr, nullptr), platform::kSoundOk);
  const auto* ring = static_cast<const uint8_t*>(part1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring), 1001), std::string(1001, '\xC8'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring) + 1001, bytes1 - 1001), std::string(bytes1 - 1001, '\x7F'));
  player->GetBuffer()->Unlock(part1, bytes1, nullptr, 0);
}

TEST_F(WaveSoundTest, BadHeadersAreRefusedWithTheirErrors) {
  const std::string data = AsBytes(Ramp(100));
  const std::string good = MakeWav(data, kStereo16);
  // Returns a copy of the valid file with one 32-bit size field replaced, low byte first; the
  // other bytes stay as they were.
  auto withSize = [&](size_t at, uint32_t size) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(size >> (8 * i));
    return bytes;
  };
  // The 400 data bytes end the file with no pad byte, so the size field starts 4 bytes before them
  // and the "data" id another 4 before that.
  const size_t dataSizeAt = good.size() - data.size() - 4;
  // Follows "RIFF", the form size, "WAVE" and the "fmt " id, at 4 bytes each.
  const size_t fmtSizeAt = 16;
  // The checks run in order, and the first that fails names the error: six bytes still hold the
  // "RIFF" id, so that file fails as not WAVE. Shrinking the form size by 10 leaves the file whole
  // but makes the data end outside the form, which counts as having no data chunk.
  const struct {
    const char* what;
    std::string bytes;
    uint32_t error;
  } cases[] = {
      {"empty file", "", kSoundErrorNotRiff},
      {"not RIFF", "RIFX" + good.substr(4), kSoundErrorNotRiff},
      {"cut inside the RIFF header", good.substr(0, 6), kSoundErrorNotWave},
      {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), kSoundErrorNotWave},
      {"no data chunk", good.substr(0, dataSizeAt - 4), kSoundErrorNoDataChunk},
      {"empty data chunk", withSize(dataSizeAt, 0), kSoundErrorNoDataChunk},
      {"data past the file's end", good.substr(0, good.size() - 2), kSoundErrorNoDataChunk},
      {"data past the RIFF form", withSize(4, static_cast<uint32_t>(good.size() - 8 - 10)), kSoundErrorNoDataChunk},
      {"a chunk that skips past the end", withSize(fmtSizeAt, 0x7FFFFFF0), kSoundErrorNoDataChunk},
  };
  // One player goes through all the refused files and must still open the good one at the end, so
  // a refusal may not leave anything behind that blocks the next open.
  Player player = Make(Variant::Polling);
  EXPECT_EQ(player->OpenWave(0), 0);
  EXPECT_EQ(player->GetErrorCode(), kSoundErrorNoData);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenFile(*player, c.bytes), 0);
    EXPECT_EQ(player->GetErrorCode(), c.error);
    // Playing after a refused open fails as well and replaces the header's error with its own, so
    // the header's error has to be read first.
    EXPECT_EQ(player->Play(), 0);
    EXPECT_EQ(player->GetErrorCode(), kSoundErrorNoData);
  }
  EXPECT_EQ(OpenFile(*player, good), 1);
}

TEST_F(WaveSoundTest, HeaderGivesTheDataAndTheFirstLoop) {
  const std::string data = AsBytes(Ramp(100));
  // Four bytes in front of the form, and a seek past them, show that the header is read from the
  // handle's current position. The data offset that comes back still counts from the start of the
  // file, the junk included.
  const std::string file = "junk" + MakeWav(data, kStereo16, Loop{7, 93});
  const std::string path = GameFile("loop.wav");
  WriteHostFile(path, file);
  const platform::FileHandle handle = platform::OpenFileForRead(path);
  ASSERT_TRUE(platform::SeekFile(handle, 4, platform::SeekOrigin::Begin, nullptr));
  uint32_t offset = 0;
  uint32_t bytes = 0;
  SoundLoop loop{};
  EXPECT_EQ(ReadWaveHeader(handle, nullptr, &offset, &bytes, &loop), kSoundErrorNone);
  platform::CloseFile(handle);
  EXPECT_EQ(offset, file.size() - data.size());
  EXPECT_EQ(bytes, data.size());
  EXPECT_EQ(loop.start, 7u);
  EXPECT_EQ(loop.end, 93u);
}

TEST_F(WaveSoundTest, WorkMemoryChargesIn64KiBUnitsAndComesBackWhole) {
  // The charge is (bytes / 0x10000 + 1) units of 0x10000, so an exact multiple pays for one unit
  // more: 0x10000 costs 0x20000, while 0x1FFFF costs 0x20000 too.
  const struct {
    uint32_t bytes, charge;
  } cases[] = {{0x10000, 0x20000}, {1, 0x10000}, {0x1FFFF, 0x20000}, {0x100000, 0x110000}};
  for (const auto& c : cases) {
    Player player = Make(Variant::Polling, kStereo16, c.bytes);
    EXPECT_EQ(GetSoundWorkRemaining(), kSoundWorkAreaBytes - c.charge) << c.bytes;
    player->Close();
    EXPECT_EQ(GetSoundWorkRemaining(), kSoundWorkAreaBytes) << c.bytes;
  }
}

TEST_F(WaveSoundTest, OverChargeWarnsSucceedsAndEmptiesTheArea) {
  // 0x1030000 bytes are charged 0x1040000 of the 0x1056220, which leaves 0x16220; the next
  // 0x10000 bytes fit but their charge does not.
  Player big = Make(Variant::Polling, kStereo16, 0x1030000);
  ASSERT_EQ(GetSoundWorkRemaining(), 0x16220u);
  EXPECT_TRUE(messages_.empty());
  // The charge of 0x20000 exceeds the remaining 0x16220, yet Create succeeds: it warns once and
  // takes what is left, which brings the area to 0.
  Player last = Make(Variant::Notify, kStereo16, 0x10000);
  EXPECT_EQ(messages_, std::vector<std::string>{"Sound Buffer Memory out"});
  EXPECT_EQ(GetSoundWorkRemaining(), 0u);

  Player refused(new CWaveSoundThread);
  // With nothing left, a request for a single byte fails with an error code, where the player
  // before it got off with a warning.
  EXPECT_EQ(refused->Create(kStereo16, 1), 0);
  EXPECT_EQ(refused->GetErrorCode(), kSoundErrorWorkMemory);

  // The over-charged player still streams from its memory.
  ASSERT_EQ(OpenFile(*last, MakeWav(AsBytes(Ramp(5000)), kStereo16)), 1);
  ASSERT_EQ(last->Play(), 1);
  const std::vector<int16_t> out = Pull(*last, 5000);
  EXPECT_EQ(FirstDifference(out, Ramp(5000)), std::string::npos);

  // The over-charged player must give back the 0x16220 it really took and not the 0x20000 it was
  // due; otherwise the area would come out larger than it started.
  last->Close();
  big->Close();
  EXPECT_EQ(GetSoundWorkRemaining(), kSoundWorkAreaBytes);
}

TEST_F(WaveSoundTest, PrivateHeapIsMadeAgainAfterTheLastObject) {
  ASSERT_FALSE(CMemBase::HeapExists());
  // The count runs on for the whole process, so the test compares against its value at the start
  // instead of a fixed number.
  const uint32_t made = CMemBase::HeapsCreated();
  {
    Player a(new CWaveSoundNotify);
    Player b(new CWaveSoundThread);
    EXPECT_TRUE(CMemBase::HeapExists());
    EXPECT_EQ(CMemBase::LiveBlocks(), 2u);
    EXPECT_EQ(CDirectSound::LiveObjects(), 2u);
    EXPECT_EQ(CMemBase::HeapsCreated(), made + 1);
    // The heap belongs to the players together: destroying one leaves it in place for the other,
    // and it goes with the last of them.
    a.reset();
    EXPECT_TRUE(CMemBase::HeapExists());
  }
  EXPECT_FALSE(CMemBase::HeapExists());
  EXPECT_EQ(CMemBase::LiveBlocks(), 0u);
  EXPECT_EQ(CDirectSound::LiveObjects(), 0u);
  // A player made after that gets a new heap, the second of this test.
  Player again(new CWaveSoundThread);
  EXPECT_EQ(CMemBase::HeapsCreated(), made + 2);
}

TEST_F(WaveSoundTest, NotificationPlayerIsTheDefault) {
  // "DirectSound/Notify" is looked up without its leading slash, as the configuration has always
  // been read; absent (or with no configuration at all) it gives the notification player.
  for (bool withApp : {false, true}) {
    // The first pass runs before the application and its configuration are loaded, the second with
    // them in place.
    if (withApp) LoadApp();
    Player player(CreateWavePlayer());
    ASSERT_TRUE(player);
    EXPECT_NE(dynamic_cast<CWaveSoundNotify*>(player.get()), nullptr) << withApp;
  }
}

TEST_F(WaveSoundTest, DeviceStartRefusesAFormatItCannotPlay) {
  // The fixture's device has to go first, since a start that finds a device keeps it and would
  // never look at the bad format.
  ReleaseDirectSound();
  platform::WaveFormat bad = kStereo16;
  bad.bitsPerSample = 24;
  try {
    InitDirectSound(0, bad);
    ADD_FAILURE() << "no exception";
  } catch (const CExecException& e) {
    EXPECT_EQ(e.GetMessage(), SJ("ＤｉｒｅｃｔＳｏｕｎｄの初期化に失敗しました。"));
  }
  // A failed start leaves neither a device nor work memory behind, so the proper start below
  // begins from nothing.
  EXPECT_EQ(GetSoundDevice(), nullptr);
  EXPECT_EQ(GetSoundWorkBase(), nullptr);

  InitDirectSound(0, kStereo16);
  platform::ISoundDevice* device = GetSoundDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(GetSoundWorkRemaining(), kSoundWorkAreaBytes);
  // The primary format is taken once: a second start keeps the device and skips it.
  EXPECT_NO_THROW(InitDirectSound(0, bad));
  EXPECT_EQ(GetSoundDevice(), device);
}

}  // namespace

namespace {

TEST_F(WaveSoundTest, WorkMemoryGivenBackOutOfOrderIsNeverHandedOutTwice) {
  const uint32_t before = GetSoundWorkRemaining();
  // Each allocation reports what it charged. Freeing takes the same size and that charge, because
  // the charge is more than the size: 0x20000 bytes cost 0x30000.
  uint32_t chargeA = 0, chargeB = 0, chargeC = 0;
  auto* a = static_cast<uint8_t*>(AllocSoundWorkMemory(0x20000, &chargeA));
  auto* b = static_cast<uint8_t*>(AllocSoundWorkMemory(0x20000, &chargeB));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Marks the second piece, so that a later piece handed out over it would show in its bytes.
  std::memset(b, 0x5A, 0x20000);
  FreeSoundWorkMemory(a, 0x20000, chargeA);
  // The first piece went back before the second: the next one takes the gap, not the second's
  // place, and the second keeps its bytes.
  auto* c = static_cast<uint8_t*>(AllocSoundWorkMemory(0x10000, &chargeC));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, a);
  // Fills the reused gap to its end. The first and last bytes of the second piece are then checked
  // for an overlap from either side.
  std::memset(c, 0x11, 0x10000);
  EXPECT_EQ(b[0], 0x5A);
  EXPECT_EQ(b[0x1FFFF], 0x5A);
  FreeSoundWorkMemory(b, 0x20000, chargeB);
  FreeSoundWorkMemory(c, 0x10000, chargeC);
  EXPECT_EQ(GetSoundWorkRemaining(), before);
}

}  // namespace
