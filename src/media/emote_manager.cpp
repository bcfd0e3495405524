/*
 * Keeps the characters on stage, shows and replaces them, and feeds their step queues. A show
 * either sets up the character already at the id again or moves it into replaced_, where it fades
 * out while its successor is set up, and then reorders the drawing priorities. The queued steps
 * are played either by the shared animation in FinishAll or one tick at a time through
 * RestartSteps and UpdateSteps. Hiding leaves a character in the list until RemoveHidden deletes
 * it. Steps hold bare pointers to the white-outs owned here, so steps are cleared before a
 * white-out is replaced.
 */
#include "media/emote_manager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "graphics/sprite_step.h"
#include "media/emote.h"
#include "media/emote_char_sprite.h"
#include "media/emote_white_out.h"

namespace {

// Blocking, not skippable: CEffectWait's flags 0x70 and every request in the skip mask.
constexpr uint32_t kFinishFlags = 0x70;
constexpr uint32_t kFinishMask = 15;
// Shared by the parser, which returns it for 'g' names, and StandingY, which answers 0 for it.
constexpr int32_t kCodeStandsAtTop = 30;

bool ValidId(int32_t id) { return id >= 0 && id < EmoteManager::kPresetCount; }

}  // namespace

// The 'g' test comes before the length test, so a name of two characters is enough for it, while
// the other codes need four. Characters after the fourth are ignored.
int32_t ParseEmoteCharCode(const std::string& fileName) {
  if (fileName.size() > 1 && fileName[1] == 'g') return kCodeStandsAtTop;
  if (fileName.size() < 4) return -1;
  const char kind = fileName[1];
  const char group = fileName[2];
  const char variant = fileName[3];
  if ((kind != 'a' && kind != 'b') || group < '0' || group > '4' || variant < '0' || variant > '2') return -1;
  // Groups 1-4 have variants 0 and 1; group 0 has 0, 1 and 2.
  if (group != '0' && variant == '2') return -1;
  // Group 0 fills indexes 0-2 and each later group takes two more. For 'b', '3', '1' the index is
  // 3 + 2 * 2 + 1 = 8, and the 'b' block starts at 11, which gives 19.
  const int32_t index = group == '0' ? variant - '0' : 3 + (group - '1') * 2 + (variant - '0');
  return (kind == 'a' ? 0 : 11) + index;
}

EmoteManager::EmoteManager(CAppTask* tasks) : tasks_(tasks) {
  if (tasks) animation_.SetTaskList(tasks);
}

EmoteManager::~EmoteManager() { ReleaseAll(); }

// The device held before is released first, so a failed creation leaves device_ null and not
// pointing at the old one.
int EmoteManager::CreateEmoteDevice(platform::IRenderDevice* renderDevice) {
  if (device_) device_->Release();
  device_ = platform::EmoteCreate(renderDevice);
  if (!device_) return 0;
  device_->Enable();
  return 1;
}

void EmoteManager::ClearAnimationSprites() {
  // Works on a copy of the list, because RemoveSprite changes the animation's own list while the
  // loop runs.
  const std::vector<CSprite*> sprites = animation_.GetSprites();
  for (CSprite* sprite : sprites) animation_.RemoveSprite(sprite);
}

// Takes ownership, so the caller's pointer is already null when the work starts, and a null
// argument is accepted. The animation and the white-outs hold plain pointers to the sprite and
// must let go of it before it is destroyed.
void EmoteManager::DeleteCharacter(std::unique_ptr<CEmoteCharSprite> sprite) {
  if (!sprite) return;
  animation_.RemoveSprite(sprite.get());
  // A white-out is carried only by its own target's steps: with the target it has no user left.
  if (whiteOutOld_ && whiteOutOld_->GetTarget() == sprite.get()) whiteOutOld_.reset();
  if (whiteOutNew_ && whiteOutNew_->GetTarget() == sprite.get()) whiteOutNew_.reset();
  sprite.reset();
}

// Can run more than once: a second call finds empty lists and null pointers. The device goes last,
// after the characters that were set up with it.
void EmoteManager::ReleaseAll() {
  ClearAnimationSprites();
  for (auto& character : characters_) {
    character->ClearSteps();
    DeleteCharacter(std::move(character));
  }
  // The loop has left null entries behind, and FindCharacter would dereference them, so the list
  // is emptied before anything else can search it.
  characters_.clear();
  DeleteCharacter(std::move(replaced_));
  whiteOutOld_.reset();
  whiteOutNew_.reset();
  if (device_) device_->Release();
  device_ = nullptr;
}

bool EmoteManager::GetPositionPreset(int32_t index, EmotePositionPreset* preset) {
  static constexpr EmotePositionPreset kPresets[kPresetCount] = {
      {3, 0, -120}, {2, -400, -120}, {1, 400, -120}, {0, 400, -120}};
  if (!ValidId(index)) return false;
  *preset = kPresets[index];
  return true;
}

// Blends linearly between -50 at scale 0 and 400 at scale 1, and continues along the same line
// above 1. Scale 0.5 gives 200 - 25 = 175, scale 2 gives 800 + 50 = 850. The fraction is cut
// toward zero.
int32_t EmoteManager::StandingY(int32_t code, float scale) {
  if (code == kCodeStandsAtTop) return 0;
  return static_cast<int32_t>(std::trunc(scale * 400.0f + (1.0f - scale) * -50.0f));
}

CEmoteCharSprite* EmoteManager::FindCharacter(int32_t id) {
  if (!ValidId(id)) return nullptr;
  for (const auto& character : characters_) {
    if (character->GetId() == id) return character.get();
  }
  return nullptr;
}

// The replaced character comes first, and it is included even when the id has no character, so
// callers that step the pair still drive a running fade-out.
std::vector<CEmoteCharSprite*> EmoteManager::WithReplaced(CEmoteCharSprite* character) {
  std::vector<CEmoteCharSprite*> sprites;
  if (replaced_) sprites.push_back(replaced_.get());
  if (character) sprites.push_back(character);
  return sprites;
}

// --- Showing ---

void EmoteManager::ShowEmoteCharacter(std::vector<std::string> files, int32_t id, int32_t scalePercent,
                                      int32_t fadeFrames, int32_t alpha) {
  // Both checks come before any change, so a refused request leaves the stage as it was. The code
  // is taken from the first file only, and has to be read before the list is moved into the
  // parameters.
  EmotePositionPreset preset;
  if (!IsScalePercent(scalePercent) || !GetPositionPreset(id, &preset)) return;
  const int32_t code = ParseEmoteCharCode(files.empty() ? std::string() : files.front());
  const float scale = static_cast<float>(scalePercent) / 100.0f;
  const int32_t y = StandingY(code, scale);

  CEmoteCharSprite* entry = nullptr;
  bool replacing = false;
  if (CEmoteCharSprite* existing = FindCharacter(id)) {
    // The scale is left out of the comparison: the same files at a new scale reuse the sprite, and
    // Setup gives it the new scale without a cross-fade.
    if (HasSameFiles(id, files, scalePercent, 0)) {
      entry = existing;
    } else {
      const auto found = std::find_if(characters_.begin(), characters_.end(),
                                      [existing](const auto& character) { return character.get() == existing; });
      // An earlier replaced character still held has nothing left to show: it goes now.
      DeleteCharacter(std::move(replaced_));
      // Ownership moves out before the erase, which then drops only an empty pointer. The sprite
      // itself stays alive, so the existing pointer is still good.
      replaced_ = std::move(*found);
      characters_.erase(found);
      // The old character fades over the full count and the new one over half, rounded down: 30
      // frames give 30 and 15, and 1 frame gives 1 and 0.
      replaced_->AddStep(CSpriteStep::Fade(fadeFrames, false));
      animation_.AddSprite(replaced_.get());
      fadeFrames /= 2;
      replacing = true;
    }
  }
  if (!entry) {
    characters_.push_back(std::make_unique<CEmoteCharSprite>(tasks_));
    entry = characters_.back().get();
  }
  EmoteCharParam param;
  param.order = preset.order;
  param.id = id;
  param.x = preset.x;
  param.y = y;
  param.scale = scale;
  param.code = code;
  param.fadeFrames = fadeFrames;
  param.alpha = alpha;
  param.animation = &animation_;
  param.files = std::move(files);
  entry->Setup(param, device_, replacing ? 1 : 0);
  // The successor takes over the lip-sync of the character that has just been moved to replaced_,
  // so speech under way is carried across the change.
  if (replacing) entry->CopyLipSync(*replaced_);
  // Runs after Setup, because the ordering reads the scale and priority back from the sprites.
  ArrangePriorities();
}

std::vector<std::string> EmoteManager::FindUnloadable(const std::vector<std::string>& files) {
  std::vector<std::string> unloadable;
  for (const std::string& name : files) {
    if (!CEmote::CanLoad(name, device_)) unloadable.push_back(name);
  }
  return unloadable;
}

// The lists must match in length, order and spelling. The scales are compared as exact floats,
// which works because ShowEmoteCharacter also derives its scale as percent / 100.0f.
int EmoteManager::HasSameFiles(int32_t id, const std::vector<std::string>& files, int32_t scalePercent,
                               int32_t compareScale) {
  CEmoteCharSprite* character = FindCharacter(id);
  if (!character || character->GetFiles() != files) return 0;
  if (compareScale != 0 && character->GetCharScale() != static_cast<float>(scalePercent) / 100.0f) return 0;
  return 1;
}

// --- Timelines and placement ---

void EmoteManager::SetSubTimeline(int32_t id, int32_t index) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->SetSubTimeline(index);
}

void EmoteManager::SetPose(int32_t id, int32_t index) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->SetPose(index);
}

void EmoteManager::QueuePose(int32_t id, int32_t index) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->QueuePose(index);
}

void EmoteManager::SetFace(int32_t face, int32_t sub, int32_t id) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->SetFace(face, sub);
}

void EmoteManager::SetFaceSub(int32_t sub, int32_t id) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->SetFaceSub(sub);
}

void EmoteManager::SetPriority(int32_t id, uint32_t priority) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->SetPriority(priority);
}

// False is kept for a move out of range, so an id without a character answers true.
bool EmoteManager::MoveCharacter(int32_t id, int32_t dx, int32_t dy) {
  CEmoteCharSprite* character = FindCharacter(id);
  if (!character) return true;
  // Summed in 64 bits, so that an extreme offset cannot overflow before the range check. From x =
  // 65500 a dx of 100 gives 65600, which is above 65536, and neither coordinate changes.
  const int64_t x = int64_t{character->GetX()} + dx;
  const int64_t y = int64_t{character->GetY()} + dy;
  for (const int64_t value : {x, y}) {
    if (value < -kMaxCoordinate || value > kMaxCoordinate) return false;
  }
  character->SetPosition(static_cast<int32_t>(x), static_cast<int32_t>(y));
  character->SetStoredPosition(static_cast<int32_t>(x), static_cast<int32_t>(y));
  return true;
}

void EmoteManager::SetScale(int32_t scalePercent) {
  CEmoteCharSprite* character = FindCharacter(0);
  if (!character || !IsScalePercent(scalePercent)) return;
  const float scale = static_cast<float>(scalePercent) / 100.0f;
  // The code -1 selects the blended height whatever the character's own code is. From a y of 400,
  // 50 percent gives 175 - 400 = -225.
  const int32_t dy = StandingY(-1, scale) - character->GetPosition().y;
  character->SetPosition(character->GetX(), character->GetY() + dy);
  character->SetStoredPosition(character->GetX(), character->GetY() + dy);
  character->SetPlayersScale(scale, scale);
}

// --- Hiding and the animation ---

void EmoteManager::HideAll(int32_t frames) {
  for (int32_t id = 0; id < kPresetCount; ++id) HideCharacter(id, frames);
}

// Only changes what is seen or queues a fade. The character stays findable under its id until
// RemoveHidden takes it out.
void EmoteManager::HideCharacter(int32_t id, int32_t frames) {
  CEmoteCharSprite* character = FindCharacter(id);
  if (!character) return;
  if (CEmoteCharSprite::IsFadeSpriteVisible()) {
    character->SetVisible(0);
  } else {
    character->FadeOut(&animation_, frames);
  }
}

// The animation plays to its end first, so that characters its fades have left invisible are
// caught by the sweep in RemoveHidden.
void EmoteManager::FinishAll() {
  animation_.Play(1, kFinishFlags, kFinishMask, 0);
  ClearAnimationSprites();
  RemoveHidden();
}

void EmoteManager::RemoveHidden() {
  // Hidden characters are first moved out of the list and deleted afterwards, so characters_ holds
  // no null entry while DeleteCharacter runs.
  std::vector<std::unique_ptr<CEmoteCharSprite>> hidden;
  for (auto it = characters_.begin(); it != characters_.end();) {
    if ((*it)->IsVisible() == 0) {
      hidden.push_back(std::move(*it));
      it = characters_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& character : hidden) DeleteCharacter(std::move(character));
  // The replaced character goes whether or not it is still visible, which cuts short a fade that
  // has not finished.
  DeleteCharacter(std::move(replaced_));
  ClearAnimationSprites();
}

void EmoteManager::RestartSteps(int32_t id) {
  CEmoteCharSprite* character = FindCharacter(id);
  for (CEmoteCharSprite* sprite : WithReplaced(character)) {
    // Held across all four calls, so that other code taking the sprite's lock cannot meet it half
    // reset.
    CSectionLock hold(sprite->GetLock());
    sprite->SetReverse(0);
    sprite->SetSpeedSetting(0);
    sprite->SetStepIndex(0);
    sprite->NextStep(0);
  }
}

int EmoteManager::UpdateSteps(int32_t id) {
  CEmoteCharSprite* character = FindCharacter(id);
  bool animating = false;
  for (CEmoteCharSprite* sprite : WithReplaced(character)) {
    // Both sprites are ticked before the answer is given; one that has finished does not keep the
    // other from advancing.
    sprite->Update();
    animating = sprite->IsAnimating() || animating;
  }
  return animating ? 1 : 0;
}

void EmoteManager::StartWhiteOut(int32_t frames, int32_t id) {
  // A white-out still running on its character is ended first: the steps point at it.
  for (CEmoteWhiteOut* old : {whiteOutOld_.get(), whiteOutNew_.get()}) {
    if (!old || !old->GetTarget()) continue;
    CSectionLock hold(old->GetTarget()->GetLock());
    old->GetTarget()->ClearSteps();
    if (old->GetTarget()->IsAnimating()) old->GetTarget()->FinishStep();
  }
  whiteOutOld_.reset();
  whiteOutNew_.reset();
  CEmoteCharSprite* character = FindCharacter(id);
  // A white-out needs both an outgoing and an incoming character. Without them the call has still
  // ended the earlier white-out.
  if (!character || !replaced_) return;
  // Drops steps queued before, such as the fade-out added by ShowEmoteCharacter, so that the
  // white-out's steps are the only ones left.
  replaced_->ClearSteps();
  character->ClearSteps();

  // Each side gets two steps of the given length: the old one whitens, then fades out, while the
  // new one fades in, then regains its colour. With 10 frames each queue lasts 20. The white-outs
  // are stored in members because the steps carry only their addresses.
  whiteOutOld_ = std::make_unique<CEmoteWhiteOut>(replaced_.get(), kNormalColour, kWhiteColour);
  CSpriteStep whiten(frames);
  whiten.kind = CSpriteStep::kSubAnime;
  whiten.subAnime = whiteOutOld_.get();
  replaced_->AddStep(whiten);
  replaced_->AddStep(CSpriteStep::Fade(frames, false));

  // Set at once, because the recolouring applies its start colour only when its own step begins,
  // after the fade-in.
  character->SetColor(kWhiteColour);
  character->AddStep(CSpriteStep::Fade(frames, true));
  whiteOutNew_ = std::make_unique<CEmoteWhiteOut>(character, kWhiteColour, kNormalColour);
  CSpriteStep recolour(frames);
  recolour.kind = CSpriteStep::kSubAnime;
  recolour.subAnime = whiteOutNew_.get();
  character->AddStep(recolour);
}

// --- Lip-sync, player operations, device ---

void EmoteManager::PrepareLipSync(int32_t id, const std::string& member) {
  CEmoteCharSprite* character = FindCharacter(id);
  if (character) character->PrepareLipSync(member);
  // The replaced character is prepared too, whichever id it came from and even when this id is
  // empty.
  if (replaced_) replaced_->PrepareLipSync(member);
}

// The replaced character is not in characters_, so it has to be handled separately here and in the
// other calls that address the whole stage.
void EmoteManager::StartLipSync() {
  for (auto& character : characters_) character->StartLipSync();
  if (replaced_) replaced_->StartLipSync();
}

void EmoteManager::StopLipSync() {
  for (auto& character : characters_) character->StopLipSync();
  if (replaced_) replaced_->StopLipSync();
}

void EmoteManager::InvokePlayerOp65(int32_t id) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->InvokePlayerOp65();
}

void EmoteManager::InvokePlayerOp66(int32_t id) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->InvokePlayerOp66();
}

void EmoteManager::InvokePlayerOp67(int32_t id) {
  if (CEmoteCharSprite* character = FindCharacter(id)) character->InvokePlayerOp67();
}

void EmoteManager::PrepareDeviceReset() {
  for (auto& character : characters_) character->PrepareDeviceReset();
  if (replaced_) replaced_->PrepareDeviceReset();
}

void EmoteManager::FinishDeviceReset() {
  for (auto& character : characters_) character->FinishDeviceReset();
  if (replaced_) replaced_->FinishDeviceReset();
}

// --- Draw order ---

void EmoteManager::ArrangePriorities() {
  // Sorts the four positions by scale, then by priority, and walks up from the smallest, raising
  // priorities where needed. With priorities 5, 3, 4 at scales 80, 100, 120 the first keeps 5, the
  // second is below it and gets 6, and the last gets 7.
  struct Record {
    CEmoteCharSprite* character;
    int32_t scale;
    int32_t priority;
  };
  Record records[kPresetCount];
  for (int32_t id = 0; id < kPresetCount; ++id) {
    CEmoteCharSprite* character = FindCharacter(id);
    // An empty position gets -1 for both values, which sorts it before the characters, since
    // accepted scales start at 0. Record 0 therefore holds a character only when all four
    // positions are taken.
    records[id] = character ? Record{character, static_cast<int32_t>(std::trunc(character->GetCharScale() * 100.0f)),
                                     static_cast<int32_t>(character->GetPriority())}
                            : Record{nullptr, -1, -1};
  }
  std::stable_sort(std::begin(records), std::end(records), [](const Record& a, const Record& b) {
    return a.scale != b.scale ? a.scale < b.scale : a.priority < b.priority;
  });
  int32_t maxPriority = -1;
  for (const Record& record : records) maxPriority = std::max(maxPriority, record.priority);
  auto give = [](Record& record, int32_t priority) {
    record.priority = priority;
    record.character->SetPriority(static_cast<uint32_t>(priority));
  };

  // The last priority settled on once renumbering has begun; records after that continue from it.
  // If the smallest of four holds the top priority 7, the others become 8, 9 and 10.
  std::optional<int32_t> assigned;
  if (records[0].character) {
    give(records[0], records[0].priority);
    if (records[0].priority == maxPriority) assigned = records[0].priority;
  }
  for (int i = 1; i <= 2; ++i) {
    Record& record = records[i];
    // A reference into the array, so it shows the priority that give may have written in the round
    // before.
    const Record& previous = records[i - 1];
    if (!record.character) continue;
    if (record.scale != previous.scale || record.priority != previous.priority) {
      if (assigned) {
        assigned = *assigned + 1;
        give(record, *assigned);
      } else if (record.priority < previous.priority) {
        give(record, previous.priority + 1);
        assigned = record.priority;
      }
    } else {
      // Equal in scale and priority to the one before: it keeps its number, and later records
      // count on from there.
      give(record, record.priority);
      assigned = record.priority;
    }
  }
  if (records[3].character) give(records[3], assigned ? *assigned + 1 : records[3].priority);
}
