// A screen's hit-area file (.area): read through the data archive's manager as a loose file
// beside the generated game's data archive, then hit-tested across and beyond the screen, its
// areas looked up by identifier and the pointer moved onto each.
#include <cstddef>
#include <cstdint>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/hit_area.h"
#include "support/fuzz_game.h"
#include "support/fuzz_host.h"

namespace {

constexpr size_t kMaxAreasMovedTo = 64;
// Points tested: a grid over the 1280 x 720 screen and the ends of the coordinate range.
constexpr int32_t kGridStep = 40;
constexpr int32_t kExtremes[] = {INT32_MIN, -1, 0, 1279, 1280, INT32_MAX};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MakeGameFiles();
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  fuzz::Host::WriteBytes(host.GameFile("fuzz.area"), data, size);
  try {
    CArchiveManager archives("data.arc", 1, 1);
    CHitAreaList areas;
    areas.Load(archives, "fuzz.area");
    for (int32_t y = 0; y < 720; y += kGridStep) {
      for (int32_t x = 0; x < 1280; x += kGridStep) areas.HitTest(x, y);
    }
    for (const int32_t x : kExtremes) {
      for (const int32_t y : kExtremes) areas.HitTest(x, y);
    }
    const auto& records = areas.GetRecords();
    for (size_t i = 0; i < records.size() && i < kMaxAreasMovedTo; ++i) {
      areas.Find(records[i].id);
      areas.MoveCursorToArea(records[i].id);
      areas.MoveCursorTo(records[i].id >> 8, records[i].id);
    }
  } catch (const CString&) {
  } catch (const CExecException&) {
  }
  return 0;
}
