// One archive file: an index of member names and the members one after another.
//
// Layout: u32 little-endian index size S, then S bytes of entries, each
//   u8 n, n scrambled name bytes, u32 big-endian stored size, expanded size, absolute offset,
// then the member data. A name byte i is stored decreased by (n - i). In a compressed archive every
// member is LZSS-compressed (frame/lzss.h) and the expanded size is its size after expansion.
//
// A loose file of a member's name in the game folder overrides the member.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "frame/file.h"

class CArchiveFile : public CFile {
 public:
  // The longest member name Open keeps, in bytes.
  static constexpr size_t kMaxNameLength = 259;

  struct Entry {
    uint8_t nameLength = 0;
    std::string name;
    uint32_t storedSize = 0;
    uint32_t expandedSize = 0;
    uint32_t offset = 0;
  };

  CArchiveFile() = default;
  ~CArchiveFile() override;

  // Opens the archive at the engine path and reads its index. 1, or 0 when it cannot be opened
  // or its header or index is damaged and throwOnError is 0. With throwOnError a missing archive
  // throws CExecException and a damaged header or index CString. An index that cannot be read
  // whole throws CExecException whatever the switch.
  virtual int OpenArchive(const std::string& path, int compressed, int throwOnError);
  virtual void CloseArchive();
  // A loose file of that name, or an index entry of exactly that name (not upper-cased).
  virtual int Exists(const std::string& name);

  // Makes the member current: the loose file of the name as given when there is one, else the
  // index entry of the upper-cased name. 1 or 0.
  virtual int Open(const std::string& name);
  // Closes a loose file; the archive stays open.
  int Close() override;
  // The size ReadEntry needs. Throws CString when the current member is not in the index.
  uint32_t GetSize() override;
  // Reads the whole current member, expanded. The buffer holds GetSize() bytes. Throws CString.
  virtual int ReadEntry(void* buffer);
  // The loose file's position, else the archive's, from its start. Throws CString.
  uint32_t GetPosition() override;
  // A second handle for a reader that reads the member itself from GetPosition(). Throws CString.
  virtual FileHandle DuplicateEntryHandle();
  virtual std::string GetArchiveName();

 protected:
  static constexpr uint32_t kOpen = 1, kCompressed = 2, kThrowOnError = 4;

  const Entry* FindCurrent() const;

  uint32_t flags_ = 0;
  std::string name_;  // the current member, upper-cased
  CFile loose_;
  std::string archivePath_;
  std::map<std::string, Entry> index_;
};
