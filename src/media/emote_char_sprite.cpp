#include "media/emote_char_sprite.h"

#include <algorithm>

#include "frame/talvir_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/direct3d_error.h"
#include "graphics/fade_sprite.h"
#include "graphics/sprite_anime.h"
#include "graphics/texture_layer.h"
#include "media/emote.h"
#include "platform/clock.h"
#include "platform/state_digest.h"
#include "script/document.h"

namespace {

void Check(int32_t result) {
  if (result < 0) throw tagDirect3DException(result);
}

}  // namespace

CEmoteCharSprite::CEmoteCharSprite(CAppTask* tasks) : tasks_(tasks) { SetInterval(kTaskInterval); }

CEmoteCharSprite::~CEmoteCharSprite() { CEmoteCharSprite::Release(); }

bool CEmoteCharSprite::IsFadeSpriteVisible() {
  CTalvirDoc* document = GetTalvirDoc();
  CFadeSprite* fade = document ? document->GetEffectSprite() : nullptr;
  return fade && fade->IsVisible() != 0;
}

CDirect3DTexture* CEmoteCharSprite::UnmadeTargetTexture() {
  // Texture 0 is none: its wrapper only carries the size, and frees nothing.
  return new CDirect3DTexture(0, kTargetWidth, kTargetHeight, 0);
}

CTextureLayer* CEmoteCharSprite::MakeTargetLayer() {
  auto layer = std::make_unique<CTextureLayer>();
  // The size the sprite draws (the info header only: the pixels are the device's).
  layer->ILayer::Create(kTargetWidth, kTargetHeight);
  layer->AttachTexture(UnmadeTargetTexture());
  return layer.release();
}

platform::TextureId CEmoteCharSprite::PrepareTargetTexture(CTextureLayer* target) {
  CDirect3DApp* app = FindDirect3DApp();
  platform::IRenderDevice* render = app ? app->GetDevice() : nullptr;
  if (!target || !render) return 0;
  const CDirect3DTexture* texture = target->GetTexture();
  if (texture && texture->Get() != 0 && texture->GetDeviceSerial() == app->GetDeviceSerial()) return texture->Get();
  const platform::TextureId made = render->CreateTexture(kTargetWidth, kTargetHeight, true);
  if (made == 0) return 0;
  target->AttachTexture(new CDirect3DTexture(made, kTargetWidth, kTargetHeight, app->GetDeviceSerial()));
  return made;
}

// --- Set-up ---

void CEmoteCharSprite::LoadPlayers(const EmoteCharParam& param) {
  // The task reads the players on the task thread: it is off the list while they change.
  if (joined_) {
    joined_->RemoveTask(this);
    joined_ = nullptr;
  }
  current_ = nullptr;
  players_.clear();
  for (const std::string& name : param.files) {
    auto player = std::make_unique<CEmote>();
    if (player->Load(name, device_) == 0) continue;
    players_.push_back(std::move(player));
  }
  // The sprite itself covers the screen from (0, 0) at scale 1, its picture the render target;
  // positions given to it go to the players.
  AttachLayer(MakeTargetLayer(), 0, 0, param.order == -1 ? kNoPriority : static_cast<uint32_t>(param.order));
  SetPositionFloat(0.0f, 0.0f);
  CSpriteTexture::SetScale(1.0f, 1.0f);
  SetVisible(0);
  lastTick_ = platform::Now();
  joined_ = tasks_ ? tasks_ : GetAppTaskList();
  if (joined_) joined_->AddTask(this);
}

void CEmoteCharSprite::Setup(const EmoteCharParam& param, platform::IEmoteDevice* device, int32_t fadeIn) {
  if (param.id == id_ && param.code == code_) {
    // The same character at its place again: it only moves and scales there.
    if (param.scale != scale_) {
      CSpriteStep step(param.fadeFrames);
      step.SetScale(0, 0, scale_, scale_, param.scale, param.scale);
      step.kind |= CSpriteStep::kMove;
      const platform::Point from = GetPosition();
      step.moveFromX = from.x;
      step.moveFromY = from.y;
      step.moveToX = param.x;
      step.moveToY = param.y;
      AddStep(step);
      if (param.animation) param.animation->AddSprite(this);
    }
  } else {
    device_ = device;
    LoadPlayers(param);
    SetAlpha(0);
    SetPlayersScale(param.scale, param.scale);
    SetPosition(param.x, param.y);
    current_ = players_.empty() ? nullptr : players_.front().get();
    face_ = 0;
    charAlpha_ = param.alpha;
    x_ = param.x;
    y_ = param.y;
    id_ = param.id;
    if (current_) {
      current_->SetFaceSubTimeline(8);
      current_->SetFaceTimeline(0);
    }
    const bool fadeVisible = IsFadeSpriteVisible();
    if (fadeIn != 0 && !fadeVisible && param.animation) {
      AddStep(CSpriteStep::Fade(param.fadeFrames, true));
      param.animation->AddSprite(this);
    } else if (fadeIn == 0 && !fadeVisible) {
      FadeIn(param.animation, param.fadeFrames);
    } else {
      // At once: at full alpha, as a character never shown at alpha 0 is meant to be seen.
      SetAlpha(255);
      SetVisible(1);
    }
  }
  files_ = param.files;
  id_ = param.id;
  x_ = param.x;
  y_ = param.y;
  scale_ = param.scale;
  code_ = param.code;
  fadeFrames_ = param.fadeFrames;
  charAlpha_ = param.alpha;
}

CSpriteStep CEmoteCharSprite::FadeStep(int32_t frames, bool in) const {
  CSpriteStep step = CSpriteStep::Fade(frames, in);
  const int32_t side = id_ == 1 ? -kSlide : id_ == 2 ? kSlide : 0;
  if (side != 0) {
    step.kind |= CSpriteStep::kMove;
    step.moveFromX = in ? x_ + side : x_;
    step.moveToX = in ? x_ : x_ + side;
    step.moveFromY = y_;
    step.moveToY = y_;
  }
  return step;
}

void CEmoteCharSprite::FadeIn(CSpriteAnime* animation, int32_t frames) {
  if (!animation) {
    SetAlpha(255);
    SetVisible(1);
    return;
  }
  AddStep(FadeStep(frames, true));
  animation->AddSprite(this);
}

void CEmoteCharSprite::FadeOut(CSpriteAnime* animation, int32_t frames) {
  AddStep(FadeStep(frames, false));
  if (animation) animation->AddSprite(this);
}

// --- Timelines ---

void CEmoteCharSprite::SetPose(int32_t index) {
  for (auto& player : players_) {
    player->InvokePlayerOp66();
    player->SetPoseTimeline(index);
  }
  pose_ = index;
}

void CEmoteCharSprite::ClearPose() {
  for (auto& player : players_) {
    player->InvokePlayerOp66();
    player->ClearPose();
  }
  pose_ = -1;
}

void CEmoteCharSprite::QueuePose(int32_t index) {
  for (auto& player : players_) player->QueuePose(index);
}

void CEmoteCharSprite::SetSubTimeline(int32_t index) {
  for (size_t i = 0; i < players_.size(); ++i) players_[i]->SetSubTimeline(i == 0 ? index + 10 : index + 9);
  subTimeline_ = index;
}

void CEmoteCharSprite::SetFace(int32_t face, int32_t sub) {
  const bool second = face >= 8;
  const size_t which = second ? 1 : 0;
  // A face of 8 and up needs the second file; a character without one keeps its face.
  if (which >= players_.size()) return;
  current_ = players_[which].get();
  current_->SetFaceSubTimeline(second ? sub + 7 : sub + 8);
  current_->SetFaceTimeline(second ? face - 7 : face);
  face_ = face;
}

void CEmoteCharSprite::SetFaceSub(int32_t sub) {
  if (current_) current_->SetFaceSubTimeline(face_ >= 8 ? sub + 7 : sub + 8);
  faceSub_ = sub;
}

// --- Lip-sync ---

void CEmoteCharSprite::PrepareLipSync(const std::string& member) {
  bool any = false;
  for (auto& player : players_) any = player->BuildLipSync(member) != 0 || any;
  if (any) lipSyncPending_ = 1;
}

void CEmoteCharSprite::StartLipSync() {
  if (!lipSyncPending_) return;
  lipSyncStart_ = platform::Now();
  for (auto& player : players_) player->StartLipSync();
  lipSyncPending_ = 0;
}

void CEmoteCharSprite::StopLipSync() {
  for (auto& player : players_) player->StopLipSync();
  lipSyncPending_ = 0;
}

void CEmoteCharSprite::CopyLipSync(CEmoteCharSprite& other) {
  const size_t count = std::min(players_.size(), other.players_.size());
  for (size_t i = 0; i < count; ++i) players_[i]->CopyLipSync(*other.players_[i]);
  lipSyncPending_ = other.lipSyncPending_;
}

// --- Player operations ---

void CEmoteCharSprite::InvokePlayerOp65() {
  for (auto& player : players_) player->InvokePlayerOp65();
}

void CEmoteCharSprite::InvokePlayerOp66() {
  for (auto& player : players_) player->InvokePlayerOp66();
}

void CEmoteCharSprite::InvokePlayerOp67() {
  for (auto& player : players_) player->InvokePlayerOp67();
}

void CEmoteCharSprite::SetColor(uint32_t colour) {
  for (auto& player : players_) player->SetColor(colour);
}

void CEmoteCharSprite::SetStoredPosition(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
}

void CEmoteCharSprite::SetPlayersScale(float x, float y) {
  for (auto& player : players_) player->SetScale(x, y);
}

// --- Capture and device loss ---

void CEmoteCharSprite::PrepareDeviceReset() {
  if (keptTarget_ || !layer_) return;
  keptTarget_ = std::move(layer_);
  keptRect_ = rect_;
  layer_.reset(MakeTargetLayer());
}

void CEmoteCharSprite::FinishDeviceReset() {
  if (!keptTarget_) return;
  layer_ = std::move(keptTarget_);
  rect_ = keptRect_;
}

int CEmoteCharSprite::OnLostDevice() {
  if (device_) device_->OnDeviceLost();
  // The next draw after the reset makes the target again.
  if (CTextureLayer* target = GetTextureLayer()) target->AttachTexture(UnmadeTargetTexture());
  deviceLost_ = 1;
  return CSpriteTexture::OnLostDevice();
}

int CEmoteCharSprite::OnResetDevice() {
  deviceLost_ = 0;
  return CSpriteTexture::OnResetDevice();
}

// --- The sprite ---

void CEmoteCharSprite::Release() {
  if (joined_) {
    // Waits for a run of the task under way: the list lock is held throughout a run.
    joined_->RemoveTask(this);
    joined_ = nullptr;
  }
  CSpriteTexture::Release();
  keptTarget_.reset();
  current_ = nullptr;
  players_.clear();
}

platform::Rect CEmoteCharSprite::DrawIntoTarget(platform::IRenderDevice* render, platform::TextureId texture,
                                                CTextureLayer* target) {
  const platform::Rect whole{0, 0, kTargetWidth, kTargetHeight};
  // The target keeps its pixels between frames: a character that would be drawn the same way
  // again (another part of the screen changed) is left as it is, and the frame's draw of the
  // target then changes nothing on the screen either. The player's state with its placement
  // stands for the transform too (the view and projection never change); a device that lost
  // its textures' pixels has a new texture generation.
  const uint64_t targetState = platform::StateDigest()
                                   .Add(current_->GetDrawnState())
                                   .Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(current_)))
                                   .Add(render->GetTextureGeneration())
                                   .Value();
  if (drawnTexture_ == texture && targetState == targetState_) return drawnArea_;
  Check(render->SetRenderTarget(texture));
  current_->ApplyTransform(target);
  platform::Rect now = whole;
  if (current_->GetDrawnBounds(&now)) now = platform::Intersection(now, whole);
  // Blending the whole target every frame costs far more than the character itself: only what
  // was drawn last time and what is drawn now are cleared (but for what the player's bottom
  // picture replaces anyway).
  const platform::Rect stale = drawnTexture_ == texture ? platform::Union(drawnArea_, now) : whole;
  // Not the same as any state until the draw is done: a draw that throws is made again.
  drawnTexture_ = 0;
  drawnArea_ = now;
  current_->Draw(target, stale);
  drawnTexture_ = texture;
  targetState_ = targetState;
  return now;
}

void CEmoteCharSprite::Draw(ILayer*) {
  if (deviceLost_ || !IsVisible() || !current_) return;
  CTextureLayer* target = GetTextureLayer();
  const platform::TextureId texture = PrepareTargetTexture(target);
  if (texture == 0) return;
  platform::IRenderDevice* render = FindDirect3DApp()->GetDevice();
  // Into the character's own target, then back to the target the frame draws into.
  const platform::TextureId frameTarget = render->GetRenderTarget();
  const platform::Rect frameViewport = render->GetViewport();
  const platform::Rect drawn = DrawIntoTarget(render, texture, target);
  Check(render->SetRenderTarget(frameTarget));
  Check(render->SetViewport(frameViewport));
  const int32_t alpha = std::clamp(GetAlpha(), 0, 255) * std::clamp(charAlpha_, 0, 255) / 255;
  if (alpha <= 0 || drawn.Width() <= 0 || drawn.Height() <= 0) return;
  // Only the drawn area of the target, at the place the whole target's quad puts it.
  platform::QuadCorner whole[4];
  MakeQuad(static_cast<uint32_t>(alpha), whole);
  const float width = static_cast<float>(kTargetWidth), height = static_cast<float>(kTargetHeight);
  const float across[2] = {whole[1].x - whole[0].x, whole[1].y - whole[0].y};
  const float down[2] = {whole[3].x - whole[0].x, whole[3].y - whole[0].y};
  const float texels[4][2] = {{static_cast<float>(drawn.left), static_cast<float>(drawn.top)},
                              {static_cast<float>(drawn.right), static_cast<float>(drawn.top)},
                              {static_cast<float>(drawn.right), static_cast<float>(drawn.bottom)},
                              {static_cast<float>(drawn.left), static_cast<float>(drawn.bottom)}};
  platform::QuadCorner quad[4];
  for (int i = 0; i < 4; ++i) {
    const float u = texels[i][0], v = texels[i][1];
    // Products before the division: a whole-pixel quad stays on whole pixels.
    quad[i].x = whole[0].x + across[0] * u / width + down[0] * v / height;
    quad[i].y = whole[0].y + across[1] * u / width + down[1] * v / height;
    quad[i].u = whole[0].u + u;
    quad[i].v = whole[0].v + v;
    quad[i].colour = whole[0].colour;
  }
  Check(DrawScaledToWindow(render, texture, quad, platform::QuadBlend::kAlpha));
}

int CEmoteCharSprite::Render() {
  for (auto& player : players_) player->UpdateMatrix();
  return CSpriteTexture::Render();
}

void CEmoteCharSprite::SetVisible(int32_t visible) {
  CSpriteTexture::SetVisible(visible);
  for (auto& player : players_) visible ? player->Show() : player->Hide();
}

void CEmoteCharSprite::ShowMode(int32_t mode) {
  CSpriteTexture::ShowMode(mode);
  for (auto& player : players_) visible_ ? player->Show() : player->Hide();
}

void CEmoteCharSprite::SetPosition(int32_t x, int32_t y) {
  for (auto& player : players_) player->SetPosition(x, y);
}

void CEmoteCharSprite::SetPositionF(float x, float y) {
  for (auto& player : players_) player->SetPositionF(x, y);
}

platform::Point CEmoteCharSprite::GetPosition() {
  return players_.empty() ? platform::Point{x_, y_} : players_.front()->GetPosition();
}

void CEmoteCharSprite::SetAlpha(int32_t alpha) { CSpriteTexture::SetAlpha(alpha); }

int32_t CEmoteCharSprite::GetAlpha() { return CSpriteTexture::GetAlpha(); }

void CEmoteCharSprite::SetScalingCenter(int32_t x, int32_t y) {
  for (auto& player : players_) player->SetScalingCentre(x, y);
}

void CEmoteCharSprite::SetRotationCenter(int32_t x, int32_t y) {
  for (auto& player : players_) player->SetRotationCentre(x, y);
}

void CEmoteCharSprite::SetupScale(const CSpriteStep& step) {
  // The scale kind scales the players, about their own centres.
  kinds_ |= CSpriteStep::kScale;
  stepScaleFrom_[0] = step.scale[0];
  stepScaleFrom_[1] = step.scale[1];
  stepScaleTo_[0] = step.scale[2];
  stepScaleTo_[1] = step.scale[3];
}

void CEmoteCharSprite::BeginStepEx(uint32_t kinds, int32_t duration) {
  if (kinds & CSpriteStep::kScale) SetPlayersScale(stepScaleFrom_[0], stepScaleFrom_[1]);
  CSpriteTexture::BeginStepEx(kinds & ~static_cast<uint32_t>(CSpriteStep::kScale), duration);
}

void CEmoteCharSprite::UpdateStepEx(uint32_t kinds, int32_t elapsed, int32_t duration) {
  if (kinds & CSpriteStep::kScale) {
    const float e = static_cast<float>(elapsed);
    const float d = static_cast<float>(duration);
    SetPlayersScale((stepScaleTo_[0] - stepScaleFrom_[0]) * e / d + stepScaleFrom_[0],
                    (stepScaleTo_[1] - stepScaleFrom_[1]) * e / d + stepScaleFrom_[1]);
  }
  CSpriteTexture::UpdateStepEx(kinds & ~static_cast<uint32_t>(CSpriteStep::kScale), elapsed, duration);
}

void CEmoteCharSprite::FinishStepEx(uint32_t kinds) {
  if (kinds & CSpriteStep::kScale) SetPlayersScale(stepScaleTo_[0], stepScaleTo_[1]);
  CSpriteTexture::FinishStepEx(kinds & ~static_cast<uint32_t>(CSpriteStep::kScale));
}

// --- The task ---

void CEmoteCharSprite::Execute() {
  const uint32_t now = platform::Now();
  const float elapsed = static_cast<float>(now - lastTick_);
  lastTick_ = now;
  for (auto& player : players_) {
    if (player->IsLipSyncActive()) player->UpdateLipSync(elapsed);
  }
  if (!IsVisible()) {
    drawnState_ = 0;  // shown again, it is drawn again
    return;
  }
  for (auto& player : players_) {
    player->Advance(elapsed);
    player->StartQueuedPose();
  }
  // The frame is drawn again only when the character would look different in it: one standing
  // still between two breaths costs nothing.
  const uint64_t drawn = DrawnState();
  if (drawn != drawnState_) {
    drawnState_ = drawn;
    SetChanged();
  }
}

uint64_t CEmoteCharSprite::DrawnState() {
  platform::StateDigest digest;
  digest.Add(current_ ? current_->GetDrawnState() : uint64_t{0});
  digest.Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(current_)));
  return digest.Add(GetAlpha()).Add(charAlpha_).Add(deviceLost_).Value();
}
