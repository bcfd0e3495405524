#include "media/ogg_decode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/message_box.h"

namespace {

constexpr int kMaxChannels = 8;

// The error box of the sound objects: topmost, so that it shows over a full screen.
void ShowError(const char* text) {
  platform::ShowMessageBox(text, "エラー", platform::kMbTopMost | platform::kMbIconHand);
}

constexpr const char* kBadData = "データの構築に失敗しました。ファイルが不正です";

// The number whose digits start at `from` (leading digits only; none gives 0). An overlong number
// stays at the largest positive 32-bit value instead of wrapping round to a small one.
uint32_t LeadingNumber(std::string_view text, size_t from) {
  uint32_t value = 0;
  for (size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<uint64_t>(uint64_t{value} * 10 + static_cast<uint32_t>(text[i] - '0'), 0x7FFFFFFF);
  }
  return value;
}

}  // namespace

COggDecodeBase::COggDecodeBase() = default;

COggDecodeBase::~COggDecodeBase() { ClearCodec(); }

int COggDecodeBase::Init(const platform::WaveFormat& format, uint8_t* carry, uint32_t carrySize, uint8_t* output,
                         uint32_t outputSize) {
  if (opened_) return 1;
  if (format.channels < 1 || format.channels > kMaxChannels) return 0;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return 0;
  const uint32_t frame = format.channels * (format.bitsPerSample / 8u);
  // Whole frames only, so that a frame never straddles two deliveries.
  outputSize -= outputSize % frame;
  carrySize -= carrySize % frame;
  if (output == nullptr || outputSize == 0 || (carry == nullptr && carrySize != 0)) return 0;
  file_.reset(new (std::nothrow) COggFileUser);
  if (!file_) {
    ShowError("作業用メモリの確保に失敗しました。");
    return 0;
  }
  format_ = format;
  format_.blockAlign = static_cast<uint16_t>(frame);
  carry_ = carry;
  carrySize_ = carrySize;
  output_ = output;
  outputSize_ = outputSize;
  opened_ = 1;
  return 1;
}

int COggDecodeBase::Open(platform::FileHandle handle, uint32_t size, uint32_t startOffset, SoundLoop* loop) {
  if (!opened_) return 0;
  // An Open without a Reset before it must not keep the last stream's state alive.
  ClearCodec();
  if (handle != 0) {
    file_->Open(handle, size, startOffset);
    if (!ScanLength()) return 0;
  } else if (!file_->Rewind()) {
    return 0;
  }
  if (!ReadHeaders()) return 0;
  if (vorbis_synthesis_init(&dsp_, &info_) != 0 || vorbis_block_init(&dsp_, &block_) != 0) {
    ShowError(kBadData);
    return 0;
  }
  synthesis_ = true;
  if (handle != 0 && loop != nullptr) ReadLoopComments(loop);
  outputFill_ = 0;
  carried_ = 0;
  ending_ = false;
  status_ = kStatusDecoding;
  return 1;
}

void COggDecodeBase::Reset() {
  totalBytes_ = 0;
  status_ = kStatusClosed;
  ClearCodec();
}

void COggDecodeBase::ClearCodec() {
  // Each clear accepts a state that was never built (all zero) and leaves it all zero again.
  ogg_stream_clear(&stream_);
  vorbis_block_clear(&block_);
  vorbis_dsp_clear(&dsp_);
  vorbis_comment_clear(&comment_);
  vorbis_info_clear(&info_);
  ogg_sync_clear(&sync_);
  synthesis_ = false;
  ending_ = false;
}

uint32_t COggDecodeBase::Tell() { return file_ ? file_->Tell() : 0xFFFFFFFF; }

uint32_t COggDecodeBase::GetTotalBytes() { return totalBytes_; }

COggDecodeBase::Feed COggDecodeBase::FeedInput() {
  char* buffer = ogg_sync_buffer(&sync_, inputPiece_);
  if (buffer == nullptr) return Feed::Failed;
  file_->Read(buffer, inputPiece_);  // a refused read delivers what arrived; none ends the input
  const uint32_t count = file_->GetLastCount();
  if (ogg_sync_wrote(&sync_, static_cast<long>(count)) != 0) {
    ShowError("return error [ ogg_sync_wrote() ]");
    return Feed::Failed;
  }
  return count == 0 ? Feed::Exhausted : Feed::Wrote;
}

COggDecodeBase::Next COggDecodeBase::NextPage() {
  for (;;) {
    const int result = ogg_sync_pageout(&sync_, &page_);
    if (result == 1) return Next::Page;
    if (result < 0) {  // lost framing or a page whose checksum fails: the data is damaged
      ShowError("return error [ ogg_sync_pageout() ]");
      return Next::Failed;
    }
    switch (FeedInput()) {
      case Feed::Wrote:
        break;
      case Feed::Exhausted:
        return Next::Exhausted;
      case Feed::Failed:
        return Next::Failed;
    }
  }
}

int COggDecodeBase::ScanLength() {
  ogg_sync_clear(&sync_);
  ogg_sync_init(&sync_);
  int64_t lastGranule = 0;
  Next next;
  while ((next = NextPage()) == Next::Page) {
    const int64_t granule = ogg_page_granulepos(&page_);
    if (granule >= 0) lastGranule = granule;  // -1: no packet ends on this page
  }
  ogg_sync_clear(&sync_);
  if (next == Next::Failed) return 0;
  // A length that does not fit the 32-bit byte count is cut to the largest whole frame count.
  const uint64_t maxSamples = 0xFFFFFFFFu / format_.blockAlign;
  totalBytes_ =
      SamplesToBytes(static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(lastGranule), maxSamples)));
  return file_->Rewind();
}

bool COggDecodeBase::NextHeaderPage() {
  const Next next = NextPage();
  // Input that ends before the headers do is no Vorbis stream; a failed read said so already.
  if (next == Next::Exhausted) ShowError(kBadData);
  return next == Next::Page;
}

int COggDecodeBase::ReadHeaders() {
  ogg_sync_clear(&sync_);
  ogg_sync_init(&sync_);
  vorbis_info_init(&info_);
  vorbis_comment_init(&comment_);

  if (!NextHeaderPage()) return 0;
  if (ogg_stream_init(&stream_, ogg_page_serialno(&page_)) != 0) {
    ShowError("return error [ ogg_stream_init() ]");
    return 0;
  }
  if (ogg_stream_pagein(&stream_, &page_) != 0) {
    ShowError("return error [ ogg_stream_pagein() ]");
    return 0;
  }
  if (ogg_stream_packetout(&stream_, &packet_) != 1) {
    ShowError("return error [ ogg_stream_packetout() ]");
    return 0;
  }
  if (vorbis_synthesis_headerin(&info_, &comment_, &packet_) < 0) {  // not Vorbis at all
    ShowError(kBadData);
    return 0;
  }
  // The comment and setup headers follow, possibly over several pages.
  for (int headers = 1; headers < 3;) {
    const int result = ogg_stream_packetout(&stream_, &packet_);
    if (result < 0) {
      ShowError("return error [ ogg_stream_packetout() ]");
      return 0;
    }
    if (result == 1) {
      if (vorbis_synthesis_headerin(&info_, &comment_, &packet_) < 0) {
        ShowError("return error [ vorbis_synthesis_headerin() ]");
        return 0;
      }
      ++headers;
      continue;
    }
    if (!NextHeaderPage()) return 0;
    if (ogg_stream_pagein(&stream_, &page_) != 0) {
      ShowError("return error [ ogg_stream_pagein() ]");
      return 0;
    }
  }
  return 1;
}

bool COggDecodeBase::PourPcm() {
  const uint32_t frame = format_.blockAlign;
  const int channels = format_.channels;
  float** pcm = nullptr;
  int available;
  while ((available = vorbis_synthesis_pcmout(&dsp_, &pcm)) > 0) {
    // The channel's format decides the layout: a stream with fewer channels repeats its last
    // one, one with more gives up the rest.
    float* source[kMaxChannels];
    for (int c = 0; c < channels; ++c) source[c] = pcm[std::min(c, info_.channels - 1)];
    const uint32_t samples = static_cast<uint32_t>(available);
    const uint32_t toOutput = std::min(samples, (outputSize_ - outputFill_) / frame);
    const uint32_t toCarry = std::min(samples - toOutput, (carrySize_ - carried_) / frame);
    auto convert = [&](uint32_t count, uint8_t* dest, uint32_t* bytes) {
      if (format_.bitsPerSample == 8) {
        Convert8(source, static_cast<int>(count), dest, bytes);
      } else {
        Convert16(source, static_cast<int>(count), dest, bytes);
      }
      for (int c = 0; c < channels; ++c) source[c] += count;
    };
    if (toOutput > 0) convert(toOutput, output_ + outputFill_, &outputFill_);
    if (toCarry > 0) convert(toCarry, carry_ + carried_, &carried_);
    const uint32_t taken = toOutput + toCarry;
    if (taken > 0) vorbis_synthesis_read(&dsp_, static_cast<int>(taken));
    if (taken < samples) return false;  // both buffers full: the rest waits in libvorbis
  }
  return true;
}

COggDecodeBase::Pages COggDecodeBase::DecodePages(bool toEnd) {
  MoveCarried();  // what was carried over comes first

  for (;;) {
    if (!PourPcm()) return Pages::Full;
    const int result = ogg_stream_packetout(&stream_, &packet_);
    if (result < 0) {
      ShowError("return error [ ogg_stream_packetout() ]");
      return Pages::Failed;
    }
    if (result == 1) {
      // A packet libvorbis refuses (not audio, damaged) is passed over, as players do.
      if (vorbis_synthesis(&block_, &packet_) == 0) vorbis_synthesis_blockin(&dsp_, &block_);
      continue;
    }
    // The page is used up: the next one, unless the stream ended or the buffer is full.
    if (ending_) return Pages::Ended;
    if (!toEnd && outputSize_ - outputFill_ < format_.blockAlign) return Pages::Full;
    switch (NextPage()) {
      case Next::Page:
        break;
      case Next::Exhausted:
        return Pages::Ended;
      case Next::Failed:
        return Pages::Failed;
    }
    if (ogg_stream_pagein(&stream_, &page_) != 0) {
      ShowError("return error [ ogg_stream_pagein() ]");
      return Pages::Failed;
    }
    if (ogg_page_eos(&page_)) ending_ = true;
  }
}

void COggDecodeBase::EndStream() {
  status_ = carried_ > 0 ? kStatusEndedCarrying : kStatusDelivered;
  if (status_ == kStatusDelivered) {
    // The last buffer is made a whole second, as FlushEnd makes the ones after it.
    const uint32_t second = OneSecond();
    if (outputFill_ < second) {
      std::memset(output_ + outputFill_, Silence(), second - outputFill_);
      outputFill_ = second;
    }
  }
}

int COggDecodeBase::Decode(uint32_t* bytes) {
  *bytes = 0;
  if (!synthesis_) return 0;
  const Pages pages = DecodePages(false);
  if (pages != Pages::Full) EndStream();  // a damaged stream ends where the damage starts
  *bytes = outputFill_;
  return pages == Pages::Failed ? 0 : 1;
}

int COggDecodeBase::DecodeToEnd(int32_t* status, uint32_t* bytes) {
  *bytes = 0;
  if (!synthesis_) {
    *status = status_;
    return 0;
  }
  outputFill_ = 0;
  const Pages pages = DecodePages(true);
  status_ = kStatusDelivered;
  *status = status_;
  *bytes = outputFill_;
  outputFill_ = 0;
  return pages == Pages::Failed ? 0 : 1;
}

int COggDecodeBase::GetData(int32_t* status, uint32_t* bytes) {
  *bytes = 0;
  if (!synthesis_) {
    *status = status_;
    return 0;
  }
  outputFill_ = 0;
  int result = 1;
  if (status_ >= kStatusEndedCarrying) {
    result = FlushEnd(bytes);
  } else if (carried_ >= outputSize_) {
    result = DrainCarry(bytes);
  } else {
    result = Decode(bytes);
  }
  outputFill_ = 0;
  *status = status_;
  return result;
}

uint32_t COggDecodeBase::MoveCarried() {
  if (carried_ == 0) return 0;  // the carry buffer may be absent
  const uint32_t moved = std::min(carried_, outputSize_ - outputFill_);
  std::memcpy(output_ + outputFill_, carry_, moved);
  std::memmove(carry_, carry_ + moved, carried_ - moved);
  carried_ -= moved;
  outputFill_ += moved;
  return moved;
}

int COggDecodeBase::DrainCarry(uint32_t* bytes) {
  MoveCarried();
  *bytes = outputFill_;
  return 1;
}

int COggDecodeBase::FlushEnd(uint32_t* bytes) {
  const uint32_t moved = MoveCarried();
  if (carried_ == 0) status_ = kStatusDelivered;
  const uint32_t second = OneSecond();
  if (outputFill_ < second) std::memset(output_ + outputFill_, Silence(), second - outputFill_);
  if (moved == 0) status_ = kStatusSilence;
  outputFill_ = std::max(outputFill_, second);
  *bytes = outputFill_;
  return 1;
}

uint32_t COggDecodeBase::OneSecond() const {
  const uint32_t second = std::min(format_.avgBytesPerSec, outputSize_);
  return second - second % format_.blockAlign;
}

uint32_t COggDecodeBase::SamplesToBytes(uint32_t samples) {
  return samples * format_.channels * (format_.bitsPerSample / 8u);
}

void COggDecodeBase::Convert8(float* const* pcm, int samples, uint8_t* dest, uint32_t* bytes) {
  const int channels = format_.channels;
  // Clamping before the conversion gives the same result as after it and keeps the conversion
  // defined for any float (a NaN becomes the top value).
  for (int c = 0; c < channels; ++c) {
    const float* source = pcm[c];
    uint8_t* out = dest + c;
    for (int i = 0; i < samples; ++i) {
      float value = source[i] * 128.0f;
      value = value < 127.0f ? value : 127.0f;
      value = value > -128.0f ? value : -128.0f;
      out[i * channels] = static_cast<uint8_t>(static_cast<int32_t>(value) + 128);
    }
  }
  *bytes += static_cast<uint32_t>(channels * samples);
}

namespace {

inline int16_t To16(float value) {
  value *= 32768.0f;
  value = value < 32767.0f ? value : 32767.0f;
  value = value > -32768.0f ? value : -32768.0f;
  return static_cast<int16_t>(value);
}

}  // namespace

void COggDecodeBase::Convert16(float* const* pcm, int samples, uint8_t* dest, uint32_t* bytes) {
  const int channels = format_.channels;
  if (channels == 1) {
    // Voices are mono: a contiguous loop the compiler turns into vector code.
    const float* source = pcm[0];
    for (int i = 0; i < samples; ++i) {
      const int16_t sample = To16(source[i]);
      std::memcpy(dest + static_cast<size_t>(i) * 2, &sample, 2);
    }
  } else {
    for (int c = 0; c < channels; ++c) {
      const float* source = pcm[c];
      uint8_t* out = dest + c * 2;
      for (int i = 0; i < samples; ++i) {
        const int16_t sample = To16(source[i]);
        std::memcpy(out + static_cast<size_t>(i) * channels * 2, &sample, 2);
      }
    }
  }
  *bytes += static_cast<uint32_t>(channels * samples * 2);
}

void COggDecodeBase::ReadLoopComments(SoundLoop* loop) {
  static constexpr std::string_view kStart = "SampleStart=";
  static constexpr std::string_view kEnd = "SampleEnd=";
  for (int i = 0; i < comment_.comments; ++i) {
    if (comment_.user_comments[i] == nullptr || comment_.comment_lengths[i] < 0) continue;
    const std::string_view text(comment_.user_comments[i], static_cast<size_t>(comment_.comment_lengths[i]));
    // The number is read where it follows a leading key, wherever the key stands.
    if (text.find(kStart) != std::string_view::npos) loop->start = LeadingNumber(text, kStart.size());
    if (text.find(kEnd) != std::string_view::npos) loop->end = LeadingNumber(text, kEnd.size());
  }
}
