/*
 * Finds a screen's text by id, the first match winning, and converts it.
 */
#include "ui/text_table.h"

#include "platform/text_codec.h"

std::string FindScreenText(std::span<const ScreenText> table, int32_t id) {
  for (const ScreenText& text : table) {
    if (text.id == id) return platform::Sjis(text.utf8);
  }
  return std::string();
}
