/*
 * Serves a byte range of an open file as if it were a file by itself. Open records the range
 * without moving the handle, so the first Read starts wherever the caller placed it; position_
 * then counts the bytes delivered and bounds later reads. Rewind moves the file and the count
 * together, while Seek moves the file alone.
 */
#include "media/ogg_file.h"

#include <algorithm>

int COggFileBase::Open(platform::FileHandle handle, uint32_t size, uint32_t startOffset) {
  handle_ = handle;
  size_ = size;
  startOffset_ = startOffset;
  piece_ = kReadPiece;
  position_ = 0;
  lastCount_ = 0;
  return 1;
}

void COggFileBase::Close() {
  handle_ = 0;
  startOffset_ = 0;
  size_ = 0;
  position_ = 0;
  lastCount_ = 0;
}

int COggFileBase::Read(void* buffer, uint32_t n) {
  // With size_ 5000 and position_ 4096, a request for 4096 becomes 904. The comparison comes first
  // so that the unsigned subtraction cannot wrap.
  n = std::min(n, size_ > position_ ? size_ - position_ : 0u);
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t arrived = 0;
  int result = 1;
  while (arrived < n) {
    uint32_t moved = 0;
    if (!platform::ReadFromFile(handle_, out + arrived, std::min(piece_, n - arrived), &moved)) {
      result = 0;
      break;
    }
    if (moved == 0) break;  // the file ended before the member did
    arrived += moved;
  }
  lastCount_ = arrived;
  position_ += arrived;
  return result;
}

int COggFileBase::Rewind() {
  if (!Seek(0)) return 0;
  position_ = 0;
  return 1;
}

int COggFileBase::Seek(uint32_t position) {
  return platform::SeekFile(handle_, int64_t{startOffset_} + position, platform::SeekOrigin::Begin, nullptr) ? 1 : 0;
}

uint32_t COggFileBase::Tell() {
  uint64_t position = 0;
  if (!platform::SeekFile(handle_, 0, platform::SeekOrigin::Current, &position)) return 0xFFFFFFFF;
  return static_cast<uint32_t>(position);
}

uint32_t COggFileBase::GetLastCount() {
  // The count of a read that started at position_ - lastCount_; it cannot pass the member's end.
  const uint32_t readStart = position_ - lastCount_;
  return std::min(lastCount_, size_ > readStart ? size_ - readStart : 0u);
}

bool COggFileBase::IsOpen() { return handle_ != 0 && size_ > 0; }
