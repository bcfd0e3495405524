// The animated characters' data files, read once from the document's data archive and kept in
// memory: every character made from the same file gets the same image without reading the
// archive again. A player is made from an image and does not keep it, so Clear may run while
// characters are on stage.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/critical_section.h"

class EmoteFileManager {
 public:
  struct File {
    const uint8_t* image = nullptr;
    uint32_t size = 0;
  };

  // The one instance, made on first use; throws CExecException when it cannot be made.
  static EmoteFileManager& Instance();

  // Reads the data archive's member and keeps it under its name. A read that throws shows the
  // script error in the error box and fails. True when the file is held afterwards.
  bool Load(const std::string& name);
  bool IsLoaded(const std::string& name);
  // The image, loaded first when it is not held; false when that load fails. The image stays
  // valid until Clear.
  bool Get(const std::string& name, File* file);
  // The same without a word: a caller that tells the player itself (once for several files)
  // gets the archive's complaint, if there was one, in failure.
  bool GetQuietly(const std::string& name, File* file, std::string* failure);
  // Frees every image.
  void Clear();

  // How many times the archive was read since the instance was made.
  uint32_t GetReadCount() const { return readCount_; }

 private:
  EmoteFileManager() = default;
  // Load, the archive's complaint shown as a script error when failure is null, else kept there.
  bool Read(const std::string& name, std::string* failure);
  bool Find(const std::string& name, File* file);

  CCriticalSection lock_;
  std::map<std::string, std::vector<uint8_t>> files_;
  uint32_t readCount_ = 0;
};
