// What a screen sees of the document that runs the story: the picture layers and what they are
// drawn from, code blocks it hands over to run, text drawn onto a layer, the few stores a screen
// reads or changes, and the story's state for the save code. The document implements it; a
// screen's context holds it, so a screen reaches no more of the document than this. It lives
// beside the document, below the screen toolkit, because the document derives from it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

class CArchiveManager;
class CChoiceSave;
class CFadeSprite;
class CGlyphFont;
class CSaveData;
class CScriptFlags;
class CSpriteLayer;
class CSpriteLayerFile;
class IStoryState;
struct TextRun;

class IScreenDocument {
 public:
  virtual ~IScreenDocument() = default;

  // --- Pictures ---
  // The numbered sprite layer, or null.
  virtual CSpriteLayer* FindSpriteLayer(int32_t number) = 0;
  // The full-screen fade sprite.
  virtual CFadeSprite* GetEffectSprite() = 0;
  // The layer picture file the screens load their parts from.
  virtual CSpriteLayerFile* GetLayerFile() = 0;
  // The data archive (masks, expression files, data files).
  virtual CArchiveManager* GetDataArchive() = 0;
  // The glyph font of the index (0 or 1).
  virtual CGlyphFont* GetFont(int index) = 0;

  // --- Code a screen hands over ---
  // Runs the code block as a nested script to its end, changing nothing else.
  virtual void RunCodeBlock(const std::vector<uint8_t>& code) = 0;
  // Runs the code block while measuring its text: the bytes in all, or the bytes of each line.
  virtual uint32_t AttachScript(const std::vector<uint8_t>& code) = 0;
  virtual std::vector<uint32_t> AttachScriptValues(const std::vector<uint8_t>& code) = 0;
  // Draws the run onto its target and leaves the pen where the text ended.
  virtual void DrawTextRun(TextRun& run) = 0;

  // --- Stores ---
  virtual CScriptFlags& GetFlags() = 0;
  virtual CSaveData& GetSaveData() = 0;  // the table scripts change
  virtual CChoiceSave* GetChoiceSave() = 0;
  // The pair of words the title screen leaves as it ends: 0, then the menu it ended in (0 the
  // main menu, 1 the extras menu).
  virtual std::array<int32_t, 2>& GetTitleWords() = 0;

  // --- Saving ---
  // The story's state as the save slots and a restart write and read it.
  virtual IStoryState& GetStoryState() = 0;
  // The layer a save's thumbnail is taken from.
  virtual CSpriteLayer* GetCaptureLayer() = 0;
};
