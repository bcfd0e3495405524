// A screen under test: a real document on a game made for the test (drawn by the fake render
// system), the input object on a host window, the player's input scripted frame by frame, a
// clock that moves one frame per pump, and a journal that the screens and the pump write to.
//
// Each pump of the message loop applies the next input frame; when the frames are used up the
// pump reports that the program is ending, so every loop under test ends. A frame that changes
// the input counts as an arrival (wait_turn.h's CountArrivals); a block on the message queue
// returns at once and is recorded, with the frames presented by then.
//
// The screens' host is a recording one (support/test_screen_host.h): it counts the frames asked
// for and gives the fixture's task list, which runs at every pump, so open and close animations
// play on the fixture's clock.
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
#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/win_hook.h"
#include "platform/window_host.h"
#include "script/document_fixture.h"
#include "support/test_screen_host.h"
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

  // The player's usual moves as input frames. A click: the pointer comes to the point, the button
  // goes down for a frame and up again.
  static std::vector<InputFrame> ClickAt(platform::Point point, uint32_t button = CInput::kLeftButton);
  // A key pressed for a frame and let go.
  static std::vector<InputFrame> KeyPress(uint32_t code);
  // The pointer resting at the point for a number of frames, with the keys held.
  static std::vector<InputFrame> Rest(platform::Point point, size_t frames, std::vector<uint32_t> keys = {});
  static std::vector<InputFrame> Join(std::initializer_list<std::vector<InputFrame>> parts);

 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<CWinApp> MakeApplication() override;

  // The input of the frames to come, one per pump from the next pump on.
  void Script(std::vector<InputFrame> frames);
  // Frames that pass between two waits, as the script's own turns do (a transition between two
  // pages): each is pumped now. What the last one holds stays held into the next wait.
  void PassFrames(std::vector<InputFrame> frames);
  // Frames left unused.
  size_t FramesLeft() const { return frames_.size() - next_; }
  void Log(const std::string& entry) { journal_.push_back(entry); }

  struct BlockRecord {
    uint32_t at;         // the clock when the block began
    uint32_t timeoutMs;  // kNoDeadline: until something arrives
    int presents;        // frames presented before it
  };

  // Frames presented so far (the fake render system's count).
  int Presents() const { return config_->script->presents; }
  // From now on every frame presented is read back: turns_ notes it, and the last one is kept.
  void RecordFrames();
  // A pixel of the last frame recorded (B, G, R, A from the low byte up); 0 before the first.
  uint32_t FramePixel(int32_t x, int32_t y) const;
  // Frames asked for are drawn where the engine waits, as in the running program, rather than at
  // once: the test's thread is the main thread until the test ends.
  void DrawAtWaits();

  uint32_t now_ = 100000;
  std::vector<std::string> journal_;
  bool logPumps_ = false;   // "pump" entries in the journal
  bool logBlocks_ = false;  // "block" (no time-out) and "block <ms>" entries in the journal
  // Runs at each pump once the clock has moved and the fixture's tasks ran (a test's own task
  // list, say).
  std::function<void()> onPump_;
  std::vector<BlockRecord> blocks_;
  // What the loops under test did, a letter a turn: 'p' a pump that applied a frame, 'q' one that
  // found the frames used up, 'b' a block; once frames are recorded, 'f' a frame presented that
  // differs from the one before it and 'F' one that looks the same (a frame that was not needed).
  std::string turns_;
  // The task list the screens' host gives, run at every pump.
  CAppTask tasks_;
  TestScreenHost host_{&tasks_};

 private:
  int Pump();
  void Block(uint32_t timeoutMs);
  // True when the frame changes the input.
  bool Apply(const InputFrame& frame);
  void SetHeld(uint32_t code, bool down);
  void Touch(uint32_t flags, int32_t x, int32_t y);

  std::vector<uint8_t> lastFrame_;
  platform::Point frameSize_{};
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
