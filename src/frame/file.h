// The engine's plain file object. Names are engine paths (Shift-JIS, '\' or '/'): absolute ones
// are the folders the engine built, relative ones are game-data names inside the game folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

using FileHandle = platform::FileHandle;

enum : uint32_t { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
enum : uint32_t { CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_EXISTING = 3, OPEN_ALWAYS = 4, TRUNCATE_EXISTING = 5 };

class CFile {
 public:
  // Opening for writing retries this often, this many ms apart, while the file is held by another.
  static constexpr int kWriteOpenAttempts = 10;
  static constexpr uint32_t kWriteOpenRetryMs = 10;

  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();

  virtual void Attach(FileHandle handle);
  virtual int OpenRead(const std::string& name);
  virtual int OpenWrite(const std::string& name, uint32_t disposition);
  virtual int CloseHandle(FileHandle* handle);
  virtual int Close();
  virtual int Read(void* buffer, uint32_t count);
  virtual int Write(const void* buffer, uint32_t count);
  virtual int Seek(int32_t distance, uint32_t method);
  virtual uint32_t GetSize();
  virtual FileHandle DuplicateHandle();
  virtual uint32_t GetPosition();

  // "%d.%02d.%02d %2d:%02d:%02d" of the last write, in UTC; empty when it cannot be read.
  std::string GetLastWriteTimeText();

  FileHandle GetHandle() const { return handle_; }
  uint32_t GetMoved() const { return moved_; }  // bytes moved by the last read or write
  uint32_t GetSizeHigh() const { return sizeHigh_; }

 protected:
  FileHandle handle_ = 0;
  uint32_t moved_ = 0;
  uint32_t sizeHigh_ = 0;
};

// Replaces a whole file durably (see platform::DurableFileWriter). Opening the temporary file
// follows the write-open retry rule. 1 on success; 0 on failure (LastFileError says why).
int WriteWholeFile(const std::string& name, const void* data, size_t size);
enum class WholeFileRead {
  kRead,
  kNotFound,   // the file (or its folder) is not there
  kNotOpened,  // it is there but could not be opened
  kNotRead,    // opened, but the read failed or the file is too large for memory
};
// Reads the whole file at an engine path.
WholeFileRead ReadWholeFile(const std::string& enginePath, std::vector<uint8_t>* bytes);

// Begins a durable write of the file at an engine path, with the write-open retry rule.
bool BeginDurableWrite(platform::DurableFileWriter& writer, const std::string& name);

// Shift-JIS text for a file error code (the Windows numbers the file layer reports), which the
// messages about files that cannot be written carry.
std::string FileErrorText(uint32_t error);
