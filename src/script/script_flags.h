// The game's variable store: byte flags (from index 1000 up the shared flags, kept across saves),
// word flags, a raw byte area, the 56 system values the engine, libraries and screens share, the
// script's values, and the name of the script that is running. System value 55 is the status
// word (see the kStatus* bits).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_value.h"

class CScriptFlags {
 public:
  static constexpr size_t kSystemValueCount = 56;
  static constexpr size_t kSharedFlagStart = 1000;
  // System values by number.
  enum SystemValue : size_t {
    kMouseX = 27,  // the pointer on the logical screen
    kMouseY = 28,
    // The layout of script text: the text run's style word, the cell (the advance per byte is half
    // its width), the glyph's size within the cell, the edge and text colours.
    kTextStyle = 29,
    kCellWidth = 30,
    kLineHeight = 31,
    kEdgeColour = 32,
    kTextColour = 33,
    kGlyphWidth = 34,
    kGlyphHeight = 35,
    // Offset text blocks: how far the block moves the text, and its own cell.
    kOffsetX = 36,
    kOffsetY = 37,
    kOffsetCellWidth = 38,
    kOffsetLineHeight = 39,
    kNumberFormat = 40,  // 1: numbers drawn by the value library have full-width digits
    kNumberWidth = 41,   // the zero-padded width of those numbers (0: none)
    kLoadedLeft = 42,  // the rectangle of the last picture the sprite library loaded
    kLoadedTop = 43,
    kLoadedRight = 44,
    kLoadedBottom = 45,
    kTextLeft = 46,  // the text area: the pen returns to its left, lines stop at its right
    kTextTop = 47,
    kTextRight = 48,
    kTextBottom = 49,
    kPenX = 50,  // where the next text starts
    kPenY = 51,
    kRestoreLabel = 52,
    kTextLayer = 53,  // the sprite layer the text is drawn into
    kChoiceLabel = 54,
    kStatus = 55,
  };
  // Script values (the value store) by number, where the engine reads or writes them.
  enum ScriptValueIndex : size_t {
    kValueSaveExists = 53,        // 1 once a save exists
    kValueAutoSaving = 54,        // 1 while an auto save runs: its guard, not part of the game saved
    kValueContinueExists = 56,    // 1 once a save exists that continue can load
    kValueQuickSaveExists = 57,   // 1 once a quick save exists
    kValueNoSave = 69,            // a passage in which the player may not save or read ahead
    kValueNoSaveOrLoad = 70,      // a passage in which the save and load screens are closed
    kValueShowWindowAtOnce = 73,  // 1: the message window comes back after a menu without its animation
  };
  // Status-word bits.
  enum StatusBit : uint32_t {
    kStatusRecording = 0x80,    // history recording on
    kStatusEntryOpen = 0x100,   // a history entry is open
    kStatusRecordCode = 0x200,  // every fetched script byte is recorded too
    kStatusNoVoiceMark = 0x400,
    kStatusSnapshot = 0x1000,     // set only while a snapshot is being copied
    kStatusNoIdlePause = 0x2000,  // modal loops do not pause on an idle frame
    kStatusMeasureLines = 0x20000000,
    kStatusOffsetBlock = 0x40000000,
    kStatusMeasure = 0x80000000,
  };

  CScriptFlags() : systemValues(kSystemValueCount) {}

  // The status word's integer as bits.
  uint32_t GetStatus() const {
    return systemValues.size() > kStatus ? static_cast<uint32_t>(systemValues[kStatus].integer) : 0;
  }
  bool TestStatus(uint32_t bits) const { return (GetStatus() & bits) != 0; }
  // Sets or clears bits of the status word; the value becomes an integer.
  void SetStatusBits(uint32_t bits);
  void ClearStatusBits(uint32_t bits);

  // The flag-file form (see flag_file.h for the layout).
  std::vector<uint8_t> Serialize() const;
  // False for a truncated or damaged file; the store is then left as it was.
  bool Deserialize(const std::vector<uint8_t>& bytes);

  std::string name;
  std::vector<uint8_t> byteFlags;
  std::vector<uint16_t> wordFlags;
  std::vector<uint8_t> raw;
  ScriptValues systemValues;
  ScriptValues values;
};
