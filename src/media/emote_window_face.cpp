/*
 * Puts the animated face in the message window behind an interface that tolerates having no face
 * yet. The face object is made on first need by GetFace, on the running stage's manager; the other
 * methods work on what exists and otherwise do nothing or give an empty answer. RestartSteps,
 * UpdateSteps and FinishSteps treat the previous and the current face as a pair, so a change from
 * one to the other plays as a whole, and Settle ends it.
 */
#include "media/emote_window_face.h"

#include "media/emote_char_sprite.h"
#include "media/emote_stage.h"
#include "script/game_parts.h"

namespace {

// Primes the sprite to play its own queue from the first step, as an animation's play does.
void PrimeSteps(CSprite* sprite) {
  if (!sprite) return;
  // The lock covers the whole reset, so that other code taking it cannot see a step index that
  // does not match the other settings.
  CSectionLock lock(sprite->GetLock());
  sprite->SetReverse(0);
  sprite->SetSpeedSetting(1);
  sprite->SetStepIndex(0);
  sprite->NextStep(0);
}

}  // namespace

EmoteWindowFace::EmoteWindowFace(CAppTask* tasks) : tasks_(tasks) {}

EmoteWindowFace::~EmoteWindowFace() = default;

// Without a stage it returns null and stores nothing, so a later call tries again.
EmoteFace* EmoteWindowFace::GetFace() {
  if (!face_) {
    EmoteStage* stage = FindEmoteStage();
    if (!stage) return nullptr;
    face_ = std::make_unique<EmoteFace>(&stage->GetManager(), tasks_);
  }
  return face_.get();
}

// Unlike GetFace this does not create anything, so queries such as HasFace have no side effect.
CEmoteCharSprite* EmoteWindowFace::GetCurrent() { return face_ ? face_->GetCurrent() : nullptr; }

void EmoteWindowFace::Appear() {
  if (face_) face_->Appear();
}

void EmoteWindowFace::Hide() {
  if (face_) face_->Hide();
}

// Sets full opacity as well as visibility, since a face caught in a fade could otherwise stay
// partly transparent.
void EmoteWindowFace::ShowAtOnce() {
  if (CEmoteCharSprite* current = GetCurrent()) {
    current->SetAlpha(255);
    current->SetVisible(1);
  }
}

void EmoteWindowFace::StartLipSync() {
  if (!face_) return;
  for (CEmoteCharSprite* character : {face_->GetCurrent(), face_->GetPrevious()}) {
    if (character) character->StartLipSync();
  }
}

void EmoteWindowFace::StopLipSync() {
  if (face_) face_->StopLipSync();
}

bool EmoteWindowFace::HasFace() { return GetCurrent() != nullptr; }

// A window without a face counts as ready, so that waiting for it ends at once.
bool EmoteWindowFace::IsReady() {
  CEmoteCharSprite* current = GetCurrent();
  return !current || !current->IsAnimating();
}

bool EmoteWindowFace::HasSameFiles(const std::vector<std::string>& files) {
  return face_ && face_->HasSameFiles(files);
}

// Goes through GetFace because a show may be the first use; without a stage the request is
// dropped.
void EmoteWindowFace::Show(const std::vector<std::string>& files) {
  if (EmoteFace* face = GetFace()) face->Show(files);
}

void EmoteWindowFace::FadeIn() {
  if (face_) face_->FadeIn();
}

void EmoteWindowFace::FadeOut() {
  if (face_) face_->FadeOut();
}

std::optional<EmoteTimelines> EmoteWindowFace::GetTimelines() {
  CEmoteCharSprite* current = GetCurrent();
  if (!current) return std::nullopt;
  return EmoteTimelines{current->GetFace(), current->GetSubTimelineIndex(), current->GetPose()};
}

void EmoteWindowFace::SetFace(int32_t face, int32_t sub) {
  if (CEmoteCharSprite* current = GetCurrent()) current->SetFace(face, sub);
}

void EmoteWindowFace::SetSubTimeline(int32_t index) {
  if (CEmoteCharSprite* current = GetCurrent()) current->SetSubTimeline(index);
}

void EmoteWindowFace::SetPose(int32_t index) {
  if (CEmoteCharSprite* current = GetCurrent()) current->SetPose(index);
}

void EmoteWindowFace::QueuePose(int32_t index) {
  if (CEmoteCharSprite* current = GetCurrent()) current->QueuePose(index);
}

void EmoteWindowFace::RestartSteps() {
  if (!face_) return;
  PrimeSteps(face_->GetPrevious());
  PrimeSteps(face_->GetCurrent());
}

bool EmoteWindowFace::UpdateSteps() {
  if (!face_) return false;
  bool animating = false;
  for (CEmoteCharSprite* character : {face_->GetPrevious(), face_->GetCurrent()}) {
    if (!character) continue;
    // Stands outside the test below, which skips IsAnimating once one face is known to be moving,
    // so both faces still advance in the same tick.
    character->Update();
    animating = animating || character->IsAnimating();
  }
  return animating;
}

void EmoteWindowFace::FinishSteps() {
  if (!face_) return;
  for (CEmoteCharSprite* character : {face_->GetPrevious(), face_->GetCurrent()}) {
    if (character) character->FinishSteps();
  }
}

void EmoteWindowFace::Settle() {
  // The previous face has faded out with its steps; it goes now, without the face's blocking finish
  // (a sequence settles on the task thread).
  FinishSteps();
  // Comes after FinishSteps, so the previous face has ended its steps before it is removed.
  if (face_) face_->RemovePrevious();
}

// Copies the lip-sync of a character on stage to the face in the window. It needs both of them; if
// either is absent, the face keeps what it has.
void EmoteWindowFace::TakeLipSyncOf(int32_t characterId) {
  EmoteStage* stage = FindEmoteStage();
  CEmoteCharSprite* from = stage ? stage->GetManager().FindCharacter(characterId) : nullptr;
  CEmoteCharSprite* current = GetCurrent();
  if (from && current) current->CopyLipSync(*from);
}

std::vector<std::string> EmoteWindowFace::GetFiles() {
  CEmoteCharSprite* current = GetCurrent();
  return current ? current->GetFiles() : std::vector<std::string>{};
}

// Null when there are no game parts, no message window or no face, and also when the window's face
// is of another class.
EmoteWindowFace* FindEmoteWindowFace() {
  CGameParts* parts = FindGameParts();
  IMesWnd* window = parts ? parts->GetMessageWindow() : nullptr;
  return window ? dynamic_cast<EmoteWindowFace*>(window->GetEmoteFace()) : nullptr;
}
