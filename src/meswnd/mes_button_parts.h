// The button bar's parts, made once and shared by the message window and the choice menu: the
// parts sheet, the button, balloon and skip-indicator sprites, the hint font and the bar's two
// hit lists, with the state both screens read (the bar's open switch, read-skip, the current
// message). Each screen that uses them holds them (PartsHold); the state outlives the parts.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/hit_area.h"
#include "meswnd/mes_button_table.h"
#include "ui/shared_parts.h"

class CGlyphFont;
class CSpriteLayer;

struct MesButtonParts {
  MesButtonParts();
  ~MesButtonParts();
  // Deletes every part made and forgets the lists; the shared state stays.
  void Free();
  CHitAreaList* OpenBarList() { return &openList; }
  CHitAreaList* ClosedBarList() { return &closedList; }
  // Reads both lists from their files' bytes, the window body's and the hide button's areas
  // moved down by dy (the files describe the window at y 0).
  void SetAreas(std::vector<uint8_t> openBar, std::vector<uint8_t> closedBar, int32_t dy);
  // Moves the window body's and the hide button's areas of both lists by dy.
  void MoveWindowAreas(int32_t dy);

  std::unique_ptr<CSpriteLayer> sheet;  // never drawn
  std::unique_ptr<CSpriteLayer> balloon;
  std::array<std::unique_ptr<CSpriteLayer>, mes_button::kButtonCount> buttons;
  std::unique_ptr<CSpriteLayer> skipIndicator;  // while scene skip runs
  std::unique_ptr<CGlyphFont> hintFont;
  CHitAreaList openList;
  CHitAreaList closedList;
  CHitAreaList* current = nullptr;
  std::vector<uint8_t> openBytes;  // the lists as their files give them, moved with the window
  std::vector<uint8_t> closedBytes;

  int32_t barOpen = 1;
  uint8_t readSkipFlag = 0;
  int32_t messageId = -1;
  int32_t voiceStarted = 0;
};

// The program's set (on the program's shelf), for the commands and the tests; a screen takes the
// set of its context's shelf.
SharedParts<MesButtonParts>& SharedMesButtonParts();
