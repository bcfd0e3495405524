// The screen picture of a scene held as data, so that it can be built again: one screen image
// (the full-screen picture loaded into sprite layer 2) and seven layer entries drawn over it in
// index order. The game's screen command sets it and runs transitions; expression records of
// kind 2 restore it; their save step keeps it in the save data. The game keeps one state for the
// whole run; each user works on it through a CScreenLayers of its own context.
//
// Sprite layers of the document's registry: 0 the visible screen, 2 the screen image, 3 the work
// layer layer pictures are loaded into, 6 the transition layer (a new picture is composed there
// and faded or wiped onto layer 0). A layer that is not registered is left out: nothing is drawn
// from or into it.
//
// A layer entry in mode 0 is copied with pure green (0x00FF00) transparent; in any other mode it
// is alpha-blended. A picture the layer archive does not hold is reported (a script error on the
// main thread, the error box from the task thread) and leaves its layer as it was.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ui/screen_context.h"

class CSpriteLayer;
class ILayer;

struct ScreenLayerEntry {
  uint32_t active = 0;  // 1 while the entry is drawn
  uint32_t mode = 0;    // 0 colour-keyed copy, else alpha blend
  int32_t x = 0;        // where the picture stands on the logical screen
  int32_t y = 0;
  std::string name;  // the picture in the layer archive
};

struct ScreenLayerState {
  static constexpr int32_t kEntries = 7;
  std::string screenImage;  // the name last loaded into sprite layer 2
  std::array<ScreenLayerEntry, kEntries> entries;
};

class CScreenLayers {
 public:
  static constexpr int32_t kScreenLayer = 0;
  static constexpr int32_t kImageLayer = 2;
  static constexpr int32_t kWorkLayer = 3;
  static constexpr int32_t kTransitionLayer = 6;
  static constexpr int32_t kWidth = 1280;
  static constexpr int32_t kHeight = 720;
  static constexpr uint32_t kColourKey = 0x00FF00;

  // The layers are the context's document's, the failures told through its host; the state is
  // the caller's and outlives this object.
  CScreenLayers(const ScreenContext& context, ScreenLayerState& state) : context_(context), state_(state) {}

  // Loads the picture into sprite layer 2, makes the whole screen of it opaque and keeps the name;
  // an empty name loads nothing and is kept as empty.
  void SetScreenImage(const std::string& name);
  // Entries 0-6: the name kept, active, the mode, placed at (0, 0) or (x, y); other entries are
  // ignored.
  void SetLayerImage(const std::string& name, uint32_t mode, int32_t entry);
  void SetLayerImageAt(const std::string& name, uint32_t mode, int32_t entry, int32_t x, int32_t y);
  // Every entry inactive and in mode 0; names and positions stay.
  void ResetLayers();

  // The screen image's rectangle (sx, sy, w, h) copied to (x, y) of the target, and the active
  // entries over it, each clipped to that rectangle and to w by h.
  void Compose(ILayer* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy);
  // The layer a new picture is composed into: the visible screen while the document's fade
  // covers it, else the transition layer.
  int32_t RecomposeTarget();
  // The whole screen composed into RecomposeTarget.
  void Recompose();

  // Layer 6 fades in over layer 0 in `duration` ticks (blocking; skip inputs end it at once),
  // is copied onto it and hidden. The caller composes the new picture into layer 6 first.
  void StartScreenTransition(int32_t duration);
  // The same through transition pattern `pattern` instead of the fade.
  void StartLayerTransition(int32_t pattern, int32_t duration);
  // Layer 6 copied whole onto layer 0.
  void CopyTransitionToScreen();

  const ScreenLayerState& GetState() const { return state_; }
  // The document's sprite layer of that number, or null.
  CSpriteLayer* FindLayer(int32_t number);

 private:
  void Transition(uint32_t kind, int32_t pattern, int32_t duration);
  // Loads a picture from the layer archive into the layer; false (reported) when it cannot be.
  bool LoadInto(const std::string& name, CSpriteLayer* layer, int32_t* left, int32_t* top, int32_t* right,
                int32_t* bottom);

  // A script error where a script runs (the main thread); the error box from the task thread,
  // which has no script line to name.
  void Report(const std::string& text);

  ScreenContext context_;
  ScreenLayerState& state_;
};
