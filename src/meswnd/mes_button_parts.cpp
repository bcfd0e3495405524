/*
 * Frees the shared bar parts and keeps the two hit lists in step with the window's height. The raw
 * file bytes are the master copy: a move edits them and both lists are parsed again from the
 * result.
 */
#include "meswnd/mes_button_parts.h"

#include <cstring>
#include <utility>

#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "ui/parts_shelf.h"

// Defined here, where the sprite and font types are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
MesButtonParts::MesButtonParts() = default;
MesButtonParts::~MesButtonParts() = default;

void MesButtonParts::Free() {
  sheet.reset();
  for (auto& button : buttons) button.reset();
  hintFont.reset();
  skipIndicator.reset();
  balloon.reset();
  openList = CHitAreaList();
  closedList = CHitAreaList();
  openBytes.clear();
  closedBytes.clear();
  current = nullptr;
}

namespace {

// Applied to the file's records before they are read, each field checked against the size.
void MoveAreasInFile(std::vector<uint8_t>& bytes, int32_t dy) {
  const auto field = [&bytes](size_t at) -> int32_t {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  const auto store = [&bytes](size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
  if (bytes.size() < CHitAreaList::kHeaderSize) return;
  // Read as unsigned, so a negative count becomes a huge one and the size check in the loop ends
  // it.
  const size_t count = static_cast<uint32_t>(field(0));
  for (size_t i = 0; i < count; ++i) {
    const size_t at = CHitAreaList::kHeaderSize + i * CHitAreaList::kRecordSize;
    // In a file cut short, the records before the cut have already been moved.
    if (at + CHitAreaList::kRecordSize > bytes.size()) return;
    const int32_t id = field(at);
    if (id != mes_button::kWindowBody && id != mes_button::kHideWindow) continue;
    store(at + 8, field(at + 8) + dy);    // top
    store(at + 16, field(at + 16) + dy);  // bottom
  }
}

}  // namespace

void MesButtonParts::SetAreas(std::vector<uint8_t> openBar, std::vector<uint8_t> closedBar, int32_t dy) {
  openBytes = std::move(openBar);
  closedBytes = std::move(closedBar);
  MoveWindowAreas(dy);
}

// dy is relative and adds up: moves of 10 and then -10 restore the areas.
void MesButtonParts::MoveWindowAreas(int32_t dy) {
  MoveAreasInFile(openBytes, dy);
  MoveAreasInFile(closedBytes, dy);
  openList.Parse(openBytes.data(), openBytes.size());
  closedList.Parse(closedBytes.data(), closedBytes.size());
}

SharedParts<MesButtonParts>& SharedMesButtonParts() { return ProgramPartsShelf().Of<MesButtonParts>(); }
