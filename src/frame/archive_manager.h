// Searches an ordered list of archives for a member. The update archive, when one is registered,
// is asked before the list, so that its members replace members everywhere; a loose file of the
// member's name wins within each archive.
//
// A reader calls OpenFile, GetSize, allocates, Read, CloseFile: a member is read whole at once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/archive_file.h"

class CArchiveManager {
 public:
  // Calls Open; the exceptions Open passes on leave the constructor.
  CArchiveManager(const std::string& list, int compressed, int throwOnError);
  virtual ~CArchiveManager();
  CArchiveManager(const CArchiveManager&) = delete;
  CArchiveManager& operator=(const CArchiveManager&) = delete;

  // The update archive asked first by every manager; null for none. Not owned.
  static void SetUpdateArchive(CArchiveFile* archive);

  // Closes what was open, then opens each name of the ";"-separated list in order (empty names
  // are kept and fail like a missing archive), keeping those that open. A CString thrown by one
  // archive is shown as a script error and ends the list: 0, the archives opened before it stay.
  // Any other exception passes to the caller. 1 otherwise.
  virtual int Open(const std::string& list, int compressed, int throwOnError);
  virtual void CloseAll();
  virtual int Exists(const std::string& name);
  // Makes the first archive that has the member current; throws CString when none has it.
  virtual int OpenFile(const std::string& name);
  // The current archive's Close result, or 0 when none was current.
  virtual int CloseFile();
  // These forward to the current archive, or give 0 when none is current.
  virtual int Read(void* buffer);
  virtual uint32_t GetSize();
  virtual uint32_t GetPosition();
  virtual FileHandle DuplicateHandle();

 protected:
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<CArchiveFile>> archives_;
  CArchiveFile* current_ = nullptr;
};
