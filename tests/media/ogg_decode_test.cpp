/*
 * Checks the Ogg Vorbis decoder by making sounds in memory, decoding them through COggDecodeUser
 * and comparing the samples with libvorbisfile's decoding of the same bytes. OpenMember writes a
 * sound into a larger file and opens the decoder on that stretch; Next and DecodeAll then pull
 * buffers, and ExpectSameSound compares them with what ReferenceDecode returned. Decoder owns the
 * memory that COggDecodeUser works in, so it has to outlive the decoding. Message boxes are caught
 * by the fixture and gathered in messages_, which lets tests tell a refused stream from a quiet
 * success. The remaining tests call the sample conversion and the byte source directly.
 */
#include "media/ogg_decode.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "soundmaker/sound_maker.h"
#include "support/app_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Block size and byte rate are derived from the other two: mono 16-bit gives 2 bytes a frame and
// 88200 bytes a second, which is also the output size Decoder picks by default.
platform::WaveFormat Format(uint16_t channels, uint16_t bits) {
  const uint16_t frame = static_cast<uint16_t>(channels * bits / 8);
  return {1, channels, 44100, 44100u * frame, frame, bits, 0};
}

// libvorbisfile's decoding of the same bytes, read from memory: the reference output.
struct Memory {
  const Bytes* data;
  size_t position;
};
// Like fread, returns whole items rather than bytes, and 0 at the end of the data. The subtraction
// cannot wrap, because position starts at 0 and neither this function nor MemorySeek moves it past
// the end.
size_t MemoryRead(void* dest, size_t size, size_t count, void* source) {
  auto* memory = static_cast<Memory*>(source);
  const size_t n = std::min(size * count, memory->data->size() - memory->position);
  std::memcpy(dest, memory->data->data() + memory->position, n);
  memory->position += n;
  return size ? n / size : 0;
}
// Seeking exactly to the end is allowed, as libvorbisfile does that to learn the stream's length.
// A target outside the data returns -1 and leaves the position as it was.
int MemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* memory = static_cast<Memory*>(source);
  const int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? int64_t(memory->position)
                                            : int64_t(memory->data->size());
  if (base + offset < 0 || base + offset > int64_t(memory->data->size())) return -1;
  memory->position = static_cast<size_t>(base + offset);
  return 0;
}
long MemoryTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->position); }

// word: 2 for signed 16-bit, 1 for unsigned 8-bit samples.
Bytes ReferenceDecode(const Bytes& ogg, int word) {
  Memory memory{&ogg, 0};
  OggVorbis_File file;
  // With no close callback, ov_clear leaves the bytes alone; they stay the caller's.
  const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
  Bytes pcm;
  // A stream that libvorbisfile refuses gives an empty result, so callers that need a real
  // reference check its size.
  if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return pcm;
  char buffer[4096];
  int section = 0;
  long n;
  // Little-endian, and signed only for 16-bit. The loop stops at 0, the end of the stream, and
  // also at a negative error code, so the reference ends at the first gap in the data.
  while ((n = ov_read(&file, buffer, sizeof buffer, 0, word, word == 2 ? 1 : 0, &section)) > 0) {
    pcm.insert(pcm.end(), buffer, buffer + n);
  }
  ov_clear(&file);
  return pcm;
}

// `index` counts samples, not bytes. The copy through memcpy avoids reading an int16_t from a byte
// buffer by a cast pointer.
int Sample(const Bytes& pcm, size_t index, int bits) {
  if (bits == 8) return pcm[index];
  int16_t value;
  std::memcpy(&value, pcm.data() + index * 2, 2);
  return value;
}

// The decoder with the players' buffers: a 1 MiB carry buffer and one second of output.
struct Decoder {
  // An outputBytes of 0 means one second in the given format. Init receives raw pointers into the
  // two vectors and GetData later fills `output` through them, so neither vector may be resized
  // afterwards.
  explicit Decoder(const platform::WaveFormat& format, size_t carryBytes = 0x100000, size_t outputBytes = 0)
      : carry(carryBytes), output(outputBytes ? outputBytes : format.avgBytesPerSec) {
    initialised = decoder.Init(format, carry.data(), static_cast<uint32_t>(carry.size()), output.data(),
                               static_cast<uint32_t>(output.size())) == 1;
  }
  COggDecodeUser decoder;
  Bytes carry, output;
  bool initialised = false;
};

// One GetData call's result. The bytes are a copy, so the next call, which writes into the same
// output buffer, leaves them intact.
struct Chunk {
  int32_t status;
  Bytes bytes;
};

// Fixture that holds the open file for the decoder and turns message boxes into recorded text. A
// box with another caption or other flags fails the test at once, so the tests themselves compare
// only the texts.
class OggDecodeTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    platform::SetMessageBoxResponder([this](const std::string& text, const std::string& caption, uint32_t flags) {
      messages_.push_back(text);
      EXPECT_EQ(caption, "エラー");
      EXPECT_EQ(flags, 0x40010u);  // topmost, error icon
      return 1;
    });
  }
  void TearDown() override {
    if (handle_) platform::CloseFile(handle_);
    AppFixture::TearDown();
  }

  // Writes `before` junk bytes, the sound and 100 more, and opens the file at the sound, as the
  // players hand in an archive member.
  int OpenMember(Decoder& d, const Bytes& ogg, uint32_t before = 0, SoundLoop* loop = nullptr) {
    // The filler on both sides makes a wrong offset or a read past the member show up as foreign
    // bytes instead of a harmless end of file.
    std::string file(before, 'J');
    file.append(ogg.begin(), ogg.end());
    file.append(100, 'K');
    const std::string path = temp_ / "voice.bin";
    WriteHostFile(path, file);
    // Lets a test open one member after another. A decoder opened on the previous handle must not
    // be read any more after this.
    if (handle_) platform::CloseFile(handle_);
    handle_ = platform::OpenFileForRead(path);
    EXPECT_NE(handle_, 0);
    platform::SeekFile(handle_, before, platform::SeekOrigin::Begin, nullptr);
    SoundLoop unused;
    return d.decoder.Open(handle_, static_cast<uint32_t>(ogg.size()), before, loop ? loop : &unused);
  }

  // The size is checked with EXPECT, which does not stop the test, so the copy is clamped as well
  // and stays inside the buffer if the decoder reports too much.
  static Chunk Next(Decoder& d) {
    Chunk chunk{};
    uint32_t bytes = 0;
    d.decoder.GetData(&chunk.status, &bytes);
    EXPECT_LE(bytes, d.output.size());
    chunk.bytes.assign(d.output.begin(), d.output.begin() + std::min<size_t>(bytes, d.output.size()));
    return chunk;
  }

  // Every buffer up to and including the first one that reports the end.
  static Bytes DecodeAll(Decoder& d, int maxCalls = 100) {
    Bytes all;
    // The bound turns a decoder that never reports the end into a failure instead of a hang.
    // Callers with small buffers have to raise it.
    for (int i = 0; i < maxCalls; ++i) {
      const Chunk chunk = Next(d);
      all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
      // Relies on the order of the status values: both kStatusDelivered and kStatusSilence count
      // as the end, and kStatusDecoding must lie below them.
      if (chunk.status >= COggDecodeBase::kStatusDelivered) return all;
      EXPECT_EQ(chunk.bytes.size(), d.output.size()) << "only the last buffer is short of data";
    }
    ADD_FAILURE() << "the stream did not end";
    return all;
  }

  // The engine's output may be longer than the reference but not shorter. Samples may differ by
  // one step, which leaves room for different rounding; the largest difference is reported once,
  // with its index, rather than once per sample.
  static void ExpectSameSound(const Bytes& engine, const Bytes& reference, int bits) {
    ASSERT_GE(engine.size(), reference.size());
    const size_t count = reference.size() / (bits / 8);
    size_t worst = 0, worstIndex = 0;
    for (size_t i = 0; i < count; ++i) {
      const size_t difference = std::abs(Sample(engine, i, bits) - Sample(reference, i, bits));
      if (difference > worst) worst = difference, worstIndex = i;
    }
    EXPECT_LE(worst, 1u) << "sample " << worstIndex;
    // Past the sound's end: silence only.
    const uint8_t silence = bits == 8 ? 127 : 0;
    // 8-bit padding is 127, one below the 128 that a decoded 0.0 becomes in
    // ConversionTruncatesAndClamps, so the two must not be mixed up here.
    for (size_t i = reference.size(); i < engine.size(); ++i) ASSERT_EQ(engine[i], silence) << "byte " << i;
  }

  // Zero means no file is open. The fixture owns the handle: TearDown closes whatever a test
  // leaves here.
  platform::FileHandle handle_ = 0;
};

soundmaker::Recipe Tone(double seconds, double hz = 440) {
  soundmaker::Recipe recipe;
  recipe.seconds = seconds;
  recipe.toneHz = hz;
  return recipe;
}
// Noise does not repeat the way a tone does, so a dropped, doubled or shifted stretch cannot line
// up with the reference by chance.
soundmaker::Recipe Noise(double seconds, uint32_t seed) {
  soundmaker::Recipe recipe;
  recipe.seconds = seconds;
  recipe.source = soundmaker::Source::Noise;
  recipe.seed = seed;
  recipe.amplitude = 0.9;
  return recipe;
}

TEST_F(OggDecodeTest, DecodesLikeLibvorbisfileToTheLastSample) {
  struct Case {
    const char* name;
    soundmaker::Recipe recipe;
    float quality;
    uint16_t bits;
    uint32_t before;  // junk bytes in front of the member
  };
  const Case cases[] = {
      {"tone 16-bit", Tone(2.3, 440), 0.4f, 16, 0},
      {"noise near full scale, 16-bit, inside a larger file", Noise(1.7, 7), 0.1f, 16, 777},
      {"high quality tone, 8-bit", Tone(1.2, 3000), 1.0f, 8, 4096},
      {"shorter than one buffer", Tone(0.3, 1000), 0.4f, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    soundmaker::OggOptions options;
    options.quality = c.quality;
    const Bytes ogg = soundmaker::MakeOgg(c.recipe, options);
    const Bytes reference = ReferenceDecode(ogg, c.bits / 8);
    // Guards the reference itself before anything is measured against it: 2.3 s is 101430 samples,
    // or 202860 bytes in 16-bit. The product is rounded because 2.3 has no exact binary form and a
    // plain cast could lose a sample.
    ASSERT_EQ(reference.size(), size_t(std::llround(c.recipe.seconds * 44100)) * (c.bits / 8));

    Decoder d(Format(1, c.bits));
    ASSERT_TRUE(d.initialised);
    ASSERT_EQ(OpenMember(d, ogg, c.before), 1);
    // The total counts bytes in the output format, without the silence that fills up the last
    // buffer.
    EXPECT_EQ(d.decoder.GetTotalBytes(), reference.size());
    ExpectSameSound(DecodeAll(d), reference, c.bits);
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(OggDecodeTest, SmallBuffersLoseNothing) {
  // Output buffers smaller than one decoded packet (the carry then holds more than a whole
  // buffer), and carry buffers too small or missing (decoded samples wait inside libvorbis).
  struct Case {
    size_t output, carry;
  };
  const Case cases[] = {{2048, 0x100000}, {1000, 0x100000}, {88200, 512}, {1000, 0}};
  const Bytes ogg = soundmaker::MakeOgg(Noise(1.3, 9));
  const Bytes reference = ReferenceDecode(ogg, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "output " << c.output << ", carry " << c.carry);
    Decoder d(Format(1, 16), c.carry, c.output);
    ASSERT_TRUE(d.initialised);
    ASSERT_EQ(OpenMember(d, ogg), 1);
    // 1.3 s is 114660 bytes, which takes 115 buffers of 1000 bytes, more than DecodeAll's default
    // limit of 100 calls.
    ExpectSameSound(DecodeAll(d, 1000), reference, 16);
  }
}

TEST_F(OggDecodeTest, OneAndAHalfSecondsInOneSecondBuffers) {
  const Bytes ogg = soundmaker::MakeOgg(Noise(1.5, 3));
  const Bytes reference = ReferenceDecode(ogg, 2);
  ASSERT_EQ(reference.size(), 66150u * 2);
  Decoder d(Format(1, 16));
  ASSERT_EQ(OpenMember(d, ogg), 1);

  const Chunk first = Next(d);
  EXPECT_EQ(first.status, COggDecodeBase::kStatusDecoding);
  ASSERT_EQ(first.bytes.size(), 88200u);
  ExpectSameSound(first.bytes, Bytes(reference.begin(), reference.begin() + 88200), 16);

  const Chunk second = Next(d);
  // Either end status will do, since the buffer holds both the last sound and silence.
  EXPECT_TRUE(second.status == COggDecodeBase::kStatusDelivered || second.status == COggDecodeBase::kStatusSilence)
      << second.status;
  ASSERT_EQ(second.bytes.size(), 88200u);  // half a second of sound, half of silence
  // The reference is only the remaining 44100 bytes, so the other 44100 of this buffer are checked
  // as silence.
  ExpectSameSound(second.bytes, Bytes(reference.begin() + 88200, reference.end()), 16);

  const Chunk third = Next(d);  // nothing left: a second of silence
  EXPECT_EQ(third.status, COggDecodeBase::kStatusSilence);
  EXPECT_EQ(third.bytes, Bytes(88200, 0));
}

TEST_F(OggDecodeTest, ReadsTheLoopFromTheComments) {
  struct Case {
    const char* name;
    std::vector<std::string> comments;
    uint32_t start, end;
  };
  // A marker that no case expects to be read from a comment, so an end that was left alone can be
  // told from one that was written.
  constexpr uint32_t kUntouched = 777;
  // The fixed positions are the lengths of "SampleStart=" (12) and "SampleEnd=" (10). In "Loop at
  // 2205 (SampleStart=9)" twelve characters precede the 2, so 2205 is read and the 9 is ignored.
  // Text without digits gives 0, not kNoLoopStart, and a number too large stops at 0x7FFFFFFF.
  const Case cases[] = {
      {"start", {"SampleStart=44100"}, 44100, kUntouched},
      {"start and end", {"SampleStart=1000", "SampleEnd=88200"}, 1000, 88200},
      {"no comments: no loop", {}, kNoLoopStart, kUntouched},
      {"other comments only", {"TITLE=voice", "ARTIST=nobody"}, kNoLoopStart, kUntouched},
      // The number is always read from the 13th character (11th for the end), wherever the
      // key stands.
      {"key later in the text", {"Loop at     2205 (SampleStart=9)"}, 2205, kUntouched},
      {"end key later in the text", {"Loop end  4410 SampleEnd=1"}, kNoLoopStart, 4410},
      {"a later comment overrides", {"SampleStart=100", "TITLE=x", "SampleStart=200"}, 200, kUntouched},
      {"no digits", {"SampleStart=abc"}, 0, kUntouched},
      {"digits stop at the first other character", {"SampleStart=12x34"}, 12, kUntouched},
      {"overlong number", {"SampleStart=99999999999"}, 0x7FFFFFFF, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    soundmaker::OggOptions options;
    options.comments = c.comments;
    options.quality = 0.0f;
    const Bytes ogg = soundmaker::MakeOgg(Tone(0.1), options);
    Decoder d(Format(1, 16));
    SoundLoop loop{};
    loop.start = kNoLoopStart;
    loop.end = kUntouched;
    ASSERT_EQ(OpenMember(d, ogg, 0, &loop), 1);
    EXPECT_EQ(loop.start, c.start);
    EXPECT_EQ(loop.end, c.end);
  }
}

TEST_F(OggDecodeTest, ReopeningWithoutAHandleRestartsTheSameStream) {
  soundmaker::OggOptions options;
  options.loopStart = 22050;
  const Bytes ogg = soundmaker::MakeOgg(Noise(2.5, 11), options);
  Decoder d(Format(1, 16));
  SoundLoop loop{};
  // The member starts at byte 300, so a restart that went back to the start of the file would meet
  // junk.
  ASSERT_EQ(OpenMember(d, ogg, 300, &loop), 1);
  const uint32_t total = d.decoder.GetTotalBytes();
  EXPECT_EQ(total, 110250u * 2);
  const Bytes first = Next(d).bytes;
  Next(d);  // part way into the stream

  d.decoder.Reset();
  SoundLoop untouched{};
  untouched.start = 5;
  ASSERT_EQ(d.decoder.Open(0, 0, 0, &untouched), 1);
  EXPECT_EQ(untouched.start, 5u) << "a restart leaves the loop record alone";
  // Compared byte for byte, without the tolerance of ExpectSameSound: the same decoder on the same
  // data has to repeat itself exactly.
  EXPECT_EQ(Next(d).bytes, first);
  // Decoding on after the restart delivers the rest of the stream as the first pass did.
  d.decoder.Reset();
  ASSERT_EQ(d.decoder.Open(0, 0, 0, &untouched), 1);
  ExpectSameSound(DecodeAll(d), ReferenceDecode(ogg, 2), 16);

  Decoder fresh(Format(1, 16));
  // A decoder that was never given a handle refuses the restart by its return value alone; the
  // next check shows that no message box appears.
  EXPECT_EQ(fresh.decoder.Open(0, 0, 0, &untouched), 0) << "nothing to restart";
  EXPECT_TRUE(messages_.empty());
}

TEST_F(OggDecodeTest, DecodeToEndTakesAShortSoundWhole) {
  const Bytes ogg = soundmaker::MakeOgg(Tone(0.6, 700));
  Decoder d(Format(1, 16));
  ASSERT_EQ(OpenMember(d, ogg), 1);
  int32_t status = 0;
  uint32_t bytes = 0;
  EXPECT_EQ(d.decoder.DecodeToEnd(&status, &bytes), 1);
  EXPECT_EQ(status, COggDecodeBase::kStatusDelivered);
  const Bytes reference = ReferenceDecode(ogg, 2);
  // 0.6 s is 52920 bytes and fits the 88200-byte buffer. Unlike GetData, DecodeToEnd reports only
  // the sound's own bytes, with no silence added.
  ASSERT_EQ(bytes, reference.size());
  ExpectSameSound(Bytes(d.output.begin(), d.output.begin() + bytes), reference, 16);
}

TEST_F(OggDecodeTest, ConversionTruncatesAndClamps) {
  struct Case {
    float value;
    int16_t s16;
    uint8_t u8;
  };
  // The largest float below 1: times 32768 it is just under 32768 and truncates to 32767 without
  // needing the clamp, which 1.0 does need.
  const float nearOne = std::nextafter(1.0f, 0.0f);
  // The scale is 32768 for 16-bit and 128 for 8-bit, where 128 is added after truncation. So
  // -1.9/128 gives -486 and, in 8-bit, -1 + 128 = 127; adding first would give 126.1 and then 126.
  const Case cases[] = {
      {0.0f, 0, 128},
      {0.5f, 16384, 192},
      {-0.5f, -16384, 64},
      {1.9f / 32768, 1, 128},  // truncation, not rounding
      {-1.9f / 32768, -1, 128},
      {1.9f / 128, 486, 129},
      {-1.9f / 128, -486, 127},
      {nearOne, 32767, 255},
      {-nearOne, -32767, 1},
      {1.0f, 32767, 255},
      {-1.0f, -32768, 0},
      {1.5f, 32767, 255},
      {-1.5f, -32768, 0},
      {1e30f, 32767, 255},
      {-1e30f, -32768, 0},
      {std::numeric_limits<float>::infinity(), 32767, 255},
      {-std::numeric_limits<float>::infinity(), -32768, 0},
  };
  // Stereo: channel 1 carries the negated value, checking the interleaving as well.
  Decoder d16(Format(2, 16)), d8(Format(2, 8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    float left[2] = {c.value, 0.25f}, right[2] = {-c.value, -0.25f};
    float* pcm[2] = {left, right};
    const Case* negated = nullptr;
    // The expected value for channel 1 is looked up in the same table, so a new row needs a row
    // with the opposite sign, or the assertion below fails. Zero finds itself, as 0.0 equals -0.0.
    for (const Case& other : cases) {
      if (other.value == -c.value) negated = &other;
    }
    ASSERT_NE(negated, nullptr);

    uint8_t out16[8] = {}, out8[4] = {};
    // The counters start above zero to show that the conversions add to them: two stereo frames
    // add 8 bytes in 16-bit and 4 in 8-bit. The samples still go to the start of the buffer passed
    // in.
    uint32_t bytes16 = 3, bytes8 = 5;
    d16.decoder.Convert16(pcm, 2, out16, &bytes16);
    d8.decoder.Convert8(pcm, 2, out8, &bytes8);
    EXPECT_EQ(bytes16, 3u + 8);
    EXPECT_EQ(bytes8, 5u + 4);
    int16_t got[4];
    std::memcpy(got, out16, sizeof got);
    EXPECT_EQ(got[0], c.s16);
    EXPECT_EQ(got[1], negated->s16);
    EXPECT_EQ(got[2], 8192);
    EXPECT_EQ(got[3], -8192);
    EXPECT_EQ(out8[0], c.u8);
    EXPECT_EQ(out8[1], negated->u8);
    EXPECT_EQ(out8[2], 160);
    EXPECT_EQ(out8[3], 96);
  }
}

// Rewrites one page of an Ogg stream through `change` with a valid checksum, so that the damage
// reaches the decoder instead of the page layer.
Bytes ChangePage(const Bytes& ogg, int pageIndex, void (*change)(ogg_page&)) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
  std::memcpy(buffer, ogg.data(), ogg.size());
  ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
  Bytes out;
  ogg_page page;
  for (int index = 0; ogg_sync_pageout(&sync, &page) == 1; ++index) {
    // A negative pageIndex passes all pages to `change`, which can then choose by page number.
    if (index == pageIndex || pageIndex < 0) {
      // The page points into the sync state's buffer, so the edit happens in place. The checksum
      // is written into the header and has to follow the edit and precede the copying below.
      change(page);
      ogg_page_checksum_set(&page);
    }
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
  ogg_sync_clear(&sync);
  return out;
}

TEST_F(OggDecodeTest, DamagedStreamsAreRefusedOrEndCleanly) {
  const Bytes ogg = soundmaker::MakeOgg(Noise(3.0, 5));
  const std::string badData = "データの構築に失敗しました。ファイルが不正です";
  struct Case {
    const char* name;
    Bytes file;
    std::string message;  // empty: the sound opens and plays to its (early) end
  };
  Bytes flipped = ogg;
  flipped[flipped.size() / 2] ^= 0x40;  // inside an audio page: its checksum fails
  // In a Vorbis stream page 0 holds the identification header, whose byte 1 is the "v" of
  // "vorbis". Page 1 begins with the comment header, type 3; writing 5 there makes it claim to be
  // the setup header.
  const Case cases[] = {
      {"empty", {}, badData},
      {"cut inside the headers", Bytes(ogg.begin(), ogg.begin() + 100), badData},
      {"not an Ogg stream", soundmaker::MakeWav(Tone(0.2)), "return error [ ogg_sync_pageout() ]"},
      {"a damaged page", flipped, "return error [ ogg_sync_pageout() ]"},
      {"not Vorbis", ChangePage(ogg, 0, [](ogg_page& p) { p.body[1] = 'x'; }), badData},
      {"a damaged comment header", ChangePage(ogg, 1, [](ogg_page& p) { p.body[0] = 0x05; }),
       "return error [ vorbis_synthesis_headerin() ]"},
      {"cut part way", Bytes(ogg.begin(), ogg.begin() + ogg.size() * 3 / 5), ""},
      // Audio packets full of garbage behind valid checksums: libvorbis decodes or passes them over.
      {"garbage audio",
       ChangePage(ogg, -1,
                  [](ogg_page& p) {
                    // The first two pages stay as they are so that the headers still open the
                    // stream.
                    if (ogg_page_pageno(&p) < 2) return;
                    // The cast keeps the low eight bits: byte 0 becomes 11, and byte 7 becomes 270
                    // - 256 = 14.
                    for (long i = 0; i < p.body_len; ++i) p.body[i] = static_cast<unsigned char>(i * 37 + 11);
                  }),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    Decoder d(Format(1, 16));
    if (!c.message.empty()) {
      EXPECT_EQ(OpenMember(d, c.file), 0);
      // Comparing the whole list also proves that the failure showed exactly one box; that is why
      // the list is cleared for each case.
      EXPECT_EQ(messages_, std::vector<std::string>{c.message});
      int32_t status = 0;
      // Starts at 1 so that the 0 expected below must have been written by GetData.
      uint32_t bytes = 1;
      EXPECT_EQ(d.decoder.GetData(&status, &bytes), 0) << "nothing to decode after a failed open";
      EXPECT_EQ(bytes, 0u);
      continue;
    }
    ASSERT_EQ(OpenMember(d, c.file), 1);
    EXPECT_LE(d.decoder.GetTotalBytes(), 3u * 88200);
    const Bytes decoded = DecodeAll(d, 6);
    // Three seconds of sound at most, plus one buffer for an end that is only reported with
    // silence.
    EXPECT_LE(decoded.size(), 4u * 88200);
    EXPECT_TRUE(messages_.empty());
  }
  // A stream cut part way plays the whole pages it still has, exactly.
  Decoder d(Format(1, 16));
  const Bytes cut(ogg.begin(), ogg.begin() + ogg.size() * 3 / 5);
  ASSERT_EQ(OpenMember(d, cut), 1);
  const Bytes reference = ReferenceDecode(cut, 2);
  EXPECT_EQ(d.decoder.GetTotalBytes(), reference.size());
  // Makes sure the cut stream still fills more than one buffer, so the comparison crosses a buffer
  // boundary.
  EXPECT_GT(reference.size(), 88200u);
  ExpectSameSound(DecodeAll(d), reference, 16);
}

TEST_F(OggDecodeTest, ByteSourceReadsOnlyItsMember) {
  const std::string path = temp_ / "archive.bin";
  WriteHostFile(path, "AAAA0123456789ZZZZ");
  handle_ = platform::OpenFileForRead(path);
  ASSERT_NE(handle_, 0);
  // The member is the ten digits at bytes 4 to 13, with other letters on both sides.
  platform::SeekFile(handle_, 4, platform::SeekOrigin::Begin, nullptr);
  COggFileUser source;
  EXPECT_FALSE(source.IsOpen());
  ASSERT_EQ(source.Open(handle_, 10, 4), 1);
  EXPECT_TRUE(source.IsOpen());

  struct Step {
    uint32_t ask;
    const char* expect;
  };
  // The second request asks for 100 bytes but only 4 of the member's 10 are left, so it must stop
  // before the Z that follows in the file.
  const Step steps[] = {{6, "012345"}, {100, "6789"}, {5, ""}};
  for (const Step& step : steps) {
    char buffer[128] = {};
    // Reading short or at the end is still a success; only GetLastCount tells how much came. The
    // buffer is zeroed for each step, which ends the string for the comparison.
    EXPECT_EQ(source.Read(buffer, step.ask), 1);
    EXPECT_EQ(source.GetLastCount(), std::strlen(step.expect));
    EXPECT_STREQ(buffer, step.expect);
  }
  // Tell gives the position in the whole file: 4 + 10 = 14, and 4 again after Rewind.
  EXPECT_EQ(source.Tell(), 14u);
  ASSERT_EQ(source.Rewind(), 1);
  EXPECT_EQ(source.Tell(), 4u);
  char buffer[16] = {};
  EXPECT_EQ(source.Read(buffer, 3), 1);
  EXPECT_STREQ(buffer, "012");
  source.Close();
  EXPECT_FALSE(source.IsOpen());
  // After Close a read still returns 1 but delivers nothing, the same answer as at the end of the
  // member.
  EXPECT_EQ(source.Read(buffer, 3), 1);
  EXPECT_EQ(source.GetLastCount(), 0u);
}

}  // namespace
