/*
 * Gives random access to the media stream inside a movie member, from the archive file or from
 * memory. OpenMovieMember picks the source and opens the media file, which steps over the optional
 * header once; from then on positions count from the stream's start and dataStart_ turns them into
 * real offsets. A non-zero handle_ means the file is the source, otherwise memory_ is. The movie
 * graph reads through the byte source wrapped around it.
 */
#include "media/media_file.h"

#include <algorithm>
#include <cstring>

#include "frame/archive_manager.h"

namespace {
constexpr uint32_t kHeaderFixedBytes = 8;  // the magic and the header length
}

CMediaFile::~CMediaFile() { Close(); }

void CMediaFile::Close() {
  if (handle_) platform::CloseFile(handle_);
  handle_ = 0;
  memory_.clear();
  memberSize_ = size_ = position_ = dataStart_ = 0;
}

// Works only until TakeHeader moves dataStart_, since the offset counts from the start of the
// member.
bool CMediaFile::ReadMemberStart(uint64_t at, void* buffer, uint32_t count) {
  if (at + count > memberSize_) return false;
  if (!handle_) {
    std::memcpy(buffer, memory_.data() + at, count);
    return true;
  }
  uint32_t moved = 0;
  return platform::SeekFile(handle_, static_cast<int64_t>(dataStart_ + at), platform::SeekOrigin::Begin, nullptr) &&
         platform::ReadFromFile(handle_, buffer, count, &moved) && moved == count;
}

int32_t CMediaFile::TakeHeader() {
  char magic[4];
  if (!ReadMemberStart(0, magic, 4)) return kFail;
  if (std::memcmp(magic, "VSD1", 4) == 0) {
    uint8_t length[4];
    if (!ReadMemberStart(4, length, 4)) return kFail;
    // Little-endian; the top byte is widened first, as shifting it as an int could turn the length
    // negative. Bytes 16, 0, 0, 0 give 16, so a 1000-byte member leaves a stream of 976 bytes that
    // begins 24 bytes in.
    const uint64_t headerLength = length[0] | length[1] << 8 | length[2] << 16 | uint64_t{length[3]} << 24;
    if (kHeaderFixedBytes + headerLength > memberSize_) return kFail;
    size_ -= kHeaderFixedBytes + headerLength;
    dataStart_ += kHeaderFixedBytes + headerLength;
  }
  return kOk;
}

int32_t CMediaFile::Open(platform::FileHandle handle, uint64_t memberOffset, uint64_t memberSize) {
  CSectionLock lock(section_);
  Close();
  handle_ = handle;
  if (!handle_) return kFail;
  memberSize_ = size_ = memberSize;
  dataStart_ = memberOffset;
  const int32_t result = TakeHeader();
  if (result != kOk) Close();
  return result;
}

int32_t CMediaFile::OpenMemory(std::vector<uint8_t> member) {
  CSectionLock lock(section_);
  Close();
  memory_ = std::move(member);
  memberSize_ = size_ = memory_.size();
  const int32_t result = TakeHeader();
  if (result != kOk) Close();
  return result;
}

int32_t CMediaFile::SetPointer(uint64_t position) {
  CSectionLock lock(section_);
  // The end itself is allowed, and a read there succeeds with 0 bytes.
  if (position > size_) return kFalse;
  position_ = position;
  return kOk;
}

int32_t CMediaFile::Read(void* buffer, uint32_t bytes, uint32_t* read) {
  CSectionLock lock(section_);
  if (read) *read = 0;
  // The subtraction cannot wrap, as position_ never passes size_. At 90 of 100, a request for 32
  // is cut to 10.
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(bytes, size_ - position_));
  if (count == 0) return kOk;
  uint32_t moved = count;
  if (handle_) {
    // Seeks each time, so the handle's own file pointer need not be where the last read left it.
    if (!platform::SeekFile(handle_, static_cast<int64_t>(dataStart_ + position_), platform::SeekOrigin::Begin,
                            nullptr) ||
        !platform::ReadFromFile(handle_, buffer, count, &moved)) {
      return kFail;
    }
  } else if (!memory_.empty()) {
    std::memcpy(buffer, memory_.data() + dataStart_ + position_, count);
  } else {
    return kFail;  // not open
  }
  position_ += moved;
  if (read) *read = moved;
  return kOk;
}

uint64_t CMediaFile::Size() {
  CSectionLock lock(section_);
  return size_;
}

namespace {

class MediaFileByteSource final : public platform::IMovieByteSource {
 public:
  explicit MediaFileByteSource(std::shared_ptr<CMediaFile> file) : file_(std::move(file)) {}
  uint64_t Size() override { return file_->Size(); }
  int64_t ReadAt(uint64_t position, void* buffer, uint32_t bytes) override {
    // Held over both calls, so that another reader cannot move the position between them. Both
    // enter the section again, so it must allow re-entry by the thread that holds it.
    file_->Lock();
    uint32_t read = 0;
    int64_t result = 0;
    const int32_t placed = file_->SetPointer(position);
    if (placed == CMediaFile::kOk) {
      result = file_->Read(buffer, bytes, &read) == CMediaFile::kOk ? int64_t{read} : -1;
    }
    file_->Unlock();
    return result;  // at or past the end: nothing read
  }

 private:
  std::shared_ptr<CMediaFile> file_;
};

}  // namespace

std::shared_ptr<platform::IMovieByteSource> MakeMovieByteSource(std::shared_ptr<CMediaFile> file) {
  return std::make_shared<MediaFileByteSource>(std::move(file));
}

int32_t OpenMovieMember(CArchiveManager& archive, bool compressed, const std::string& name, CMediaFile* file) {
  archive.OpenFile(name);
  const uint32_t size = archive.GetSize();
  if (compressed) {
    // Every member of a compressed archive is LZSS-compressed: only the archive's expansion can
    // read it, so the whole member is expanded into memory.
    std::vector<uint8_t> member(size);
    // An empty member skips the read and is then refused by OpenMemory, being too short for the
    // magic.
    const int read = size ? archive.Read(member.data()) : 1;
    archive.CloseFile();
    if (!read) return CMediaFile::kFail;
    return file->OpenMemory(std::move(member));
  }
  // The handle and the position come from the open member, so both are taken before the archive
  // closes it.
  const platform::FileHandle handle = archive.DuplicateHandle();
  const uint32_t position = archive.GetPosition();
  archive.CloseFile();
  return file->Open(handle, position, size);
}
