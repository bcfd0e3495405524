// The picture on screen explored: an area map the size of the screen names the places that can be
// examined, one byte a pixel (255 for none); the place under the pointer lights up (areas 1-7, each
// with a highlight layer of its own under the frame) and the pointer takes the examining shape
// over every area from 1 up. A decide on a place ends the screen with its number; the back
// button and a right click go back to the action choice with 100.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/investigation_frame.h"
#include "platform/window_host.h"
#include "script/called_screens.h"

namespace area_select {

constexpr const char* kAreaName = "areaselect.area";
// The back button and the system row: the places are the area map's.
constexpr HitAreaGroup kKnownAreas[] = {investigation_frame::kExtraButtonAreas, investigation_frame::kSystemRowAreas};
constexpr const char* kFailureMessage = "探索選択モードの作成に失敗しました。";

constexpr uint8_t kNoArea = 255;
// The areas that light up, each on its own layer: 1 to 7.
constexpr int32_t kHighlightLayers = 7;
constexpr uint32_t kHighlightPriority = 19;  // under the frame
constexpr uint32_t kHighlightColour = 0x40FFFFE0;

// The pointer over an area from 1 up (the program's cursor picture), and the arrow elsewhere.
constexpr int32_t kExamineCursor = platform::kExamineCursorResource;
constexpr int32_t kArrowCursor = -1;

constexpr int32_t kBackButton = investigation_frame::kExtraButton;
constexpr SheetCut kTitlePlate = investigation_frame::TitlePlateCut(654);

constexpr const char* kAreaTip = "ここを調べる";

// The area of the map at a point of the 1280 by 720 screen, or none (outside the map, or 255).
std::optional<int32_t> AreaAt(const std::vector<uint8_t>& map, platform::Point point);

}  // namespace area_select

class CAreaSelect final : public CInvestigationFrame, public IAreaSelect {
 public:
  explicit CAreaSelect(const ScreenContext& context);
  ~CAreaSelect() override;

  int32_t Create() override;
  // The map is read first: one that cannot be read is told to the player, and the screen is not
  // run (-1).
  CScriptValue Run(const std::string& mapName, int32_t number) override;
  void Hide() override;

  void Begin() override;
  void End() override;
  // The pointer is the arrow again once it has left every place.
  void Update() override;
  int32_t HitTestCursor() override;
  void OnDecide() override;
  // A right click goes back, whatever the player's right-click rule.
  void OnCancel() override;

  CSpriteLayer* HighlightLayer(int32_t k) const { return highlights_[static_cast<size_t>(k)].get(); }

 protected:
  void DrawOwnItem(int32_t id, ItemState state) override;
  void DecideOwnItem(int32_t id) override;
  std::string ToolTipOf(int32_t id) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;

 private:
  void Layout();
  void BuildHighlights();
  void SetCursorShape(int32_t shape);
  void SetHighlight(int32_t area, bool lit);
  void PutHighlightsOut();

  std::array<std::unique_ptr<CSpriteLayer>, area_select::kHighlightLayers> highlights_;
  std::string mapName_;
  std::vector<uint8_t> map_;
};
