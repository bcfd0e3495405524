/*
 * Drives the sound device's mixer and compares what comes out with values worked out by hand. In
 * most tests the device has no audio output, so Pull alone moves time on: buffers are made, filled
 * through a lock and played, and each pulled frame advances the cursors and sets events at exactly
 * known points. The last tests ask for an output instead, where SDL's own thread takes the mix, so
 * they wait on events and look at cursors rather than samples. Offsets and cursors are in bytes,
 * while helper arguments and pulls are in frames.
 */
#include "platform/sound_device.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"

using namespace platform;

namespace {

// Derives the dependent fields so that a format is consistent by construction: 2 channels of 16
// bits at 44100 Hz give 4 bytes a frame and 176400 bytes a second. Tests of bad formats break a
// field afterwards.
WaveFormat Format(uint16_t channels, uint16_t bits, uint32_t rate) {
  WaveFormat format;
  format.channels = channels;
  format.bitsPerSample = bits;
  format.samplesPerSec = rate;
  format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  format.avgBytesPerSec = rate * format.blockAlign;
  return format;
}

// Takes the size in frames and turns it into bytes with blockAlign, so a buffer made here holds
// whole frames whatever its format.
std::unique_ptr<ISoundBuffer> MakeBuffer(ISoundDevice& device, const WaveFormat& format, uint32_t frames) {
  std::unique_ptr<ISoundBuffer> buffer;
  EXPECT_EQ(device.CreateBuffer(format, frames * format.blockAlign, &buffer), kSoundOk);
  return buffer;
}

// Writes the bytes through a lock of the whole ring, as a player refills it.
void Fill(ISoundBuffer& buffer, const void* bytes) {
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  ASSERT_EQ(buffer.Lock(0, buffer.GetSize(), &part1, &bytes1, &part2, &bytes2), kSoundOk);
  // A lock of the full size from offset 0 does not wrap, so the first part is the whole ring and
  // the second has nothing to copy.
  ASSERT_EQ(bytes1, buffer.GetSize());
  std::memcpy(part1, bytes, bytes1);
  ASSERT_EQ(buffer.Unlock(part1, bytes1, part2, bytes2), kSoundOk);
}

template <typename T>
void Fill(ISoundBuffer& buffer, const std::vector<T>& samples) {
  // The copy below takes GetSize() bytes from the pointer whatever the vector holds, so a shorter
  // vector would be read past its end.
  ASSERT_EQ(samples.size() * sizeof(T), buffer.GetSize());
  Fill(buffer, samples.data());
}

// Mix writes interleaved left and right samples, two for each frame. The 12345 filling makes
// samples that Mix left untouched show up, where zeros would pass for silence.
std::vector<int16_t> Pull(ISoundDevice& device, uint32_t frames) {
  std::vector<int16_t> out(2 * size_t{frames}, 12345);
  device.Mix(out.data(), frames);
  return out;
}

uint32_t PlayCursor(ISoundBuffer& buffer) {
  uint32_t play = 0, write = 0;
  EXPECT_EQ(buffer.GetCurrentPosition(&play, &write), kSoundOk);
  return play;
}

uint32_t Status(ISoundBuffer& buffer) {
  uint32_t status = 0;
  EXPECT_EQ(buffer.GetStatus(&status), kSoundOk);
  return status;
}

}  // namespace

TEST(SoundDevice, NativeRateAtFullVolumePassesEverySampleThrough) {
  struct Case {
    uint16_t channels, bits;
  } cases[] = {{2, 16}, {1, 16}, {2, 8}, {1, 8}};
  std::mt19937 random(7);
  constexpr uint32_t kFrames = 3001;  // more than one mixing pass, and an odd count
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
    auto device = CreateSoundDevice(false);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->HasAudioOutput());
    const WaveFormat format = Format(c.channels, c.bits, 44100);
    auto buffer = MakeBuffer(*device, format, kFrames);
    std::vector<uint8_t> bytes(kFrames * format.blockAlign);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    if (c.bits == 16) {  // the extremes, where any scaling or rounding would show
      // These 8 bytes fill the first two stereo frames or the first four mono ones; the rest of
      // the buffer stays random.
      const int16_t extremes[] = {-32768, 32767, -1, 1};
      std::memcpy(bytes.data(), extremes, sizeof(extremes));
    } else {
      bytes[0] = 0, bytes[1] = 255, bytes[2] = 128, bytes[3] = 127;
    }
    Fill(*buffer, bytes);
    ASSERT_EQ(buffer->Play(false), kSoundOk);
    const std::vector<int16_t> out = Pull(*device, kFrames);
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
      for (int side = 0; side < 2; ++side) {
        // Stereo samples are interleaved, so frame 5 on the right is sample 11; a mono sample goes
        // to both sides, so frame 5 is sample 5 for each.
        const uint32_t sample = frame * c.channels + (c.channels == 2 ? side : 0);
        int16_t expected;
        if (c.bits == 16) {
          std::memcpy(&expected, &bytes[2 * sample], 2);
        } else {
          // 8-bit samples are unsigned around 128: 0 becomes -32768, 127 becomes -256, 128 becomes
          // 0 and 255 becomes 32512.
          expected = static_cast<int16_t>((bytes[sample] - 128) * 256);
        }
        ASSERT_EQ(out[2 * frame + side], expected) << "frame " << frame << " side " << side;
      }
    }
  }
}

TEST(SoundDevice, BuffersAddUpAndSaturate) {
  auto device = CreateSoundDevice(false);
  const WaveFormat format = Format(2, 16, 44100);
  auto a = MakeBuffer(*device, format, 3);
  auto b = MakeBuffer(*device, format, 3);
  Fill(*a, std::vector<int16_t>{30000, -30000, 1000, -1000, 32767, 0});
  Fill(*b, std::vector<int16_t>{10000, -10000, 2000, 500, 32767, 0});
  a->Play(false);
  b->Play(false);
  // 30000 + 10000 is held at 32767 and its negative at -32768 instead of wrapping round, while
  // sums in range such as -1000 + 500 come out exact.
  EXPECT_EQ(Pull(*device, 3), (std::vector<int16_t>{32767, -32768, 3000, -500, 32767, 0}));
}

TEST(SoundDevice, LoopingPlayWrapsWithoutAGap) {
  auto device = CreateSoundDevice(false);
  constexpr uint32_t kFrames = 1000;
  auto buffer = MakeBuffer(*device, Format(2, 16, 44100), kFrames);
  std::vector<int16_t> ramp(2 * kFrames);
  // The values 0 to 1999 are all different, so a skipped or repeated sample at the wrap cannot go
  // unnoticed.
  for (uint32_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
  Fill(*buffer, ramp);
  ASSERT_EQ(buffer->SetCurrentPosition(600 * 4), kSoundOk);
  ASSERT_EQ(buffer->Play(true), kSoundOk);
  EXPECT_EQ(Status(*buffer), kBufferPlaying | kBufferLooping);
  const std::vector<int16_t> out = Pull(*device, 2500);
  // Frame 600 begins at sample 1200. The ring's end comes after 400 frames, so output sample 800
  // must be ramp[0] again, and the pull wraps three times in all.
  for (uint32_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], ramp[(1200 + i) % ramp.size()]) << i;
  uint32_t play = 0, write = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kSoundOk);
  // 600 + 2500 is 3100 frames, which leaves frame 100, or byte 400.
  EXPECT_EQ(play, (600 + 2500) % kFrames * 4);
  EXPECT_EQ(write, play);  // without a device nothing lies between the cursors
  EXPECT_EQ(Status(*buffer), kBufferPlaying | kBufferLooping);
}

TEST(SoundDevice, PlayWithoutLoopingStopsAtTheEndAndSignalsTheStop) {
  auto device = CreateSoundDevice(false);
  constexpr uint32_t kFrames = 1000;
  auto buffer = MakeBuffer(*device, Format(1, 16, 44100), kFrames);
  Fill(*buffer, std::vector<int16_t>(kFrames, 700));
  CEvent stopped(true), start(true);
  ASSERT_EQ(buffer->SetNotificationPositions({{kNotifyOffsetStop, &stopped}, {0, &start}}), kSoundOk);
  ASSERT_EQ(buffer->Play(false), kSoundOk);
  EXPECT_EQ(Status(*buffer), kBufferPlaying);
  EXPECT_FALSE(start.IsSet());
  Pull(*device, 600);
  EXPECT_TRUE(start.IsSet());  // play began on offset 0
  EXPECT_FALSE(stopped.IsSet());
  EXPECT_EQ(buffer->SetNotificationPositions({}), kSoundInvalidCall);  // not while playing
  const std::vector<int16_t> out = Pull(*device, 600);
  // The first pull took 600 of the 1000 frames, so 400 remain. Each mono frame gives two output
  // samples, hence 800 samples of sound and then silence.
  for (uint32_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < 800 ? 700 : 0) << i;
  EXPECT_TRUE(stopped.IsSet());
  EXPECT_EQ(Status(*buffer), 0u);
  EXPECT_EQ(PlayCursor(*buffer), 0u);

  // Stop signals as well, but only when it stops a playing buffer.
  stopped.Reset();
  // The buffer has already run to its end and signalled that stop, so this call has nothing to
  // stop and must leave the event alone.
  buffer->Stop();
  EXPECT_FALSE(stopped.IsSet());
  buffer->Play(true);
  Pull(*device, 10);
  buffer->Stop();
  EXPECT_TRUE(stopped.IsSet());
  // Ten mono 16-bit frames are 20 bytes. Running out returns the cursor to 0, but Stop does not,
  // so a later Play would go on from here.
  EXPECT_EQ(PlayCursor(*buffer), 20u);  // Stop keeps the cursor where it was
}

TEST(SoundDevice, NotificationsFireWhenTheCursorTakesTheirOffset) {
  auto device = CreateSoundDevice(false);
  constexpr uint32_t kFrames = 1000;
  auto buffer = MakeBuffer(*device, Format(2, 16, 44100), kFrames);
  // Step s takes frame (900 + s) % 1000. Offset 3996 is frame 999, so step 99; offset 0 follows
  // the wrap at step 100; offset 400 is frame 100, so step 200. Offset 2002 lies inside frame 500,
  // so it fires with that whole frame at step 600.
  struct Mark {
    uint32_t offset;
    uint32_t step;  // the single-frame pass that takes it, counted from frame 900
  } marks[] = {{0, 100}, {400, 200}, {2002, 600}, {3996, 99}};
  std::vector<std::unique_ptr<CEvent>> events;
  std::vector<NotifyPosition> table;
  for (const Mark& mark : marks) {
    events.push_back(std::make_unique<CEvent>(true));
    table.push_back({mark.offset, events.back().get()});
  }
  // The ring is 4000 bytes long, so offset 4000 is the first one past its end. Both refusals come
  // before the valid table is set.
  EXPECT_EQ(buffer->SetNotificationPositions({{4000, events[0].get()}}), kSoundInvalidParam);
  EXPECT_EQ(buffer->SetNotificationPositions({{0, nullptr}}), kSoundInvalidParam);
  ASSERT_EQ(buffer->SetNotificationPositions(table), kSoundOk);
  ASSERT_EQ(buffer->SetCurrentPosition(900 * 4), kSoundOk);
  ASSERT_EQ(buffer->Play(true), kSoundOk);
  for (uint32_t step = 0; step < 700; ++step) {
    Pull(*device, 1);
    for (size_t m = 0; m < std::size(marks); ++m) {
      ASSERT_EQ(events[m]->IsSet(), step >= marks[m].step) << "offset " << marks[m].offset << " step " << step;
    }
  }
  // One long pass across the wrap: frames 600..999 and 0..49.
  for (auto& event : events) event->Reset();
  // After 700 steps from frame 900 the cursor is at frame 600. The marks at frames 100 and 500 lie
  // outside this pass, so their events must stay clear even though the pass wraps.
  Pull(*device, 450);
  EXPECT_TRUE(events[0]->IsSet());
  EXPECT_FALSE(events[1]->IsSet());
  EXPECT_FALSE(events[2]->IsSet());
  EXPECT_TRUE(events[3]->IsSet());
}

TEST(SoundDevice, LockGivesOneOrTwoPartsOfTheRing) {
  auto device = CreateSoundDevice(false);
  auto buffer = MakeBuffer(*device, Format(2, 16, 44100), 1000);
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  ASSERT_EQ(buffer->Lock(0, 4000, &part1, &bytes1, &part2, &bytes2), kSoundOk);
  // The whole-ring lock yields the base address, against which the pointers of the later locks are
  // checked.
  uint8_t* const ring = static_cast<uint8_t*>(part1);
  // A lock that passes the end continues at the start: 2000 bytes from 3000 split into 1000 and
  // 1000, and 4000 from 3999 into 1 and 3999. More bytes than the ring, an offset equal to its
  // size and a length of zero are refused.
  struct Case {
    uint32_t offset, bytes;
    int32_t result;
    uint32_t bytes1, bytes2;
  } cases[] = {
      {0, 4000, kSoundOk, 4000, 0},     {1000, 1000, kSoundOk, 1000, 0},     {3000, 2000, kSoundOk, 1000, 1000},
      {3999, 4000, kSoundOk, 1, 3999},  {0, 4001, kSoundInvalidParam, 0, 0}, {4000, 4, kSoundInvalidParam, 0, 0},
      {8, 0, kSoundInvalidParam, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.bytes);
    ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &part1, &bytes1, &part2, &bytes2), c.result);
    if (c.result != kSoundOk) continue;
    EXPECT_EQ(part1, ring + c.offset);
    EXPECT_EQ(bytes1, c.bytes1);
    EXPECT_EQ(part2, c.bytes2 != 0 ? ring : nullptr);
    EXPECT_EQ(bytes2, c.bytes2);
    EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), kSoundOk);
  }
  uint8_t elsewhere[4];
  // Unlock checks the pointers it is given. Refused are memory outside the ring, a first part that
  // runs one byte past the end (3000 + 1001), and a second part that does not begin at the ring's
  // base.
  EXPECT_EQ(buffer->Unlock(elsewhere, 4, nullptr, 0), kSoundInvalidParam);
  EXPECT_EQ(buffer->Unlock(ring + 3000, 1001, nullptr, 0), kSoundInvalidParam);
  EXPECT_EQ(buffer->Unlock(ring + 3000, 1000, ring + 4, 8), kSoundInvalidParam);

  // What a two-part lock writes is what plays, in ring order.
  ASSERT_EQ(buffer->Lock(3996, 8, &part1, &bytes1, &part2, &bytes2), kSoundOk);
  const int16_t last[] = {11, 12}, first[] = {13, 14};
  std::memcpy(part1, last, 4);
  std::memcpy(part2, first, 4);
  ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), kSoundOk);
  buffer->SetCurrentPosition(3996);
  buffer->Play(true);
  EXPECT_EQ(Pull(*device, 2), (std::vector<int16_t>{11, 12, 13, 14}));
}

// A channel's ring is made at start and mostly waits: it holds silence, 128 for 8-bit samples,
// and a 16-bit one costs no memory until something is written into it.
TEST(SoundDevice, ANewRingIsSilentAndTakesNoMemoryUntilWritten) {
  auto device = CreateSoundDevice(false);
  constexpr uint32_t kFrames = 176400;  // four seconds of the music channels' format
  auto wide = MakeBuffer(*device, Format(2, 16, 44100), kFrames);
  auto narrow = MakeBuffer(*device, Format(1, 8, 22050), 4000);
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  ASSERT_EQ(wide->Lock(0, wide->GetSize(), &part1, &bytes1, &part2, &bytes2), kSoundOk);
  const long page = sysconf(_SC_PAGESIZE);
  // mincore needs a page-aligned start, so the address is rounded down to its page, and the page
  // count is rounded up to take in a partly used last page.
  auto* first = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(part1) & ~uintptr_t(page - 1));
  std::vector<unsigned char> resident((reinterpret_cast<uint8_t*>(part1) + bytes1 - first + page - 1) / page);
  ASSERT_EQ(mincore(first, resident.size() * page, resident.data()), 0);
  size_t inMemory = 0;
  // Only the lowest bit of each byte tells whether that page is in memory. The count is taken
  // before Play because mixing reads the ring, and reading alone can bring pages in.
  for (unsigned char state : resident) inMemory += state & 1;
  EXPECT_EQ(inMemory, 0u);
  EXPECT_EQ(wide->Unlock(part1, bytes1, part2, bytes2), kSoundOk);
  wide->Play(true);
  narrow->Play(true);
  const std::vector<int16_t> mixed = Pull(*device, 64);
  // Were the 8-bit ring filled with zeros instead of 128, it would play as -32768 rather than
  // silence.
  EXPECT_EQ(mixed, std::vector<int16_t>(mixed.size(), 0)) << "both rings play silence";
}

TEST(SoundDevice, VolumeAndPanScaleEachSide) {
  // Volume is in hundredths of a decibel, so the gain is 10^(volume / 2000): -2000 gives 0.1. The
  // lowest volume, -10000, is exactly 0 rather than the 0.00001 the formula would give.
  EXPECT_EQ(VolumeToGain(0), 1.0);
  EXPECT_EQ(VolumeToGain(-10000), 0.0);
  EXPECT_NEAR(VolumeToGain(-2000), 0.1, 1e-12);
  EXPECT_NEAR(VolumeToGain(-600), 0.5, 0.002);  // -6 dB is about half the amplitude

  auto device = CreateSoundDevice(false);
  auto buffer = MakeBuffer(*device, Format(2, 16, 44100), 4);
  Fill(*buffer, std::vector<int16_t>{16000, -20000, 16000, -20000, 16000, -20000, 16000, -20000});
  // A positive pan lowers the left side, a negative one the right, and the pan adds to the volume.
  // Volume -600 with pan -2000 leaves the left at -600 and puts the right at -2600, a gain of
  // 0.0501187. Volume -9000 with pan 2000 takes the left to -11000, below the floor, so it is
  // silent.
  struct Case {
    int32_t volume, pan;
    double left, right;  // gains
  } cases[] = {
      {0, 0, 1, 1},
      {-600, 0, 0.501187, 0.501187},
      {-2000, 0, 0.1, 0.1},
      {-10000, 0, 0, 0},
      {0, 10000, 0, 1},
      {0, -10000, 1, 0},
      {0, 600, 0.501187, 1},
      {-600, -2000, 0.501187, 0.0501187},
      {-9000, 2000, 0, 3.16228e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    ASSERT_EQ(buffer->SetVolume(c.volume), kSoundOk);
    ASSERT_EQ(buffer->SetPan(c.pan), kSoundOk);
    // 1 is not a volume SetVolume accepts, so a getter that wrote nothing would fail the
    // comparison below.
    int32_t volume = 1;
    EXPECT_EQ(buffer->GetVolume(&volume), kSoundOk);
    EXPECT_EQ(volume, c.volume);
    buffer->SetCurrentPosition(0);
    buffer->Play(false);
    const std::vector<int16_t> out = Pull(*device, 4);
    for (int frame = 0; frame < 4; ++frame) {
      EXPECT_NEAR(out[2 * frame], 16000 * c.left, 1.0);
      EXPECT_NEAR(out[2 * frame + 1], -20000 * c.right, 1.0);
    }
  }
  EXPECT_EQ(buffer->SetVolume(1), kSoundInvalidParam);
  EXPECT_EQ(buffer->SetVolume(-10001), kSoundInvalidParam);
  EXPECT_EQ(buffer->SetPan(10001), kSoundInvalidParam);
}

TEST(SoundDevice, OtherRatesInterpolateLinearly) {
  auto device = CreateSoundDevice(false);
  auto buffer = MakeBuffer(*device, Format(1, 16, 44100), 4);
  Fill(*buffer, std::vector<int16_t>{0, 1000, 2000, 3000});
  // Keeps the even samples, the left side; the buffers here are mono and unpanned, so one side is
  // enough.
  auto left = [](const std::vector<int16_t>& out) {
    std::vector<int16_t> side;
    for (size_t i = 0; i < out.size(); i += 2) side.push_back(out[i]);
    return side;
  };
  uint32_t hertz = 0;
  EXPECT_EQ(buffer->GetFrequency(&hertz), kSoundOk);
  EXPECT_EQ(hertz, 44100u);
  EXPECT_EQ(buffer->SetFrequency(99), kSoundInvalidParam);
  EXPECT_EQ(buffer->SetFrequency(100001), kSoundInvalidParam);

  // Half the rate: each frame, then the point halfway to the next one; looping, the last frame
  // leads back to the first.
  ASSERT_EQ(buffer->SetFrequency(22050), kSoundOk);
  EXPECT_EQ(buffer->GetFrequency(&hertz), kSoundOk);
  EXPECT_EQ(hertz, 22050u);
  buffer->Play(true);
  // At 22050 Hz each output frame moves half a source frame. The 1500 after 3000 is the midpoint
  // between the last frame and the first, 0, which looping makes its neighbour.
  EXPECT_EQ(left(Pull(*device, 10)), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500}));
  // Ten outputs at half a frame each take five frames; 5 % 4 leaves frame 1, which is byte 2 in
  // this mono 16-bit buffer.
  EXPECT_EQ(PlayCursor(*buffer), 2u);  // five frames taken: one past the wrap

  // Without looping the last frame is held until the end, where the buffer stops.
  buffer->Stop();
  buffer->SetCurrentPosition(0);
  buffer->Play(false);
  EXPECT_EQ(left(Pull(*device, 10)), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0}));
  EXPECT_EQ(Status(*buffer), 0u);

  // Twice the rate takes every other frame; 0 returns to the format's own rate.
  buffer->SetFrequency(88200);
  buffer->Play(true);
  // Each output moves two source frames, so four of them go round the ring twice and end on frame
  // 0. The pull after the rate change relies on that to begin at 0 again.
  EXPECT_EQ(left(Pull(*device, 4)), (std::vector<int16_t>{0, 2000, 0, 2000}));
  buffer->SetFrequency(0);
  EXPECT_EQ(buffer->GetFrequency(&hertz), kSoundOk);
  EXPECT_EQ(hertz, 44100u);
  EXPECT_EQ(left(Pull(*device, 4)), (std::vector<int16_t>{0, 1000, 2000, 3000}));

  // A format at 22,050 Hz is stretched the same way; asked for 44,100 Hz it plays frame by frame.
  auto slow = MakeBuffer(*device, Format(1, 16, 22050), 4);
  Fill(*slow, std::vector<int16_t>{0, 1000, 2000, 3000});
  // This buffer still loops and would be added to what the slow one plays.
  buffer->Stop();
  slow->Play(false);
  EXPECT_EQ(left(Pull(*device, 4)), (std::vector<int16_t>{0, 500, 1000, 1500}));
  slow->SetFrequency(44100);
  // The four outputs before took two source frames, so the new rate goes on at frame 2 without a
  // jump; after frame 3 the buffer has ended and silence follows.
  EXPECT_EQ(left(Pull(*device, 3)), (std::vector<int16_t>{2000, 3000, 0}));
}

TEST(SoundDevice, InvalidFormatsAndSizesAreRefused) {
  auto device = CreateSoundDevice(false);
  std::unique_ptr<ISoundBuffer> buffer;
  WaveFormat badAlign = Format(2, 16, 44100);
  badAlign.blockAlign = 2;
  // Each case breaks one rule: channel count, sample width, a rate just outside 100 to 100000, a
  // blockAlign of 2 where 4 is needed, no bytes at all, and 602 bytes, which is 150 frames and
  // half of another.
  struct Case {
    WaveFormat format;
    uint32_t bytes;
  } cases[] = {{Format(3, 16, 44100), 600},
               {Format(2, 24, 44100), 600},
               {Format(2, 16, 99), 600},
               {Format(2, 16, 100001), 600},
               {badAlign, 600},
               {Format(2, 16, 44100), 0},
               {Format(2, 16, 44100), 602}};
  for (const Case& c : cases) EXPECT_EQ(device->CreateBuffer(c.format, c.bytes, &buffer), kSoundInvalidParam);
  EXPECT_EQ(buffer, nullptr);
  // One byte is a whole frame of 8-bit mono and 100 Hz is the lowest rate, so this smallest buffer
  // must be accepted.
  EXPECT_EQ(device->CreateBuffer(Format(1, 8, 100), 1, &buffer), kSoundOk);
  EXPECT_EQ(buffer->Restore(), kSoundOk);
}

// Real time through SDL's dummy driver, which consumes the mix at the device's pace: a quarter
// of a second plays out to its end from the device's own thread.
TEST(SoundDevice, PlaysOutThroughAnAudioDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = CreateSoundDevice(true);
  if (device == nullptr) GTEST_SKIP() << "no audio device can be opened";
  EXPECT_TRUE(device->HasAudioOutput());
  constexpr uint32_t kFrames = 11025;
  auto buffer = MakeBuffer(*device, Format(2, 16, 44100), kFrames);
  Fill(*buffer, std::vector<int16_t>(2 * kFrames, 1000));
  CEvent middle(true), stopped(true);
  // The ring is 4 * kFrames bytes long, so kFrames * 2 is the byte offset of its middle.
  ASSERT_EQ(buffer->SetNotificationPositions({{kFrames * 2, &middle}, {kNotifyOffsetStop, &stopped}}), kSoundOk);
  ASSERT_EQ(buffer->Play(false), kSoundOk);
  uint32_t play = 0, write = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kSoundOk);
  EXPECT_NE(write, play);  // the device takes a period ahead
  const uint32_t start = Now();
  while (!stopped.Wait(5)) {
    // Bounds the wait, so that a device that stops taking the mix fails the test instead of
    // hanging it.
    ASSERT_LT(Elapsed(Now(), start), 10000u) << "the buffer never finished";
    Status(*buffer);  // polled from this thread while the device mixes on its own
  }
  EXPECT_TRUE(middle.IsSet());
  EXPECT_EQ(Status(*buffer), 0u);
  EXPECT_EQ(PlayCursor(*buffer), 0u);
}

namespace {

// SDL's devices that are open and playing (ids start at 1 and are handed out lowest first).
int PlayingAudioDevices() {
  int playing = 0;
  // The comparison adds 1 for a playing device and 0 otherwise; an id with no open device reports
  // stopped.
  for (SDL_AudioDeviceID id = 1; id <= 16; ++id) playing += SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING;
  return playing;
}

// An open device runs SDL's thread, which drains for two periods when it closes: a device that
// never plays a sound opens nothing.
TEST(SoundDevice, TheAudioDeviceOpensWhenABufferFirstPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = CreateSoundDevice(true);
  if (device == nullptr) GTEST_SKIP() << "no audio device can be opened";
  EXPECT_TRUE(device->HasAudioOutput());
  auto buffer = MakeBuffer(*device, Format(2, 16, 44100), 4410);
  auto other = MakeBuffer(*device, Format(1, 8, 22050), 2205);
  // Starts at 1 so that the zeros checked below must have been written by Mix.
  std::vector<int16_t> mixed(2 * 64, 1);
  device->Mix(mixed.data(), 64);
  EXPECT_EQ(mixed, std::vector<int16_t>(2 * 64, 0)) << "the output owns the mix even before it opens";
  EXPECT_EQ(PlayingAudioDevices(), 0);

  ASSERT_EQ(buffer->Play(true), kSoundOk);
  EXPECT_EQ(PlayingAudioDevices(), 1);
  uint32_t play = 0, write = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kSoundOk);
  EXPECT_NE(write, play) << "the device's period is known from the first play";
  ASSERT_EQ(other->Play(false), kSoundOk);
  EXPECT_EQ(PlayingAudioDevices(), 1) << "one device for every buffer";

  // The device goes while the other buffer is still held, so that buffer must remain usable: Play
  // succeeds on it but cannot bring a device back.
  buffer.reset();
  device.reset();
  EXPECT_EQ(other->Play(true), kSoundOk) << "a buffer outliving its device opens nothing";
  EXPECT_EQ(PlayingAudioDevices(), 0);
}

TEST(SoundDeviceFallback, WithoutAnAudioOutputTheDummyDriverKeepsTime) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied because the setenv below may invalidate the pointer getenv returned. The pointer itself
  // is still tested later, to tell an unset variable from an empty one.
  const std::string kept = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::unique_ptr<platform::ISoundDevice> device = platform::CreateSoundDevice(true);
  // The environment is put back before the assertions, since a failing ASSERT leaves the test at
  // once and the unusable driver name would stay for later tests.
  if (previous) {
    setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->HasAudioOutput());
}

}  // namespace
