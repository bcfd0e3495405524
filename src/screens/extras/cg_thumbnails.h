// The thumbnails of the position the gallery's viewer shows: one picture per position, of its own
// size (another position's may have fewer rows of thumbnails), loaded when the position changes.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CSpriteLayer;
class ISelect;

class CGThumbnails {
 public:
  explicit CGThumbnails(ISelect& screen);
  ~CGThumbnails();

  // The entry's thumbnails from the picture of that name, loaded once per entry; null when they
  // cannot be had (a picture the archive lacks is told to the player).
  CSpriteLayer* For(int32_t entry, const std::string& name);
  void Release();

 private:
  ISelect& screen_;
  std::unique_ptr<CSpriteLayer> thumbnails_;
  std::optional<int32_t> entry_;
};
