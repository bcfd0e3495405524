/*
 * Turns the engine's Shift-JIS names into host paths and finds the folders those paths start from.
 * HostPath passes absolute names through and hands relative ones to ResolveGameDataName, which
 * splits them into elements and walks down from GameFolder, matching each against the real
 * directory entries. GameFolder is cut from ExecutablePath, so overriding the executable also
 * moves the root of the game data. No result is cached: the overrides, the environment and the
 * directories are consulted again on each call.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/text_codec.h"

namespace platform {
namespace {

// Guards both overrides. It is not recursive, so code holding it must not call AppDataFolder,
// ExecutablePath or GameFolder.
std::mutex g_mutex;
std::optional<std::string> g_appDataOverride;
std::optional<std::string> g_executableOverride;

// The last character is kept, so "/" stays "/" while "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Bytes from 0x80 up must match exactly, so UTF-8 multi-byte characters are never folded.
bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// The entry of folder that matches element: the exact name when it exists, else the first entry
// equal ignoring ASCII case, else the element itself (so that opening it reports "not found").
std::string MatchElement(const std::string& folder, const std::string& element) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link still counts as the exact name.
  if (::lstat((folder + "/" + element).c_str(), &info) == 0) return element;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return element;
  std::string match = element;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringAsciiCase(element, entry->d_name)) {
      match = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return match;
}

}  // namespace

std::string AppDataFolder() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_appDataOverride) return WithoutTrailingSlash(*g_appDataOverride);
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return WithoutTrailingSlash(xdg);
  const char* home = std::getenv("HOME");
  return WithoutTrailingSlash(std::string(home && home[0] ? home : "/tmp") + "/.local/share");
}

void SetAppDataFolderOverride(std::optional<std::string> folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_appDataOverride = std::move(folder);
}

std::string ExecutablePath() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_executableOverride) return *g_executableOverride;
  }
  std::vector<char> buffer(4096);
  // readlink writes no terminating NUL, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string("./program");
}

void SetExecutablePathOverride(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_executableOverride = std::move(path);
}

std::string GameFolder() {
  const std::string path = ExecutablePath();
  const size_t slash = path.find_last_of('/');
  // "program" gives ".", "/program" gives "/" and "/opt/g/program" gives "/opt/g".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<std::string> HostPath(const std::string& enginePath) {
  auto utf8 = Cp932ToUtf8(enginePath);
  if (!utf8) return std::nullopt;
  for (char& c : *utf8) {
    if (c == '\\') c = '/';
  }
  if (!utf8->empty() && utf8->front() == '/') return utf8;
  // Passes the original bytes, not utf8, because ResolveGameDataName does its own conversion and
  // would decode the text twice.
  return ResolveGameDataName(enginePath);
}

std::string DisplayPath(std::string_view enginePath) {
  std::string path(enginePath);
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;  // a trail byte of 0x5C is part of its character, not a separator
    } else if (path[i] == '\\') {
      path[i] = '/';
    }
  }
  return path;
}

std::optional<std::string> ResolveGameDataName(const std::string& name) {
  auto utf8 = Cp932ToUtf8(name);
  if (!utf8 || utf8->empty()) return std::nullopt;
  // Conversion comes first: the second byte of a two-byte character may be 0x5C.
  for (char& c : *utf8) {
    if (c == '\\') c = '/';
  }
  if (utf8->front() == '/') return std::nullopt;
  std::vector<std::string> elements;
  size_t start = 0;
  // "data\.\bg/" yields "data" and "bg": empty and "." elements are dropped. Without a further
  // slash, start becomes size + 1 and ends the loop.
  while (start <= utf8->size()) {
    size_t slash = utf8->find('/', start);
    if (slash == std::string::npos) slash = utf8->size();
    std::string element = utf8->substr(start, slash - start);
    // Only a whole element is refused; "a..b" passes.
    if (element == "..") return std::nullopt;
    if (!element.empty() && element != ".") elements.push_back(std::move(element));
    start = slash + 1;
  }
  if (elements.empty()) return std::nullopt;
  std::string path = GameFolder();
  for (const std::string& element : elements) {
    const std::string matched = MatchElement(path, element);
    // The matched spelling becomes the folder searched for the next element. Once one is missing,
    // the rest keep the spelling they came with.
    path = (path == "/" ? path : path + "/") + matched;
  }
  return path;
}

}  // namespace platform
