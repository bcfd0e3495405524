// A layer archive (uncompressed, as the game's layer.arc): opened by the layer file and every
// picture in it loaded as scripts and screens load them, into new layers, into a given layer at
// an offset and into sprites, with difference pictures laid over bases from the same archive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/exceptions.h"
#include "graphics/akb.h"
#include "graphics/dib.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "support/fuzz_host.h"
#include "support/member_names.h"
#include "support/picture_limits.h"

namespace {

constexpr int32_t kTargetSide = 256;  // a layer the pictures are loaded into, as a sprite's is
constexpr uint32_t kPriority = 10;

// Whether every member is small enough to decode (any of them may be another's base).
bool EveryCanvasFits(CLayerFile& layers, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    ILayerBuffer buffer;
    try {
      layers.ReadFile(name, &buffer);
    } catch (const CString&) {
      continue;  // a member that cannot be read cannot be anyone's base either
    }
    if (!fuzz::CanvasFits(CAkb(buffer.GetData(), buffer.GetSize()))) return false;
  }
  return true;
}

void LoadEvery(CSpriteLayerFile& layers, const std::vector<std::string>& names) {
  CDIB target;
  target.Create(kTargetSide, kTargetSide);
  for (size_t i = 0; i < names.size() && i < fuzz::kMaxMembersRead; ++i) {
    const std::string& name = names[i];
    platform::Rect rect;
    try {
      for (const int mode : {0, 1}) {
        std::unique_ptr<ILayer> made(layers.LoadPicture(name, nullptr, ILayer::kDib, &rect, -1, -1, mode));
      }
      layers.LoadPicture(name, &target, ILayer::kDib, &rect, 7, 3, 0);
      std::unique_ptr<CSpriteLayer> sprite(layers.LoadSprite(name, nullptr, ILayer::kDibDc, kPriority, &rect, 0, 0, 2));
      if (sprite) layers.LoadSprite(name, sprite.get(), ILayer::kDibDc, kPriority, &rect, 1, 1, 1);
    } catch (const CString&) {
      // A base the archive does not hold: the script that asked is told and goes on.
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  const std::string path = host.GameFile("fuzz.arc");
  fuzz::Host::WriteBytes(path, data, size);
  const std::vector<std::string> names = fuzz::ArchiveMemberNames(fuzz::Host::EnginePath(path), 0);
  try {
    CSpriteLayerFile layers(fuzz::Host::EnginePath(path));
    if (EveryCanvasFits(layers, names)) LoadEvery(layers, names);
  } catch (const CString&) {
  } catch (const CExecException&) {
    // An archive that cannot be opened or read ends the program with its message.
  }
  return 0;
}
