#include "meswnd/key_wait.h"

#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "meswnd/string_anime.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

namespace {

constexpr int32_t kScreenLayer = 0;
// While the reveal runs the screen looks again once per animation tick.
constexpr uint32_t kTickMs = 15;

}  // namespace

CKeyWait::CKeyWait(const ScreenContext& context) : ISelect(context), anime_(std::make_unique<CSpriteAnime>()) {
  anime_->SetTaskList(Host().GetTaskList());
}

CKeyWait::~CKeyWait() {
  // The animation goes first: finishing it ends the reveal, which must still be there.
  anime_.reset();
  text_.reset();
}

int CKeyWait::Create(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pattern, int32_t ticks) {
  text_ = std::make_unique<CStringAnime>(platform::Rect{x, y, x + width, y + height}, static_cast<uint32_t>(pattern),
                                         ticks, context_);
  ticks_ = ticks;
  return 1;
}

CScriptValue CKeyWait::Wait(uint32_t timeout) {
  timeout_ = timeout;
  ModalLoop();
  End();
  return result_;
}

void CKeyWait::Begin() {
  running_ = 1;
  deadline_.reset();
  CSpriteLayer* screen = FindSpriteLayer(kScreenLayer);
  if (!screen) {
    Host().ShowScriptError(platform::Sjis("キー待ちの表示に使うスプライトレイヤー 0 がありません。"));
    return;
  }
  if (!text_) return;
  {
    ScreenRenderLock lock(*this);
    CSpriteStep* step = screen->BeginEditStep();
    step->kind = CSpriteStep::kSubAnime;
    step->duration = static_cast<uint32_t>(ticks_ > 0 ? ticks_ : 1);
    step->subAnime = text_.get();
    screen->CommitEditStep();
  }
  anime_->AddSprite(screen);
  anime_->Play(0, 0, 15, 0);
}

bool CKeyWait::IsRevealing() {
  CSpriteLayer* screen = FindSpriteLayer(kScreenLayer);
  return screen && screen->IsAnimating();
}

void CKeyWait::Update() {
  if (IsRevealing()) return;
  const uint32_t now = Host().GetTime();
  if (!deadline_) deadline_ = now + timeout_;
  // The deadline must lie before now: a time-out of 0 passes on the frame after the reveal.
  if (platform::Elapsed(now, *deadline_) > 0) OnDecide();
}

std::optional<uint32_t> CKeyWait::GetNextDeadline() {
  if (deadline_) return *deadline_ + 1;
  // A reveal on a hidden layer 0 never moves on: then only the player ends the wait.
  if (!anime_->IsRunning()) return std::nullopt;
  return Host().GetTime() + kTickMs;
}

void CKeyWait::OnDecide() {
  running_ = 0;
  ISelect::OnDecide();
}

void CKeyWait::End() {
  // The reveal's end writes into the screen layers the task thread may be drawing.
  ScreenRenderLock lock(*this);
  anime_->Finish();
}
