// An .akb picture: its header read and its rows decoded by CAkb into a layer as the engine draws
// pictures (at the canvas origin and moved, in each margin mode), then loaded through the layer
// archive's LoadPicture as a loose file beside the generated layer archive, whose full picture
// and difference the input may name as its base (a chain of up to three pictures).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/exceptions.h"
#include "graphics/akb.h"
#include "graphics/dib.h"
#include "graphics/layer_file.h"
#include "support/fuzz_game.h"
#include "support/fuzz_host.h"
#include "support/picture_limits.h"

namespace {

constexpr int32_t kMoved = 16;        // how far the second decode moves the canvas
constexpr int32_t kTargetSide = 256;  // a layer the picture is loaded into, as a sprite's is

void DecodeDirectly(CAkb& akb) {
  const int32_t width = static_cast<int32_t>(akb.GetCanvasWidth()) + kMoved;
  const int32_t height = static_cast<int32_t>(akb.GetCanvasHeight()) + kMoved;
  CDIB layer;
  layer.Create(width, height);
  platform::Rect rect;
  akb.Decode(&layer, 0, 0, &rect, 0);
  akb.Decode(&layer, kMoved, kMoved, &rect, 1);
  akb.Decode(&layer, 1, 0, nullptr, 2);
  // A canvas that does not fit is refused without a write.
  akb.Decode(&layer, kMoved + 1, 0, &rect, 0);
}

void LoadThroughLayerFile(const std::string& name) {
  CLayerFile layers("layer.arc");
  platform::Rect rect;
  for (const int type : {ILayer::kDib, ILayer::kDibDc}) {
    std::unique_ptr<ILayer> made(layers.LoadPicture(name, nullptr, type, &rect, -1, -1, 0));
  }
  CDIB target;
  target.Create(kTargetSide, kTargetSide);
  layers.LoadPicture(name, &target, ILayer::kDib, &rect, 3, 5, 1);
  layers.LoadPictureEx(name, &target, ILayer::kDib, &rect, 0, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MakeGameFiles();
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  CAkb akb(data, size);
  akb.IsFullPicture();
  akb.IsDifference();
  akb.GetFlags();
  akb.GetMarginColour();
  akb.GetStoredRect();
  akb.GetBaseName();
  if (!fuzz::CanvasFits(akb)) return 0;
  if (akb.IsWellFormed()) DecodeDirectly(akb);
  fuzz::Host::WriteBytes(host.GameFile("fuzz.akb"), data, size);
  try {
    LoadThroughLayerFile("fuzz.akb");
  } catch (const CString&) {
    // A base the archive does not hold: the script that asked is told and goes on.
  }
  return 0;
}
