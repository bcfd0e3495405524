#include "screens/system_frame.h"

#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"

namespace system_frame {

const TabPlace* FindTabPlace(int32_t tab) {
  for (const TabPlace& place : kTabPlaces) {
    if (place.tab == tab) return &place;
  }
  return nullptr;
}

Parts::Parts() = default;
Parts::~Parts() = default;

void Parts::Free() {
  for (auto& tab : tabs) tab.reset();
  basePicture.reset();
  baseCopy.reset();
  upperWork.reset();
  lowerWork.reset();
  if (font) font->Release();
  font.reset();
  helpBar.reset();
  sheet = nullptr;
}

Parts& SharedParts() {
  static Parts parts;
  return parts;
}

}  // namespace system_frame
