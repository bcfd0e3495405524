#include "media/movie_player.h"

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/document.h"

namespace {

std::unique_ptr<CMoviePlayer>& DocumentPlayer() {
  static std::unique_ptr<CMoviePlayer> player;
  return player;
}

const char kPlayerFailure[] = "ムービー再生オブジェクトの作成に失敗しました";

// Shift, Ctrl and the skip button cut a cross-fade short.
bool SkipInputDown() {
  CInput* input = GetInput();
  return input && (input->GetButton(258, false) || input->GetButton(259, false) || input->GetButton(260, false));
}

}  // namespace

CMoviePlayer::CMoviePlayer() = default;
CMoviePlayer::~CMoviePlayer() { Destroy(); }

void CMoviePlayer::Create() {
  try {
    for (auto& stream : streams_) {
      stream = std::make_unique<CMediaStream>();
      stream->Create();
    }
  } catch (const CExecException&) {
    throw CExecException(platform::Sjis(kPlayerFailure));
  }
  const int32_t width = GetConfigInt("/Screen/Original/Width", 1280);
  const int32_t height = GetConfigInt("/Screen/Original/Height", 720);
  try {
    layer_.reset(CreateSpriteLayer(2));
    if (layer_ && layer_->Create(0, 0, width, height, CSprite::kNoPriority)) return;
  } catch (const CExecException&) {
    // A texture the drawing device cannot make fails the player as a whole.
  }
  throw CExecException(platform::Sjis(kPlayerFailure));
}

void CMoviePlayer::Destroy() {
  for (auto& stream : streams_) stream.reset();
  layer_.reset();
  current_ = next_ = -1;
}

int32_t CMoviePlayer::CrossFadeStep() { return GetConfigInt("/Config/DisplayEffect/Speed", 0) != 0 ? 64 : 32; }

void CMoviePlayer::Start(const std::string& name, int32_t segment) {
  if (!streams_[0]) return;
  const int playing = current_ >= 0 && streams_[current_]->IsPrepared() ? current_ : -1;
  if (playing >= 0 && GetConfigInt("/Config/DisplayEffect/Speed", 0) != 2) {
    Switch(playing, 1 - playing, name, segment);
    return;
  }
  streams_[1]->Stop();
  streams_[0]->PlaySegment(name, segment);
  current_ = 0;
  next_ = -1;
}

void CMoviePlayer::Switch(int outgoing, int incoming, const std::string& name, int32_t segment) {
  CMediaStream& out = *streams_[outgoing];
  CMediaStream& in = *streams_[incoming];
  if (!in.PrepareSegment(name, segment)) {
    out.Stop();
    return;
  }
  // The player's layer, drawn just over the screen's layer 0, carries the second stream's pictures
  // while the first stream's stay in layer 0 under it: the layer's alpha is the second stream's
  // share of the mix, rising to 255 when it comes in and falling to 0 when it goes.
  CVideoRender& second = streams_[1]->GetRenderer();
  const int32_t step = incoming == 1 ? CrossFadeStep() : -CrossFadeStep();
  const int32_t end = incoming == 1 ? 255 : 0;
  ShowFadingLayer(incoming == 1 ? 0 : 255);
  // Before the incoming stream runs, so that its first picture already goes to its place in the mix.
  second.SetNextTarget(layer_.get(), step);
  in.SeekSegment();
  auto finish = [&] {
    out.Stop();
    {
      CSectionLock lock(GetRenderLock());
      CTalvirDoc* doc = GetTalvirDoc();
      CSpriteLayer* screen = doc ? doc->FindSpriteLayer(0) : nullptr;
      // A fade cut short leaves its picture on the screen rather than jumping back.
      if (layer_->IsVisible() && layer_->GetAlpha() > 0 && screen) {
        screen->Copy(0, 0, layer_->GetWidth(), layer_->GetHeight(), layer_.get(), 0, 0, 1);
      }
      layer_->Hide();
      layer_->SetPriority(CSprite::kNoPriority);
    }
    second.SetFadeStep(0);
    // Back to the screen's layer 0 (no target of its own), for the next picture it draws.
    second.SetNextTarget(nullptr, 0);
    current_ = incoming;
    next_ = -1;
  };
  try {
    for (;;) {
      int32_t alpha = 0;
      {
        CSectionLock lock(GetRenderLock());
        alpha = layer_->GetAlpha();
      }
      if (alpha == end || !out.IsPrepared() || !in.IsPrepared() || SkipInputDown()) break;
      if (!PumpWaitTurn()) break;
      // Each movie picture wakes the main thread, so the wait ends with the frame that ends the fade.
      WaitNextFrame();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void CMoviePlayer::ShowFadingLayer(int32_t alpha) {
  CSectionLock lock(GetRenderLock());
  CTalvirDoc* doc = GetTalvirDoc();
  CSpriteLayer* screen = doc ? doc->FindSpriteLayer(0) : nullptr;
  // The second stream going out has drawn into layer 0 until now: the layer starts with its picture.
  if (alpha == 255 && screen) layer_->Copy(0, 0, layer_->GetWidth(), layer_->GetHeight(), screen, 0, 0, 1);
  layer_->SetAlpha(alpha);
  layer_->Show();
  // Equal priorities draw in the order they were listed, so this lies right over layer 0.
  layer_->SetPriority(screen && screen->GetPriority() != CSprite::kNoPriority ? screen->GetPriority() : 0);
}

void CMoviePlayer::Open(const std::string& name, int32_t segment) {
  if (!streams_[0]) return;
  const int current = streams_[0]->IsPrepared() ? 1 : 0;
  const int other = 1 - current;
  next_ = streams_[other]->IsPrepared() ? other : -1;
  if (next_ < 0) {
    streams_[1]->GetRenderer().SetFadeStep(0);
    streams_[1]->Stop();
    streams_[0]->GetRenderer().SetFadeStep(0);
    streams_[0]->PlaySegment(name, segment);
    current_ = 0;
    return;
  }
  current_ = current;
  streams_[current]->PrepareSegment(name, segment);
  streams_[next_]->SetFlags(CMediaStream::kSwitchAtEnd);
  streams_[next_]->SetFollowUp(streams_[current].get());
}

void CMoviePlayer::StopAll() {
  for (auto& stream : streams_) {
    if (stream) stream->Stop();
  }
  next_ = -1;
}

void CMoviePlayer::SetVolume(int32_t volume) {
  for (auto& stream : streams_) {
    if (stream) stream->SetVolume(volume);
  }
}

void CMoviePlayer::PlayWhole(const std::string& name) {
  if (!streams_[0]) return;
  current_ = 0;
  streams_[0]->Play(name);
}

void CMoviePlayer::StopStreams() {
  StopAll();
  current_ = -1;
}

bool CMoviePlayer::HasCurrent() { return current_ >= 0 && streams_[current_]; }

bool CMoviePlayer::IsCurrentPlaying() { return HasCurrent() && streams_[current_]->IsPrepared(); }

void CMoviePlayer::PauseCurrent() {
  if (HasCurrent()) streams_[current_]->Pause();
}

void CMoviePlayer::RunCurrent() {
  if (HasCurrent()) streams_[current_]->Run();
}

void CreateDocumentMoviePlayer() {
  auto player = std::make_unique<CMoviePlayer>();
  player->Create();
  DocumentPlayer() = std::move(player);
  SetMovieControl(DocumentPlayer().get());
}

void DestroyDocumentMoviePlayer() {
  SetMovieControl(nullptr);
  DocumentPlayer().reset();
}
