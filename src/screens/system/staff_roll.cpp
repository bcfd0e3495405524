#include "screens/system/staff_roll.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "frame/render_lock.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "platform/clock.h"
#include "platform/sdl_thread_storage.h"
#include "platform/window_host.h"
#include "screens/system/staff_roll_timeline.h"

using namespace staff_roll;

namespace {

struct RollLook {
  const char* credits;
  uint32_t cover;
  const char* music;
};
constexpr RollLook kLooks[2] = {
    {"staff01b.akb", 0xFF000000u, "quor_22.wav"},
    {"staff01a.akb", 0xFFFFFFFFu, "quor_24.wav"},
};
constexpr const char* kBackdrop = "staff00.akb";

constexpr int32_t kMusicChannel = 0;  // of the music library
constexpr uint32_t kRollPriority = 0;
constexpr uint32_t kCoverPriority = 1;
constexpr uint32_t kBlack = 0xFF000000u;

// Black into the colour of every pixel, each pixel's alpha kept.
void FillBlack(ILayer* layer) {
  if (layer) layer->FillRect(0, 0, layer->GetWidth(), layer->GetHeight(), kBlack, 0);
}

}  // namespace

CStaff::CStaff(const ScreenContext& context) : ISelect(context) {}

CStaff::~CStaff() {
  StopThread();
  ReleaseParts();
}

CSpriteLayer* CStaff::LoadPicture(const std::string& name, CSpriteLayer* sprite, int type) {
  try {
    return LoadPictureSprite(name, sprite, type, CSprite::kNoPriority, nullptr, 0, 0);
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
    return nullptr;
  }
}

int32_t CStaff::CreateParts(int32_t kind) {
  ReleaseParts();
  kind_ = kind == 1 ? 1 : 0;
  const RollLook& look = kLooks[kind_];
  currentSegment_ = 0;
  backdropCleared_ = false;
  screen_ = FindSpriteLayer(CScreenLayers::kScreenLayer);
  const int type = screen_ ? screen_->GetLayerType() : ILayer::kDib;

  roll_.reset(CreateSprite(0, 0, kScreenWidth, kRollHeight, kRollPriority, type));
  CSpriteLayer* image = FindSpriteLayer(CScreenLayers::kImageLayer);
  CSpriteLayer* backdrop = LoadPicture(kBackdrop, image, image ? image->GetLayerType() : ILayer::kDib);
  if (!image) ownBackdrop_.reset(backdrop);
  const bool credits = roll_ && LoadPicture(look.credits, roll_.get(), type);
  cover_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kCoverPriority, type));

  {
    ScreenRenderLock lock(*this);
    if (credits) roll_->SetAlphaRect(0, 0, roll_->GetWidth(), roll_->GetHeight(), 255);
    if (cover_) cover_->FillRect(0, 0, kScreenWidth, kScreenHeight, look.cover, 1);
    if (screen_) {
      FillBlack(screen_);
      if (backdrop) screen_->AlphaBlend(0, 0, kScreenWidth, kScreenHeight, backdrop, 0, 0);
    }
    if (cover_) cover_->SetAlpha(255);
  }
  if (cover_) cover_->Show();
  return 1;
}

void CStaff::ReleaseParts() {
  const bool shown = roll_ || cover_;
  {
    ScreenRenderLock lock(*this);
    roll_.reset();
    cover_.reset();
    ownBackdrop_.reset();
  }
  // Screen layer 0 holds what the roll left: the frame shows it without the roll's sprites.
  if (shown) Host().Redraw();
}

void CStaff::StartTimeline() {
  segmentsDone_ = 0;
  currentSegment_ = -1;
  lastTick_ = 0;
  startTime_.store(Host().GetTime());
}

void CStaff::Tick() {
  const uint32_t t = Host().GetTime() - startTime_.load();
  lastTick_ = t;
  if (t >= kFinished) {
    finished_.store(true);
    return;
  }
  // The render lock itself, not the screen's count of it: that count is the main thread's.
  CSectionLock lock(Host().GetRenderLock());
  FadeStep(t);
  ScrollStep(t);
}

void CStaff::FadeStep(uint32_t t) {
  if (currentSegment_ == 1 || !cover_) return;
  if (segmentsDone_ != currentSegment_) {
    if (segmentsDone_ == 1) {
      cover_->Hide();
      FillBlack(screen_);
    }
    // One segment of fades: once it is done the cover stays away.
    if (++currentSegment_ == 1) return;
  }
  if (t >= kFadeInStart) {
    if (!backdropCleared_) {
      FillBlack(screen_);
      backdropCleared_ = true;
    }
    // A tick that comes late, past the fade-in's end, completes it.
    const int32_t alpha = FadeInAlpha(std::min(t, kFadeInEnd));
    cover_->SetAlpha(alpha);
    if (alpha == 255) ++segmentsDone_;
  } else if (t >= kFadeOutStart && t <= kFadeOutEnd) {
    cover_->SetAlpha(FadeOutAlpha(t));
  } else if (t > kFadeOutEnd && !backdropCleared_) {
    // Between the fades the cover turns transparent black, so that the fade-in darkens the
    // backdrop, however close to the fade-out's end the last tick of it came.
    cover_->SetAlpha(0);
    FillBlack(cover_.get());
    backdropCleared_ = true;
  }
}

void CStaff::ScrollStep(uint32_t t) {
  if (!roll_ || t < kScrollStart || t > kScrollEnd) return;
  roll_->SetPosition(0, RollTop(t));
  roll_->Show();
}

void CStaff::Begin() {
  StopThread();
  running_ = 1;
  result_ = CScriptValue(0);
  stop_.Reset();
  turn_.Reset();
  finished_.store(false);
  threadEnded_.store(false);
  if (cover_) cover_->Show();
  // The cover's first frame is the main thread's to ask for: asked by the roll's thread, it could
  // come after a frame that showed the cover already, and repeat it.
  Host().Redraw();
  StartTimeline();
  if (context_.sound) context_.sound->PlayMusic(kLooks[kind_].music, kMusicChannel);
  thread_ = std::thread([this] {
    platform::SdlThreadStorage storage;
    ThreadProc();
  });
  turn_.Set();
}

void CStaff::ThreadProc() {
  while (!stop_.IsSet() && !finished_.load()) {
    turn_.Wait();
    // End gives the turn to a thread that waits for it, so that it sees the stop.
    if (stop_.IsSet() || finished_.load()) break;
    const uint32_t previousTick = lastTick_;
    Tick();
    // A wake before the timeline's next step (a clock that reads a millisecond behind the wait's)
    // changed nothing on the screen: no frame for it.
    if (lastTick_ >= NextChange(previousTick) && Host().IsDrawingReady()) Host().Redraw();
    turn_.Set();
    // Nothing changes on the screen before the next step of the timeline: sleep until then (at
    // least a millisecond between ticks), or until the roll is stopped.
    const uint32_t due = startTime_.load() + NextChange(lastTick_);
    const int32_t left = platform::Elapsed(due, Host().GetTime());
    stop_.Wait(static_cast<uint32_t>(std::max(left, 1)));
  }
  threadEnded_.store(true);
  Host().Wake();
}

int CStaff::PumpFrame() {
  const int turn = ISelect::PumpFrame();
  // The thread that ended the roll ends the modal loop.
  if (threadEnded_.load()) running_ = 0;
  return turn != 0 && running_ != 0 ? 1 : 0;
}

void CStaff::StopThread() {
  if (!thread_.joinable()) return;
  stop_.Set();
  turn_.Set();
  thread_.join();
}

void CStaff::End() {
  finished_.store(true);
  StopThread();
  LeaveLastPicture();
}

void CStaff::LeaveLastPicture() {
  if (!screen_) return;
  {
    ScreenRenderLock lock(*this);
    if (currentSegment_ != 1) {
      // Left before the credits: the cover as it is now.
      if (!cover_) return;
      cover_->SetAlphaRect(0, 0, kScreenWidth, kScreenHeight, static_cast<uint32_t>(cover_->GetAlpha()));
      screen_->AlphaBlend(0, 0, kScreenWidth, kScreenHeight, cover_.get(), 0, 0);
    } else {
      if (!roll_) return;
      const int32_t top = roll_->GetPosition().y;
      if (top < 0) {
        screen_->AlphaBlend(0, 0, kScreenWidth, kScreenHeight, roll_.get(), 0, -top);
      } else {
        screen_->AlphaBlend(0, top, kScreenWidth, kScreenHeight - top, roll_.get(), 0, 0);
      }
    }
  }
  Host().Redraw();
}

void CStaff::OnCancel() {
  if (!TestStatusBits(kCancelStatusBit)) return;
  running_ = 0;
  result_ = CScriptValue(1);
  ISelect::OnCancel();
}
