// The Ogg Vorbis decoder of the voice players: turns one Ogg Vorbis member into interleaved PCM
// of the channel's format, one output buffer (one second) at a time. libogg frames the pages and
// packets and libvorbis decodes them; this object feeds them in 4096-byte pieces from its byte
// source, converts the floats, and keeps what does not fit the output buffer in a carry buffer
// for the next call. It also reports the decoded length (from the last page's granule position)
// and the loop points written in the stream's comments.
//
// Every operation returns 1 or 0; a failure inside libogg or libvorbis is reported in a message
// box naming the call, which is the only report (the players turn a 0 into their own error code).
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <memory>

#include "media/ogg_file.h"
#include "media/sound_loop.h"
#include "platform/file_system.h"
#include "platform/sound_device.h"

class COggDecodeBase {
 public:
  // Status of the stream as GetData reports it.
  enum : int32_t {
    kStatusClosed = -1,
    kStatusDecoding = 0,
    kStatusEndedCarrying = 1,  // the stream ended; the carry buffer still holds data
    kStatusDelivered = 2,      // everything delivered (the last buffer may end in silence)
    kStatusSilence = 3,        // nothing was left: the buffer is silence only
  };
  static constexpr uint32_t kInputPiece = 4096;

  COggDecodeBase();
  COggDecodeBase(const COggDecodeBase&) = delete;
  COggDecodeBase& operator=(const COggDecodeBase&) = delete;
  virtual ~COggDecodeBase();

  // Once only. The buffers stay the caller's; the output buffer should hold one second of the
  // format (the end of the stream is padded to one second).
  virtual int Init(const platform::WaveFormat& format, uint8_t* carry, uint32_t carrySize, uint8_t* output,
                   uint32_t outputSize);
  // With a handle: a new member of `size` bytes at `startOffset` (the handle placed there); its
  // length is measured and its loop comments go into *loop. With 0: the same member again from
  // its first byte (after Reset), for a loop's restart; *loop is left alone.
  virtual int Open(platform::FileHandle handle, uint32_t size, uint32_t startOffset, SoundLoop* loop);
  virtual void Reset();
  virtual uint32_t Tell();
  virtual uint32_t GetTotalBytes();
  virtual int DecodeToEnd(int32_t* status, uint32_t* bytes);
  virtual int GetData(int32_t* status, uint32_t* bytes);
  virtual int ScanLength();
  virtual int ReadHeaders();
  virtual int Decode(uint32_t* bytes);
  virtual int DrainCarry(uint32_t* bytes);
  virtual int FlushEnd(uint32_t* bytes);
  virtual uint32_t SamplesToBytes(uint32_t samples);
  // Writes `samples` frames of the format's channels (one float array per channel) at dest,
  // interleaved, and adds the bytes written to *bytes.
  virtual void Convert8(float* const* pcm, int samples, uint8_t* dest, uint32_t* bytes);
  virtual void Convert16(float* const* pcm, int samples, uint8_t* dest, uint32_t* bytes);
  virtual void ReadLoopComments(SoundLoop* loop);

  int32_t Status() const { return status_; }

 protected:
  enum class Feed { Wrote, Exhausted, Failed };
  enum class Next { Page, Exhausted, Failed };
  enum class Pages { Full, Ended, Failed };
  Feed FeedInput();
  Next NextPage();
  // The next page while the headers are read; false (after the message) when there is none.
  bool NextHeaderPage();
  void ClearCodec();
  // Takes decoded samples out of libvorbis into the output buffer, then the carry buffer. False
  // when both are full and samples wait.
  bool PourPcm();
  // Page by page until the output buffer is full (or, with toEnd, until the stream ends).
  Pages DecodePages(bool toEnd);
  // Sets the end status; with nothing carried the buffer is padded to one second.
  void EndStream();
  uint32_t MoveCarried();  // carried bytes into the output buffer's free space
  uint32_t OneSecond() const;
  uint8_t Silence() const { return format_.bitsPerSample == 8 ? 127 : 0; }

  uint8_t opened_ = 0;
  platform::WaveFormat format_{};
  uint32_t totalBytes_ = 0;
  uint32_t inputPiece_ = kInputPiece;
  uint8_t* carry_ = nullptr;
  uint32_t carrySize_ = 0;
  uint32_t carried_ = 0;
  uint8_t* output_ = nullptr;
  uint32_t outputSize_ = 0;
  uint32_t outputFill_ = 0;
  int32_t status_ = kStatusClosed;
  ogg_sync_state sync_{};
  ogg_page page_{};
  ogg_stream_state stream_{};
  ogg_packet packet_{};
  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  std::unique_ptr<COggFileUser> file_;
  bool synthesis_ = false;  // dsp_ and block_ built for the current headers
  bool ending_ = false;     // the end-of-stream page is in the stream state
};

class COggDecodeUser : public COggDecodeBase {};
