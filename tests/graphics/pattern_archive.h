// A data archive of transition patterns for the sprite-layer tests: an uncompressed archive file
// in a temporary folder, registered as the pattern source while the object lives, and an error
// box that records its texts.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "frame/archive_manager.h"
#include "graphics/sprite_layer.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "support/test_support.h"

namespace patterntest {

// The logical screen of the default configuration: a pattern has one byte per pixel of it.
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr size_t kPatternSize = size_t{kScreenWidth} * kScreenHeight;

using Bytes = std::string;

// A whole pattern whose top-left width x height pixels have the ranks rank(x, y); the rest 0.
template <class F>
Bytes Pattern(int32_t width, int32_t height, F&& rank) {
  Bytes bytes(kPatternSize, '\0');
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) bytes[size_t(y) * kScreenWidth + x] = static_cast<char>(rank(x, y));
  }
  return bytes;
}

// An uncompressed archive, as the archive tools write it.
inline std::string Archive(const std::map<std::string, Bytes>& members) {
  std::vector<ArchiveMember> list;
  for (const auto& [name, bytes] : members) list.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  const std::vector<uint8_t> archive = BuildArchive(list, false);
  return std::string(archive.begin(), archive.end());
}

// Counts the members opened, to show which loads read the archive.
class CountingArchive : public CArchiveManager {
 public:
  explicit CountingArchive(const std::string& path) : CArchiveManager(path, 0, 1) {}
  int OpenFile(const std::string& name) override {
    opened.push_back(name);
    return CArchiveManager::OpenFile(name);
  }
  std::vector<std::string> opened;
};

class PatternArchive {
 public:
  explicit PatternArchive(const std::map<std::string, Bytes>& members) {
    platform::SetExecutablePathOverride(temp_ / "program");
    WriteHostFile(temp_ / "data.arc", Archive(members));
    archive_ = std::make_unique<CountingArchive>(temp_ / "data.arc");
    SetPatternArchive(archive_.get());
    platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
      shown.push_back(text);
      return platform::kIdOk;
    });
  }
  ~PatternArchive() {
    SetPatternArchive(nullptr);
    platform::SetMessageBoxResponder(nullptr);
    platform::SetExecutablePathOverride(std::nullopt);
  }
  PatternArchive(const PatternArchive&) = delete;
  PatternArchive& operator=(const PatternArchive&) = delete;

  CountingArchive& Get() { return *archive_; }

  std::vector<std::string> shown;  // texts of the error boxes

 private:
  TempFolder temp_;
  std::unique_ptr<CountingArchive> archive_;
};

}  // namespace patterntest
