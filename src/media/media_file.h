// A movie member as a random-access byte source: the media stream after the member's optional
// "VSD1" header, read either from the archive file through a handle of its own or, for a member
// that had to be expanded first, from memory. Reads and seeks are serialised; Lock/Unlock let a
// reader keep a seek and its read together.
//
// Beyond the plain layout the header length is checked against the member (a header that would
// pass the member's end is refused, as a truncated one is) and a read that reaches the end
// reports the count it really read.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/critical_section.h"
#include "platform/file_system.h"
#include "platform/movie_graph.h"

class CArchiveManager;

class CMediaFile {
 public:
  enum : int32_t { kOk = 0, kFalse = 1, kFail = static_cast<int32_t>(0x80004005) };

  CMediaFile() = default;
  ~CMediaFile();
  CMediaFile(const CMediaFile&) = delete;
  CMediaFile& operator=(const CMediaFile&) = delete;

  // Takes ownership of the handle (even when it fails) and serves the member at memberOffset,
  // memberSize bytes long. kFail when the header is short or its length passes the member.
  int32_t Open(platform::FileHandle handle, uint64_t memberOffset, uint64_t memberSize);
  // The same over a member held in memory.
  int32_t OpenMemory(std::vector<uint8_t> member);

  // kFalse, changing nothing, for a position past the end.
  int32_t SetPointer(uint64_t position);
  // Reads up to `bytes` from the position (cut at the end); *read is the count really read.
  // kFail when the file cannot be read.
  int32_t Read(void* buffer, uint32_t bytes, uint32_t* read);
  uint64_t Size();
  void Lock() { section_.Enter(); }
  void Unlock() { section_.Leave(); }

 private:
  void Close();
  // The first `count` bytes of the member; false when it has fewer.
  bool ReadMemberStart(uint64_t at, void* buffer, uint32_t count);
  int32_t TakeHeader();

  CCriticalSection section_;
  platform::FileHandle handle_ = 0;
  std::vector<uint8_t> memory_;
  uint64_t memberSize_ = 0;
  uint64_t size_ = 0;       // of the media stream
  uint64_t position_ = 0;   // within the media stream
  uint64_t dataStart_ = 0;  // where the media stream begins: in the file, or in memory_
};

// The graph's byte source over a media file: each read is a seek and a read under its lock.
std::shared_ptr<platform::IMovieByteSource> MakeMovieByteSource(std::shared_ptr<CMediaFile> file);

// Opens the member `name` of the movie archive into the file. Members of an uncompressed archive
// are served from the archive file through a duplicate handle; a compressed archive's members are
// read whole through its expansion and served from memory. Throws what the archive throws for a
// missing member; answers the media file's result.
int32_t OpenMovieMember(CArchiveManager& archive, bool compressed, const std::string& name, CMediaFile* file);
