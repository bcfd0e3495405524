// The floating sprite: a picture named by a definition of the data archive that rises and fades
// in, rises on and fades out, rests, and starts again, until it is stopped or deleted. The list
// holds at most one record, at index 0; a new floating sprite replaces the one there.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/float_sprite_definition.h"
#include "graphics/sprite_step.h"
#include "ui/screen_context.h"

class CSpriteAnime;
class CSpriteLayer;

class FloatSpriteList {
 public:
  static constexpr uint32_t kPriority = 13;
  // How far the sprite rises while it fades in, and again while it fades out.
  static constexpr int32_t kRise = 40;
  static constexpr uint8_t kTopAlpha = 128;

  FloatSpriteList();
  ~FloatSpriteList();
  FloatSpriteList(const FloatSpriteList&) = delete;
  FloatSpriteList& operator=(const FloatSpriteList&) = delete;

  // Record 0 is replaced by the sprite the definition names, at the definition's place. With a
  // delay above 0 it waits that many frames, hidden by its alpha, before it floats; presets 0
  // (slow) and 1 (quick) float it, any other leaves it still. Its animation plays without
  // waiting, on the context's task list. A definition that cannot be read or is damaged, or a
  // picture that cannot be loaded, is a script error through the context's host that names
  // the member; record 0 is then left empty and nothing is shown.
  void Create(const ScreenContext& context, const std::string& definitionName, int32_t delay, int32_t preset);
  // Record `index` deleted and the list emptied, when the index holds a record.
  void Delete(int32_t index);
  // The animation of record `index` runs on to its next marker and ends there, when the index
  // holds a record.
  void Stop(int32_t index);
  // Every record deleted, the list emptied.
  void Clear();

  // The steps of the float from (x, y), scaled about (cx, cy); none for a preset without a float.
  static std::vector<CSpriteStep> FloatCycle(const FloatSpriteDefinition& definition, int32_t preset);

  size_t GetCount() const { return records_.size(); }
  // Null outside the list or for a record left empty.
  CSpriteLayer* GetSprite(int32_t index) const;
  CSpriteAnime* GetTask(int32_t index) const;
  // The definition last read whole and sound.
  const std::optional<FloatSpriteDefinition>& GetDefinition() const { return definition_; }

 private:
  struct Record {
    std::unique_ptr<CSpriteLayer> sprite;
    std::unique_ptr<CSpriteAnime> task;  // goes first: it finishes the sprite's steps as it ends
    Record();
    Record(Record&&) noexcept;
    Record& operator=(Record&&) noexcept;
    ~Record();
  };
  Record* Find(int32_t index);
  std::optional<FloatSpriteDefinition> ReadDefinition(const ScreenContext& context, const std::string& name);

  std::vector<Record> records_;
  std::optional<FloatSpriteDefinition> definition_;
};
