/*
 * Formats text, supplies the string resources and takes paths and strings apart by Shift-JIS
 * characters. The second byte of a two-byte character can equal '\', so the scans for separators
 * and substrings step over both bytes together. The printf-style functions share one growing
 * formatter, and the path getters share one splitter that works anew on each call.
 */
#include "frame/text_util.h"

#include <cstdarg>
#include <cstdio>

#include "platform/text_codec.h"

namespace {

constexpr size_t kFormatStep = 4096;
constexpr size_t kPathPieceMax = 259;

// Tries again with 4096 bytes more until text and terminator fit: a text of exactly 4096 bytes
// fails the first pass and fits the second. A formatting error gives an empty string.
std::string FormatV(const char* format, va_list args) {
  std::string buffer(kFormatStep, '\0');
  for (;;) {
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass needs its own copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() + kFormatStep);
  }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

struct PathPieces {
  std::string drive, dir, name, ext;
};

// "C:\save\a.b.txt" gives "C:", "\save\", "a.b" and ".txt". Each piece is then cut to at most 259
// bytes.
PathPieces SplitPath(const std::string& path) {
  PathPieces pieces;
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    pieces.drive = path.substr(0, 2);
    start = 2;
  }
  // The last separator ends the folder; Shift-JIS trail bytes never count as separators.
  size_t lastSeparator = std::string::npos;
  size_t lastDot = std::string::npos;
  for (size_t i = start; i < path.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(path[i]);
    // A lead byte at the very end has no partner and is looked at as a single byte.
    if (IsSjisLeadByte(byte) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (IsSeparator(path[i])) {
      lastSeparator = i;
      // A dot before a separator belongs to a folder name: "\v1.2\readme" has no extension.
      lastDot = std::string::npos;
    } else if (path[i] == '.') {
      lastDot = i;
    }
  }
  const size_t nameStart = lastSeparator == std::string::npos ? start : lastSeparator + 1;
  pieces.dir = path.substr(start, nameStart - start);
  const size_t nameEnd = lastDot == std::string::npos ? path.size() : lastDot;
  pieces.name = path.substr(nameStart, nameEnd - nameStart);
  pieces.ext = path.substr(nameEnd);
  for (std::string* piece : {&pieces.drive, &pieces.dir, &pieces.name, &pieces.ext}) {
    if (piece->size() > kPathPieceMax) piece->resize(kPathPieceMax);
  }
  return pieces;
}

}  // namespace

std::string FormatString(std::string& target, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The text is complete before target is assigned, so target's own characters may be among the
  // arguments.
  target = FormatV(format, args);
  va_end(args);
  return target;
}

void FormatStringInto(std::string& target, const char* format, ...) {
  va_list args;
  va_start(args, format);
  target = FormatV(format, args);
  va_end(args);
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

int LoadResString(std::string& target, uint32_t id) {
  // The texts are kept in UTF-8 here and handed out in Shift-JIS like every engine string.
  const char* text = nullptr;
  switch (id) {
    case 101:
      text = "Vorlent";
      break;  // the title
    case 103:
      text = "https://quillory.example/";
      break;  // the maker's page the version dialog links to
    case 106:
      text = "vorlent";
      break;  // product folder and configuration word
    case 108:
      text = "Quillory\\";
      break;  // maker folder word
    case 109:
      text = "man_01.html";
      break;  // the manual page
    case 110:
      text = "__H_A_L_C_Y_R_A__";
      break;  // the single-instance lock's name
    default:
      break;
  }
  target = text ? platform::Sjis(text) : std::string();
  if (target.size() > 4095) target.resize(4095);
  return 1;
}

std::string GetPathDrive(const std::string& path) { return SplitPath(path).drive; }
std::string GetPathDir(const std::string& path) { return SplitPath(path).dir; }
std::string GetPathFileName(const std::string& path) { return SplitPath(path).name; }

std::string AddBackslash(std::string& folder) {
  // An empty folder becomes "\".
  if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
  return folder;
}

int SjisFind(const std::string& text, const std::string& sub) {
  // Must come before the subtraction, which is unsigned and would wrap for a longer sub. An empty
  // sub is found at 0.
  if (sub.size() > text.size()) return -1;
  const size_t last = text.size() - sub.size();
  for (size_t position = 0; position <= last;) {
    if (text.compare(position, sub.size(), sub) == 0) return static_cast<int>(position);
    // In the bytes 95 5C 5C a search for '\' gives 2, because the 5C at 1 is the second half of a
    // character.
    position += IsSjisLeadByte(static_cast<unsigned char>(text[position])) ? 2 : 1;
  }
  return -1;
}

std::vector<std::string> SplitPathElements(const std::string& text) {
  std::vector<std::string> elements;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(byte)) {
      current.push_back(text[i]);
      if (i + 1 < text.size()) current.push_back(text[++i]);
    } else if (IsSeparator(text[i])) {
      if (!current.empty()) elements.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is emptied before the next name.
      current.clear();
    } else {
      current.push_back(text[i]);
    }
  }
  if (!current.empty()) elements.push_back(std::move(current));
  return elements;
}

// Drive and file name are left out, and an earlier list is replaced. GetElements stays empty until
// this has been called.
void CFilePath::SplitElements() { elements_ = SplitPathElements(GetPathDir(path_)); }

// A lead byte without a second byte counts as one character of one byte. For "A" and a two-byte
// character, a count of 2 gives 3; a count of zero or less gives 0.
int32_t SjisCharsToBytes(std::string_view text, int32_t count) {
  size_t length = 0;
  for (int32_t n = 0; n < count && length < text.size() && text[length] != '\0'; ++n) {
    const bool wide = IsSjisLeadByte(static_cast<unsigned char>(text[length])) && length + 1 < text.size() &&
                      text[length + 1] != '\0';
    length += wide ? 2 : 1;
  }
  return static_cast<int32_t>(length);
}

// For "A" and two two-byte characters, a limit of 4 gives 3, since the last character would reach
// 5. A limit of -1 gives 6, terminator included.
int32_t SjisFitLength(std::string_view text, int32_t limit) {
  size_t length = 0;
  while (length < text.size() && text[length] != '\0') {
    size_t width = 1;
    if (IsSjisLeadByte(static_cast<unsigned char>(text[length]))) {
      if (length + 1 >= text.size() || text[length + 1] == '\0') break;
      width = 2;
    }
    if (limit >= 0 && length + width > static_cast<size_t>(limit)) break;
    length += width;
  }
  return static_cast<int32_t>(limit < 0 ? length + 1 : length);
}
