// Byte-string helpers over Shift-JIS text: formatting, string resources, path pieces and a
// character-aware substring search.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline bool IsSjisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

// printf-style formatting with no length limit; FormatString also returns a copy.
std::string FormatString(std::string& target, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatStringInto(std::string& target, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same, returning the text only.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The program's string resources (title, folder words, manual page, instance name); a missing
// id gives the empty string. Always returns 1.
int LoadResString(std::string& target, uint32_t id);

// Path pieces as the C library's path splitter separates them ('/' and '\' both separate).
std::string GetPathDrive(const std::string& path);     // "C:" or empty
std::string GetPathDir(const std::string& path);       // with its trailing separator
std::string GetPathFileName(const std::string& path);  // without extension

// Appends '\' when the last byte is not one (the test is on the byte, not the character); returns a copy.
std::string AddBackslash(std::string& folder);

// The byte length of the longest run of whole characters from the start of text, ending at a NUL
// byte, that is at most limit bytes long; a limit of -1 takes the whole text and counts its
// terminator. A lead byte without its second byte ends the run.
int32_t SjisFitLength(std::string_view text, int32_t limit);

// The byte length of the first count characters of text (a two-byte character counts once),
// ending at a NUL byte.
int32_t SjisCharsToBytes(std::string_view text, int32_t count);

// Position of sub in text stepping by whole characters, or -1.
int SjisFind(const std::string& text, const std::string& sub);

// The non-empty names between '/' and '\' separators; a two-byte character is never split.
std::vector<std::string> SplitPathElements(const std::string& text);

class CFilePath {
 public:
  CFilePath() = default;
  explicit CFilePath(std::string path) : path_(std::move(path)) {}

  const std::string& GetPath() const { return path_; }
  std::string GetFolder() const { return GetPathDrive(path_) + GetPathDir(path_); }

  // Fills the element list with the names of the path's folders.
  void SplitElements();
  const std::vector<std::string>& GetElements() const { return elements_; }

 private:
  std::string path_;
  std::vector<std::string> elements_;
};
