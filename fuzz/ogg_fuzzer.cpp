// An Ogg Vorbis sound through the engine's own decoder: its length scanned, headers and loop
// comments read, decoded a second at a time into channels of two formats (16-bit stereo, 8-bit
// mono) and decoded again from its start as a loop restarts it; then played by the polling Ogg
// voice player for a little over a second of mixed output.
//
// Ogg pages carry a checksum, and libogg drops a page whose checksum does not match before any of
// the engine's code sees it: the checksums of the input's whole pages are set again first, so that
// a mutation reaches the headers, the loop comments and the granule positions the engine reads.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/ogg_decode.h"
#include "media/ogg_sound.h"
#include "platform/file_system.h"
#include "support/fuzz_host.h"
#include "support/pull_mode_device.h"

namespace {

constexpr int kSecondsDecoded = 4;
constexpr uint32_t kFramesPlayed = 55125;
const platform::WaveFormat kMono8{1, 1, 44100, 44100, 1, 8, 0};
const platform::WaveFormat kVoice{1, 1, 44100, 88200, 2, 16, 0};

void RepairPageChecksums(std::vector<uint8_t>& bytes) {
  constexpr size_t kFixedHeader = 27;  // "OggS" up to the segment count
  constexpr size_t kSegmentCount = 26;
  for (size_t at = 0; at + kFixedHeader <= bytes.size();) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const size_t header = kFixedHeader + bytes[at + kSegmentCount];
    if (at + header > bytes.size()) return;
    size_t body = 0;
    for (size_t i = kFixedHeader; i < header; ++i) body += bytes[at + i];
    if (at + header + body > bytes.size()) return;
    ogg_page page{&bytes[at], static_cast<long>(header), &bytes[at + header], static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    at += header + body;
  }
}

// A second at a time until the stream is delivered or kSecondsDecoded have come.
void DecodeSeconds(COggDecodeUser& decoder) {
  for (int second = 0; second < kSecondsDecoded; ++second) {
    int32_t status = 0;
    uint32_t bytes = 0;
    if (!decoder.GetData(&status, &bytes) || status >= COggDecodeBase::kStatusDelivered) return;
  }
}

void Decode(const platform::WaveFormat& format, platform::FileHandle handle, uint32_t size) {
  // The players' buffers, kept between inputs as a player keeps them between sounds.
  static std::vector<uint8_t> carry(COggSoundThread::kCarryBytes);
  static std::vector<uint8_t> output(pull_mode::kStereo16.avgBytesPerSec);
  COggDecodeUser decoder;
  if (!decoder.Init(format, carry.data(), static_cast<uint32_t>(carry.size()), output.data(), format.avgBytesPerSec)) {
    return;
  }
  platform::SeekFile(handle, 0, platform::SeekOrigin::Begin, nullptr);
  SoundLoop loop{};
  if (!decoder.Open(handle, size, 0, &loop)) return;
  decoder.GetTotalBytes();
  DecodeSeconds(decoder);
  decoder.Reset();
  if (decoder.Open(0, size, 0, nullptr)) DecodeSeconds(decoder);
}

void Play(platform::FileHandle handle, uint32_t size) {
  static COggSoundThread& player = fuzz::MakeProcessPlayer<COggSoundThread>(kVoice, 0);
  if (player.OpenOgg(handle, 0, size) == 1 && player.Play() == 1) pull_mode::Pull(player, kFramesPlayed);
  player.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  fuzz::StartPullModeDevice();
  std::vector<uint8_t> bytes(data, data + size);
  RepairPageChecksums(bytes);
  const std::string path = host.GameFile("fuzz.ogg");
  fuzz::Host::WriteBytes(path, bytes.data(), bytes.size());
  const platform::FileHandle handle = platform::OpenFileForRead(path);
  if (!handle) return 0;
  Decode(pull_mode::kStereo16, handle, static_cast<uint32_t>(size));
  Decode(kMono8, handle, static_cast<uint32_t>(size));
  Play(handle, static_cast<uint32_t>(size));
  platform::CloseFile(handle);
  return 0;
}
