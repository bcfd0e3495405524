// The texts of a screen (its help lines, captions and questions) as a table by id, written in
// UTF-8 in the source and handed to the drawing code in Shift-JIS.
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct ScreenText {
  int32_t id;
  const char* utf8;
};

// The Shift-JIS text of the id, or "" for an id not in the table.
std::string FindScreenText(std::span<const ScreenText> table, int32_t id);
