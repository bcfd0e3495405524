#include "meswnd/mes_button_parts.h"

#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"

MesButtonParts::MesButtonParts() = default;
MesButtonParts::~MesButtonParts() = default;

void MesButtonParts::Release() {
  sheet.reset();
  for (auto& button : buttons) button.reset();
  hintFont.reset();
  skipIndicator.reset();
  balloon.reset();
  openList = CHitAreaList();
  closedList = CHitAreaList();
  current = nullptr;
  references = 0;
}

MesButtonParts& SharedMesButtonParts() {
  static MesButtonParts parts;
  return parts;
}
