/*
 * Copies numbered pieces of one picture sheet into sprites and animates them on the screen. Build
 * loads the sheet and prepares the sprites hidden, Play blocks while they are animated, and
 * Release frees them and repaints. A Build that fails has already released what it made and shown
 * its message, so the caller only has to leave Play out. The destructor releases as well.
 */
#include "game/evidence_pictures.h"

#include <string>

#include "frame/exceptions.h"
#include "frame/text_util.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/text_codec.h"
#include "ui/screen_animation.h"
#include "ui/sheet_cut.h"

using namespace evidence_pictures;

namespace {

// The pictures stay shown for their while: a step of no kind would end at once.
CSpriteStep StayStep() {
  CSpriteStep step(kStayTicks);
  step.kind = CSpriteStep::kVisible;
  step.visible = 1;
  return step;
}

}  // namespace

CEvidencePictures::CEvidencePictures(const ScreenContext& context) : ISelect(context) {}

CEvidencePictures::~CEvidencePictures() { Release(); }

bool CEvidencePictures::Build(int32_t first, int32_t second) {
  bool made = false;
  try {
    sheet_.reset(LoadPictureSprite(kSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    if (second == kNoSecond) {
      made = sheet_ && MakePicture(0, kAlonePlace, first);
    } else {
      // The chain stops at the first failure, so the second picture is not tried when the sheet or
      // the first picture could not be made.
      made = sheet_ && MakePicture(0, kPairPlaces[0], first) && MakePicture(1, kPairPlaces[1], second);
    }
  } catch (const CString& archiveSays) {
    // The sheet is not in the archives: the script's author is told which member is missing.
    Release();
    Host().ShowScriptError(platform::Sjis(kFailureMessage) + "\n" + archiveSays.GetText());
    return false;
  }
  if (!made) {
    Release();
    Host().ShowError(platform::Sjis(kFailureMessage), 0);
  }
  return made;
}

bool CEvidencePictures::MakePicture(size_t n, platform::Point place, int32_t item) {
  auto& picture = pictures_[n];
  picture.reset(CreateSprite(place.x, place.y, kPictureSize, kPictureSize, kPicturePriority, ILayer::kTexture));
  if (!picture) return false;
  ScreenRenderLock lock(*this);
  picture->FillRect(0, 0, kPictureSize, kPictureSize, 0, 1);
  picture->SetVisible(0);
  if (item < 0 || item >= kItems) {
    // Nothing of the sheet is read for a piece it does not hold: the picture stays empty.
    if (!strayItemReported_) {
      // Set once and not cleared by Release, so a pair with two stray items gives a single
      // message.
      strayItemReported_ = true;
      Host().ShowScriptError(Format(platform::Sjis("証拠品 %d の絵はありません。").c_str(), item));
    }
    return true;
  }
  // Item 4, the last one held, lies in column 1 of row 1: its origin is 410, 624 + 410 = 1034.
  const platform::Point origin = PictureOrigin(item);
  DrawSheetCut(*picture, *sheet_, {item, 0, 0, kPictureSize, kPictureSize, origin.x, origin.y, 0, 0}, 0);
  return true;
}

void CEvidencePictures::Play() {
  ScreenAnimation animation(Host().GetTaskList());
  for (auto& picture : pictures_) {
    if (!picture) continue;
    picture->AddStep(CSpriteStep::Fade(kFadeTicks, true));
    picture->AddStep(StayStep());
    animation.Add(picture.get());
  }
  animation.Play();
  animation.GetAnime().Finish();
}

void CEvidencePictures::Release() {
  // Read before the reset, since afterwards nothing tells whether a repaint is needed; the lock's
  // block ends before Redraw.
  const bool hadPictures = pictures_[0] || pictures_[1];
  {
    ScreenRenderLock lock(*this);
    for (auto& picture : pictures_) picture.reset();
    sheet_.reset();
  }
  if (hadPictures && Host().IsDrawingReady()) Host().Redraw();
}
