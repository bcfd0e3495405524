/*
 * Gives tests a scratch folder of their own and reads and writes whole files as raw bytes.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/text_codec.h"

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlent-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in this buffer, so the path is only known after
  // the call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Missing parent folders are made first; an existing file is replaced.
void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool HostFileExists(const std::string& path) { return std::filesystem::is_regular_file(path); }

std::string SJ(const char* utf8) { return platform::Sjis(utf8); }
