// A screen under test: a real document on a game made for the test (drawn by the fake render
// system), the input object on a host window, the player's input scripted frame by frame, a
// clock that moves one frame per pump, and a journal that the screens and the pump write to.
//
// Each pump of the message loop applies the next input frame; when the frames are used up the
// pump reports that the program is ending, so every loop under test ends. A frame that changes
// the input counts as an arrival (wait_turn.h's CountArrivals); a block on the message queue
// returns at once and is recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/akb_writer.h"
#include "frame/win_hook.h"
#include "platform/window_host.h"
#include "script/document_fixture.h"
#include "ui/sheet_cut.h"

// What the player does during one frame.
struct InputFrame {
  InputFrame() = default;
  InputFrame(std::vector<uint32_t> keys, int32_t turns = 0, bool dragging = false)
      : held(std::move(keys)), wheel(turns), drag(dragging) {}
  // The pointer at a logical point, with the keys and buttons held.
  static InputFrame At(platform::Point point, std::vector<uint32_t> keys = {}) {
    InputFrame frame(std::move(keys));
    frame.pointer = point;
    return frame;
  }

  std::vector<uint32_t> held;              // scan codes and the mouse buttons 0x200-0x202 held in this frame
  int32_t wheel = 0;                       // wheel steps turned as the frame starts
  bool drag = false;                       // a touch dragging across the window
  std::optional<platform::Point> pointer;  // where the pointer is, on the logical screen
};

class ScreenFixture : public DocumentFixture {
 public:
  static constexpr uint32_t kFrameMs = 16;

 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<CWinApp> MakeApplication() override;

  // The input of the frames to come, one per pump from the next pump on.
  void Script(std::vector<InputFrame> frames);
  // Frames left unused.
  size_t FramesLeft() const { return frames_.size() - next_; }
  void Log(const std::string& entry) { journal_.push_back(entry); }

  struct BlockRecord {
    uint32_t at;         // the clock when the block began
    uint32_t timeoutMs;  // kNoDeadline: until something arrives
  };

  uint32_t now_ = 100000;
  std::vector<std::string> journal_;
  bool logPumps_ = false;   // "pump" entries in the journal
  bool logBlocks_ = false;  // "block" (no time-out) and "block <ms>" entries in the journal
  // Runs at each pump once the clock has moved (a test's task list, say).
  std::function<void()> onPump_;
  std::vector<BlockRecord> blocks_;

 private:
  int Pump();
  void Block(uint32_t timeoutMs);
  // True when the frame changes the input.
  bool Apply(const InputFrame& frame);
  void SetHeld(uint32_t code, bool down);
  void Touch(uint32_t flags, int32_t x, int32_t y);

  WindowHandle window_ = 0;
  CWinHookList hooks_;
  std::vector<InputFrame> frames_;
  size_t next_ = 0;
  std::vector<uint32_t> held_;
  bool dragging_ = false;
  uint32_t arrivals_ = 0;
};

// A sheet whose cells are filled by region: each cut's image in each state is one flat colour,
// RegionColour (item, state), so a pixel on screen tells which cut and state was drawn there.
// Pixels outside every cut are transparent.
uint32_t RegionColour(int32_t item, int32_t state);  // B, G, R, A from the low byte up, opaque
std::vector<uint8_t> MakeRegionSheet(std::span<const SheetCut> cuts, int32_t states, uint32_t width, uint32_t height);
// The ".area" bytes of the rectangles given as {id, left, top, right, bottom}.
std::vector<uint8_t> MakeAreaFile(const std::vector<std::vector<int32_t>>& areas);
