// The Ogg decoder's byte source: a window (start offset, size) over an open file, normally one
// member of the voice archive. Reads go through the file's own position, so the owner hands in a
// handle of its own (a duplicate has its own position) already placed at the member's start.
#pragma once
#include <cstdint>

#include "platform/file_system.h"

class COggFileBase {
 public:
  static constexpr uint32_t kReadPiece = 2048;

  COggFileBase() = default;
  COggFileBase(const COggFileBase&) = delete;
  COggFileBase& operator=(const COggFileBase&) = delete;
  virtual ~COggFileBase() = default;

  virtual int Open(platform::FileHandle handle, uint32_t size, uint32_t startOffset);  // 1
  virtual void Close();
  // Reads up to n bytes (never past the member's end); 0 only when the file refused a read.
  virtual int Read(void* buffer, uint32_t n);
  virtual int Rewind();                 // back to the member's first byte
  virtual int Seek(uint32_t position);  // moves the file only; the read position stays
  virtual uint32_t Tell();              // the file's absolute position
  virtual uint32_t GetLastCount();      // bytes moved by the last Read
  virtual bool IsOpen();

 protected:
  platform::FileHandle handle_ = 0;
  uint32_t startOffset_ = 0;
  uint32_t size_ = 0;
  uint32_t piece_ = kReadPiece;
  uint32_t lastCount_ = 0;
  uint32_t position_ = 0;
};

class COggFileUser : public COggFileBase {};
