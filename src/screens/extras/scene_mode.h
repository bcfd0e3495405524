// The scene replay: the story's scenes the player has seen, as stills in a grid of nine cells a
// page; the pointed scene plays a preview of a few pictures cross-faded in turn on its cell.
// Deciding on a seen scene hands its number to the script, which replays it. Around the grid: the
// completion in large digits, page arrows and tabs, buttons to the other extras, back to the
// title, unlock-all and a help line.
//
// The result: the scene's number (0-7), -1 back to the title, 256 + mode on to another extras
// screen. Threads: the preview steps on the task thread (Execute), everything else runs on the
// main thread; the preview takes turns with the main thread by itself (scene_mode_preview.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "frame/app_task.h"
#include "screens/extras/extras_frame.h"
#include "screens/extras/scene_mode_layout.h"
#include "screens/extras/scene_mode_preview.h"
#include "script/called_screens.h"

class CSpriteLayer;

class CHScMode final : public ExtrasFrame, public IExtrasScreen, public IAppTask {
 public:
  // Marks the scene replay as the extras section running.
  explicit CHScMode(const ScreenContext& context);
  // Off the task list first, then the parts.
  ~CHScMode() override;

  // The shared font, then the parts and thumbnail sheets, the preview and the page sprite; 0 when
  // any of them cannot be made.
  int CreateParts() override;
  void ReleaseParts() override;

  void End() override;
  void Begin() override;
  void Update() override;
  // The preview's step; a frame only when it drew, and otherwise a quiet run that wakes no wait.
  // The task is listed only while a preview shows, and sleeps through a held picture.
  void Execute() override;

  // Stores the page and draws its cells and items; redraw asks for a frame.
  void DrawPage(int32_t page, bool redraw);

  int32_t GetPage() const { return page_; }
  int32_t GetHover() const { return hover_.Current(); }
  CSpriteLayer* GetPageSprite() const { return pageSprite_.get(); }
  ScenePreview* GetPreview() const { return preview_.get(); }
  const std::array<bool, scene_mode::kCellsPerPage>& Playable() const { return playable_; }

 private:
  CSpriteLayer* PageLayer() override { return pageSprite_.get(); }
  int32_t PageHideTicks() override { return scene_mode::kPageHideTicks; }
  // The item in the look; a cell lit or pressed shows its preview.
  void DrawItem(int32_t id, ItemState state) override;
  void DrawHelp(int32_t id) override;
  void Decide(int32_t id) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;
  void PageBy(int32_t step) override;
  void UnlockEverything() override;

  void DrawCell(int32_t cell);
  void ShowPreview(int32_t cell);
  void HidePreview();
  void TurnTo(int32_t page);
  // The background as it opened: the help bar and the completion on it.
  void DrawBackground();
  // Whether the item may be decided: a seen scene's cell, a page arrow with a page to go to, a
  // section open from here.
  bool IsAvailable(int32_t id);

  int32_t page_ = -1;
  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> thumbnails_;
  std::unique_ptr<ScenePreview> preview_;
  std::unique_ptr<CSpriteLayer> pageSprite_;
  std::array<bool, scene_mode::kCellsPerPage> playable_{};
  std::array<bool, scene_mode::kCellsPerPage> used_{};
  bool partsReady_ = false;
};
