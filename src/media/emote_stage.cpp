/*
 * Presents the stage manager to the rest of the game through the IEmoteCharacters interface,
 * mostly by passing calls straight on. CreateDevice must succeed before characters can load, and
 * it also installs hooks through which the drawing object reaches this stage around a capture.
 * Those hooks hold the stage's address, so the destructor withdraws them before it releases the
 * characters. The last functions find the running stage and register the makers for the stage and
 * the window's face.
 */
#include "media/emote_stage.h"

#include <new>
#include <utility>

#include "graphics/direct3d_app.h"
#include "media/emote_char_sprite.h"
#include "media/emote_file_manager.h"
#include "media/emote_window_face.h"

EmoteStage::EmoteStage(CAppTask* tasks) : manager_(tasks) {}

EmoteStage::~EmoteStage() {
  // A stage made in its place has taken the hooks over already.
  if (manager_.GetDevice() && GetAnimatedCharacterHooks().device == manager_.GetDevice()) {
    SetAnimatedCharacterHooks({});
  }
  // Called here and not left to the manager's destructor, which runs only after this body: the
  // characters have to be gone before the data files are cleared.
  manager_.ReleaseAll();
  // The data files go with the document whose archive they came from.
  EmoteFileManager::Instance().Clear();
}

// Hooks are installed only after the device exists, so a failure leaves those already in place
// untouched.
bool EmoteStage::CreateDevice(platform::IRenderDevice* renderDevice) {
  if (manager_.CreateEmoteDevice(renderDevice) == 0) return false;
  AnimatedCharacterHooks hooks;
  hooks.prepareCapture = [this] { PrepareCapture(); };
  hooks.finishCapture = [this] { FinishCapture(); };
  // Also serves as the mark by which the destructor recognises the hooks as its own.
  hooks.device = manager_.GetDevice();
  SetAnimatedCharacterHooks(std::move(hooks));
  return true;
}

void EmoteStage::PrepareCapture() {
  manager_.PrepareDeviceReset();
  EmoteWindowFace* face = FindEmoteWindowFace();
  CEmoteCharSprite* current = face ? face->GetCurrent() : nullptr;
  // Remembered until FinishCapture, so that a face that was hidden or absent here is not finished
  // without having been prepared.
  faceInCapture_ = current && current->IsVisible() != 0;
  if (faceInCapture_) current->PrepareDeviceReset();
}

void EmoteStage::FinishCapture() {
  manager_.FinishDeviceReset();
  if (!faceInCapture_) return;
  faceInCapture_ = false;
  // The face is looked up again, not kept from PrepareCapture, so one that has gone in the
  // meantime is simply skipped.
  if (EmoteWindowFace* face = FindEmoteWindowFace()) {
    if (EmoteFace* shown = face->GetFace()) shown->FinishDeviceReset();
  }
}

void EmoteStage::Show(const std::vector<std::string>& files, int32_t id, int32_t scale, int32_t frames, int32_t alpha) {
  manager_.ShowEmoteCharacter(files, id, scale, frames, alpha);
}

void EmoteStage::HideCharacter(int32_t id, int32_t frames) { manager_.HideCharacter(id, frames); }

bool EmoteStage::HasSameFiles(int32_t id, const std::vector<std::string>& files, int32_t scale) {
  // The 1 makes the scale count: the same files at another scale answer false here, although
  // ShowEmoteCharacter would reuse the sprite.
  return manager_.HasSameFiles(id, files, scale, 1) != 0;
}

std::optional<EmoteTimelines> EmoteStage::GetTimelines(int32_t id) {
  CEmoteCharSprite* character = manager_.FindCharacter(id);
  if (!character) return std::nullopt;
  return EmoteTimelines{character->GetFace(), character->GetSubTimelineIndex(), character->GetPose()};
}

void EmoteStage::SetFace(int32_t face, int32_t sub, int32_t id) { manager_.SetFace(face, sub, id); }

void EmoteStage::SetSubTimeline(int32_t id, int32_t index) { manager_.SetSubTimeline(id, index); }

void EmoteStage::SetPose(int32_t id, int32_t index) { manager_.SetPose(id, index); }

void EmoteStage::QueuePose(int32_t id, int32_t index) { manager_.QueuePose(id, index); }

void EmoteStage::RestartSteps(int32_t id) { manager_.RestartSteps(id); }

bool EmoteStage::UpdateSteps(int32_t id) { return manager_.UpdateSteps(id) != 0; }

void EmoteStage::FinishSteps(int32_t id) {
  // The replaced character finishes whatever the id is, as it belongs to no position any more.
  if (CEmoteCharSprite* replaced = manager_.GetReplaced()) replaced->FinishSteps();
  if (CEmoteCharSprite* character = manager_.FindCharacter(id)) character->FinishSteps();
}

void EmoteStage::RemoveHidden() { manager_.RemoveHidden(); }

void EmoteStage::StartLipSync() { manager_.StartLipSync(); }

void EmoteStage::StopLipSync() { manager_.StopLipSync(); }

EmoteStage* FindEmoteStage() {
  CGameParts* parts = FindGameParts();
  // The cast gives null both when the parts hold no characters and when they hold another
  // implementation of the interface.
  return parts ? dynamic_cast<EmoteStage*>(parts->GetEmoteCharacters()) : nullptr;
}

void AddEmoteParts(GamePartMakers& makers) {
  makers.emoteCharacters = []() -> std::unique_ptr<IEmoteCharacters> {
    std::unique_ptr<EmoteStage> stage(new (std::nothrow) EmoteStage());
    CDirect3DApp* drawing = FindDirect3DApp();
    // A null result covers a failed allocation, no drawing object and no device. The unfinished
    // stage is destroyed on return, and its destructor leaves the hooks alone because its device
    // is null.
    if (!stage || !drawing || !stage->CreateDevice(drawing->GetDevice())) return nullptr;
    return stage;
  };
  makers.emoteFace = []() -> std::unique_ptr<IEmoteFace> {
    return std::unique_ptr<IEmoteFace>(new (std::nothrow) EmoteWindowFace());
  };
}
