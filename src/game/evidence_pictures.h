// The large evidence pictures the show-evidence command brings up over the scene: one piece in
// the middle, or two side by side, each fading in and staying a while; the command waits for the
// end and then takes them away.
//
// A piece the script names outside the sheet's pieces shows an empty picture, and the script's
// author is told once; an evidence sheet the archive does not hold is a script error naming it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/geometry.h"
#include "ui/select.h"

namespace evidence_pictures {

constexpr const char* kSheetName = "pursue_p.akb";
constexpr const char* kFailureMessage = "アイテムの作成に失敗しました。";
constexpr int32_t kItems = 5;
constexpr int32_t kPictureSize = 410;
constexpr uint32_t kPicturePriority = 40;
// Where one piece stands, and two.
constexpr platform::Point kAlonePlace = {435, 80};
constexpr platform::Point kPairPlaces[2] = {{210, 80}, {640, 80}};
// The second item of a picture shown alone.
constexpr int32_t kNoSecond = -1;
// Item i's picture on the sheet: three a row, below the slot pictures.
constexpr platform::Point PictureOrigin(int32_t item) {
  return {kPictureSize * (item % 3), 624 + kPictureSize * (item / 3)};
}
// The fade in, then how long the pictures stay, in animation ticks.
constexpr int32_t kFadeTicks = 12;
constexpr int32_t kStayTicks = 128;

}  // namespace evidence_pictures

// The screen base gives the sprites and the archive; the holder is never run as a screen.
class CEvidencePictures final : public ISelect {
 public:
  explicit CEvidencePictures(const ScreenContext& context);
  ~CEvidencePictures() override;

  // The sheet and the pictures of `first` and, unless it is kNoSecond, `second`; false once the
  // failure has been told.
  bool Build(int32_t first, int32_t second);
  // Fades them in and keeps them for their while, blocking.
  void Play();
  // Frees the sheet and the pictures, and the screen shows the scene without them.
  void Release();

  CSpriteLayer* Picture(size_t n) const { return pictures_[n].get(); }

 private:
  // Makes picture n at the place showing the item (empty for an item the sheet does not hold).
  bool MakePicture(size_t n, platform::Point place, int32_t item);

  std::unique_ptr<CSpriteLayer> sheet_;
  std::array<std::unique_ptr<CSpriteLayer>, 2> pictures_;
  bool strayItemReported_ = false;
};
