/*
 * Drives a screen from a list of input frames on a clock that moves only when the application
 * pumps. The program's message loop calls ScriptedApp, which calls back into the fixture: Pump
 * advances time, runs due tasks and applies the next frame, and Block only notes the wait. Apply
 * turns the difference between the last frame and the next into mouse, key and touch input. The
 * letters in turns_ record the order of pumps, waits and presented frames. The rest builds sheets
 * and area files for screens to load.
 */
#include "support/screen_fixture.h"

#include <algorithm>
#include <cstring>

#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/screen_mapping.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/win_constants.h"
#include "ui/screen_context.h"

namespace {

// Hands the application's pump, wait and arrival count to callbacks, so no call here waits for
// real messages.
class ScriptedApp : public CWinApp {
 public:
  ScriptedApp(std::function<int()> pump, std::function<void(uint32_t)> block, std::function<uint32_t()> arrivals)
      : pump_(std::move(pump)), block_(std::move(block)), arrivals_(std::move(arrivals)) {}
  int PumpMessage() override { return pump_(); }
  void WaitMessage(uint32_t timeoutMs) override { block_(timeoutMs); }
  uint32_t CountArrivals() override { return arrivals_(); }

 private:
  std::function<int()> pump_;
  std::function<void(uint32_t)> block_;
  std::function<uint32_t()> arrivals_;
};

// The Shift and Ctrl keys are read from the host's key state by side.
uint32_t SideKey(uint32_t scanCode) {
  switch (scanCode) {
    case 0x2A:
      return VK_LSHIFT;
    case 0x36:
      return VK_RSHIFT;
    case 0x1D:
      return VK_LCONTROL;
    case 0x9D:
      return VK_RCONTROL;
    default:
      // Zero means the key has no left or right side, and SetHeld then sends it as a keyboard
      // message.
      return 0;
  }
}

struct ButtonMessage {
  uint32_t code;
  uint32_t down;
  uint32_t up;
};
constexpr ButtonMessage kButtons[] = {
    {CInput::kLeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {CInput::kRightButton, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {CInput::kMiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP},
};

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

std::unique_ptr<CWinApp> ScreenFixture::MakeApplication() {
  // The callbacks capture the fixture, so the application must not be used after the fixture is
  // gone.
  return std::make_unique<ScriptedApp>([this] { return Pump(); }, [this](uint32_t timeoutMs) { Block(timeoutMs); },
                                       [this] { return arrivals_; });
}

void ScreenFixture::Block(uint32_t timeoutMs) {
  // The clock does not move here: a wait returns at once, and time passes only in Pump.
  blocks_.push_back({now_, timeoutMs, Presents()});
  turns_ += 'b';
  if (logBlocks_) Log(timeoutMs == kNoDeadline ? "block" : "block " + std::to_string(timeoutMs));
}

void ScreenFixture::SetUp() {
  // Set before the base fixture starts, so that clock reads during its setup already see now_.
  platform::SetClockSource([this] { return now_; });
  DocumentFixture::SetUp();
  platform::WindowDescription description;
  description.width = 1280;
  description.height = 720;
  window_ = platform::CreateHostWindow(description);
  ASSERT_NE(window_, 0u);
  GetInput()->Create(window_, hooks_);
  SetScreenHost(&host_);
}

void ScreenFixture::DrawAtWaits() { SetMainThread(); }

void ScreenFixture::RecordFrames() {
  config_->script->onPresent = [this] {
    platform::IRenderDevice* device = config_->lastDevice;
    if (!device) return;
    frameSize_ = {device->GetBackBufferWidth(), device->GetBackBufferHeight()};
    std::vector<uint8_t> frame(static_cast<size_t>(frameSize_.x) * static_cast<size_t>(frameSize_.y) * 4);
    device->ReadPixels({0, 0, frameSize_.x, frameSize_.y}, frame.data(), frameSize_.x * 4);
    // 'F' marks a frame identical to the one before and 'f' a changed one, so a needless redraw
    // shows up in turns_. The comparison must come before the move below.
    turns_ += frame == lastFrame_ ? 'F' : 'f';
    lastFrame_ = std::move(frame);
  };
}

uint32_t ScreenFixture::FramePixel(int32_t x, int32_t y) const {
  // Points outside the frame, and any point before a frame has been recorded, read as 0.
  if (x < 0 || y < 0 || x >= frameSize_.x || y >= frameSize_.y || lastFrame_.empty()) return 0;
  uint32_t pixel = 0;
  // Rows are packed without padding: in a frame 1280 wide, pixel (3, 2) starts at byte (2 * 1280 +
  // 3) * 4 = 10252.
  std::memcpy(&pixel,
              &lastFrame_[(static_cast<size_t>(y) * static_cast<size_t>(frameSize_.x) + static_cast<size_t>(x)) * 4],
              4);
  return pixel;
}

void ScreenFixture::TearDown() {
  // Cleared first because the callback captures this fixture and must not run during the steps
  // below.
  config_->script->onPresent = nullptr;
  ForgetMainThread();
  SetScreenHost(nullptr);
  tasks_.Clear();
  // Keys are released while the input still exists, since SetHeld sends messages through it; the
  // loop runs over a copy because SetHeld erases from held_.
  for (uint32_t code : std::vector<uint32_t>(held_)) SetHeld(code, false);
  GetInput()->Destroy(hooks_);
  DestroyInput();
  DeleteView();
  platform::DestroyHostWindow(window_);
  DocumentFixture::TearDown();
  // The clock goes last, as its source reads now_ and the base teardown may still ask for the
  // time.
  platform::SetClockSource(nullptr);
}

void ScreenFixture::Script(std::vector<InputFrame> frames) {
  frames_ = std::move(frames);
  next_ = 0;
}

void ScreenFixture::PassFrames(std::vector<InputFrame> frames) {
  // The count is taken before the frames are moved away.
  const size_t count = frames.size();
  Script(std::move(frames));
  for (size_t i = 0; i < count; ++i) Pump();
}

int ScreenFixture::Pump() {
  // Time moves on even for a pump that finds no frame left and quits.
  now_ += kFrameMs;
  tasks_.RunDue();
  // Runs before the check for remaining frames, so a callback can install more with Script and
  // keep the loop going.
  if (onPump_) onPump_();
  if (next_ >= frames_.size()) {
    if (logPumps_) Log("quit");
    turns_ += 'q';
    return 0;
  }
  if (logPumps_) Log("pump");
  turns_ += 'p';
  // A frame that changes nothing, such as a repeat while resting, does not count as an arrival.
  if (Apply(frames_[next_++])) ++arrivals_;
  return 1;
}

bool ScreenFixture::Apply(const InputFrame& frame) {
  bool changed = false;
  // A frame lists all that is held, not what changed. Releases go first, so going from {A} to {B}
  // sends A up and then B down.
  for (uint32_t code : std::vector<uint32_t>(held_)) {
    if (std::find(frame.held.begin(), frame.held.end(), code) == frame.held.end()) {
      SetHeld(code, false);
      changed = true;
    }
  }
  for (uint32_t code : frame.held) {
    if (std::find(held_.begin(), held_.end(), code) == held_.end()) {
      SetHeld(code, true);
      changed = true;
    }
  }
  IMouse* mouse = GetInput()->GetMouse();
  for (int32_t i = 0; i < std::abs(frame.wheel); ++i) {
    // One message per notch: the high word is 120 for a turn up, or 0xFF88, which is -120 as a
    // signed 16-bit value, for a turn down.
    mouse->OnMessage(window_, WM_MOUSEWHEEL, static_cast<uintptr_t>(frame.wheel < 0 ? 0xFF880000u : 0x00780000u), 0);
    changed = true;
  }
  if (frame.pointer) {
    const platform::Point client = LogicalToWindow(*frame.pointer);
    // Compared before SetPos overwrites the old position, and in client coordinates, which is what
    // the mouse holds.
    changed = changed || mouse->GetPos().x != client.x || mouse->GetPos().y != client.y;
    mouse->SetPos(client.x, client.y);
  }
  // Touch messages go out only when the drag begins or ends; frames in between leave the finger
  // where it is.
  if (frame.drag && !dragging_) {
    Touch(TOUCHEVENTF_DOWN, 100, 100);
    Touch(TOUCHEVENTF_MOVE, 140, 100);
    dragging_ = true;
    changed = true;
  } else if (!frame.drag && dragging_) {
    Touch(TOUCHEVENTF_UP, 140, 100);
    dragging_ = false;
    changed = true;
  }
  return changed;
}

void ScreenFixture::Touch(uint32_t flags, int32_t x, int32_t y) {
  // Touch records are in hundredths of a screen pixel and arrive as a posted message.
  const platform::Point screen = platform::ClientToScreen(window_, {x, y});
  platform::PostTouch(window_, {platform::TouchRecord{screen.x * 100, screen.y * 100, flags}});
  platform::Message message;
  // The posted touch is delivered at once instead of waiting for the application's pump; messages
  // of other kinds taken here are ignored.
  while (platform::PeekAppMessage(&message)) {
    if (message.message == WM_TOUCH)
      GetInput()->GetMouse()->OnMessage(window_, WM_TOUCH, message.wParam, message.lParam);
  }
}

void ScreenFixture::SetHeld(uint32_t code, bool down) {
  if (down) {
    held_.push_back(code);
  } else {
    held_.erase(std::remove(held_.begin(), held_.end(), code), held_.end());
  }
  CInput* input = GetInput();
  for (const ButtonMessage& button : kButtons) {
    if (button.code == code) {
      input->GetMouse()->OnMessage(window_, down ? button.down : button.up, 0, 0);
      return;
    }
  }
  if (const uint32_t side = SideKey(code)) {
    // Sided keys change the key state directly and send no message.
    platform::SetKeyDownNow(side, down);
    return;
  }
  const uint8_t vk = CApiKeyboard::ScanCodeToVirtualKey(code);
  ASSERT_NE(vk, 0) << "no key has the scan code " << code;
  input->GetKeyboard()->OnMessage(window_, down ? WM_KEYDOWN : WM_KEYUP, vk, 0);
}

std::vector<InputFrame> ScreenFixture::ClickAt(platform::Point point, uint32_t button) {
  // The pointer arrives one frame ahead because Apply sends button messages before it moves the
  // pointer; pressing in the first frame would click at the old position.
  return {InputFrame::At(point), InputFrame::At(point, {button}), InputFrame::At(point)};
}

std::vector<InputFrame> ScreenFixture::KeyPress(uint32_t code) { return {InputFrame({code}), InputFrame()}; }

std::vector<InputFrame> ScreenFixture::Rest(platform::Point point, size_t frames, std::vector<uint32_t> keys) {
  return std::vector<InputFrame>(frames, InputFrame::At(point, std::move(keys)));
}

std::vector<InputFrame> ScreenFixture::Join(std::initializer_list<std::vector<InputFrame>> parts) {
  std::vector<InputFrame> frames;
  for (const std::vector<InputFrame>& part : parts) frames.insert(frames.end(), part.begin(), part.end());
  return frames;
}

uint32_t RegionColour(int32_t item, int32_t state) {
  // Blue from the item, green from the state, a fixed red: no two cells of a sheet alike.
  return 0xFF000000u | 0x00400000u | static_cast<uint32_t>(state * 40 + 20) << 8 | static_cast<uint32_t>(item * 16 + 8);
}

std::vector<uint8_t> MakeRegionSheet(std::span<const SheetCut> cuts, int32_t states, uint32_t width, uint32_t height) {
  // Pixels that no cut covers stay zero, which is fully transparent.
  std::vector<uint8_t> pixels(size_t{width} * height * 4, 0);
  for (const SheetCut& cut : cuts) {
    for (int32_t state = 0; state < states; ++state) {
      const uint32_t colour = RegionColour(cut.item, state);
      for (int32_t y = 0; y < cut.height; ++y) {
        for (int32_t x = 0; x < cut.width; ++x) {
          // Each state's cell is shifted by the step: with sheetX 10 and stepX 50, state 2 starts
          // at x 110.
          const int32_t sx = cut.sheetX + cut.stepX * state + x;
          const int32_t sy = cut.sheetY + cut.stepY * state + y;
          // Cells reaching past the sheet are clipped, which also keeps the write inside the
          // buffer.
          if (sx < 0 || sy < 0 || sx >= static_cast<int32_t>(width) || sy >= static_cast<int32_t>(height)) continue;
          std::memcpy(&pixels[(size_t{static_cast<uint32_t>(sy)} * width + static_cast<uint32_t>(sx)) * 4], &colour, 4);
        }
      }
    }
  }
  AkbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = pixels.data();
  picture.right = static_cast<int32_t>(width);
  picture.bottom = static_cast<int32_t>(height);
  return BuildAkb(picture);
}

std::vector<uint8_t> MakeAreaFile(const std::vector<std::vector<int32_t>>& areas) {
  std::vector<uint8_t> bytes;
  // The count of areas comes first, then their values with no lengths between them, so each inner
  // list must hold one complete record. Two areas of three values make 4 + 24 = 28 bytes.
  Put32(bytes, static_cast<uint32_t>(areas.size()));
  for (const std::vector<int32_t>& area : areas) {
    for (int32_t value : area) Put32(bytes, static_cast<uint32_t>(value));
  }
  return bytes;
}
