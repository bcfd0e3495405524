// A font file's bytes, mapped once however many faces are open on it. A face opened from its path
// maps the file for itself, so every size of the text's font and the menus' face would each
// bring the file's tables into memory again; faces made from one shared mapping touch its pages
// once.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class MappedFontFile {
 public:
  MappedFontFile(const void* data, size_t size) : data_(data), size_(size) {}
  MappedFontFile(const MappedFontFile&) = delete;
  MappedFontFile& operator=(const MappedFontFile&) = delete;
  ~MappedFontFile();

  const unsigned char* data() const { return static_cast<const unsigned char*>(data_); }
  size_t size() const { return size_; }

 private:
  const void* data_;
  size_t size_;
};

// The file's mapping, shared with every holder of it still alive; null when the file cannot be
// read or is empty.
std::shared_ptr<const MappedFontFile> MapFontFile(const std::string& path);

}  // namespace platform
