// Shared helpers of the unit tests: a temporary folder that is removed afterwards, and file
// reading and writing in host paths.
#pragma once
#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteHostFile(const std::string& path, const std::string& bytes);
std::string ReadHostFile(const std::string& path);  // empty when missing
bool HostFileExists(const std::string& path);

// A Shift-JIS string from UTF-8 source text.
std::string SJ(const char* utf8);
