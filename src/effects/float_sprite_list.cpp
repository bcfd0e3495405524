/*
 * Loads a picture named by an archive definition and plays a looping float on it. Create runs the
 * whole path: ReadDefinition fetches and checks the bytes, the layer file loads the picture,
 * FloatCycle supplies the steps, and a CSpriteAnime plays them. A record owns both the sprite and
 * the task that animates it, and the task has to go first wherever a record is replaced or
 * destroyed. Failures in the definition's content or in loading the picture are shown through the
 * host and leave record 0 empty.
 */
#include "effects/float_sprite_list.h"

#include <utility>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/text_util.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/screen_document.h"

namespace {

// One quick cycle takes 16 + 32 + 10 = 58 frames besides its marker steps, a slow one 32 + 64 + 60
// = 156.
struct Timing {
  int32_t rise;  // frames of the fade in
  int32_t fall;  // frames of the fade out
  int32_t rest;  // frames before the next float
};
constexpr Timing kSlow{32, 64, 60};
constexpr Timing kQuick{16, 32, 10};
constexpr int32_t kSlowPreset = 0;
constexpr int32_t kQuickPreset = 1;

// A marker is a place where a stopped animation may end.
CSpriteStep Marker() {
  CSpriteStep step(1);
  step.kind = CSpriteStep::kMarker;
  return step;
}

// A stretch of the float: from y to y - kRise with the alpha from one level to the other.
CSpriteStep Float(const FloatSpriteDefinition& definition, int32_t ticks, int32_t fromY, uint8_t fromAlpha,
                  uint8_t toAlpha, bool show) {
  CSpriteStep step(ticks);
  step.kind = CSpriteStep::kAlpha | CSpriteStep::kMove | (show ? CSpriteStep::kVisible : 0u);
  step.visible = 1;
  step.alphaFrom = fromAlpha;
  step.alphaTo = toAlpha;
  step.moveFromX = definition.x;
  step.moveFromY = fromY;
  step.moveToX = definition.x;
  step.moveToY = fromY - FloatSpriteList::kRise;
  // The sprite keeps its size: it scales by 1 about the definition's centre.
  step.SetScale(definition.cx, definition.cy, 1.0f, 1.0f, 1.0f, 1.0f);
  return step;
}

CSpriteStep Delay(int32_t ticks) {
  CSpriteStep step(1);
  step.kind = CSpriteStep::kDelay;
  step.delay = static_cast<uint32_t>(ticks);
  return step;
}

// The size is the member's own and not the buffer's, since a member of the wrong size is never
// read into the buffer.
std::string DescribeProblem(FloatSpriteDefinition::Problem problem, size_t size) {
  using Problem = FloatSpriteDefinition::Problem;
  switch (problem) {
    case Problem::kWrongSize:
      return Format(platform::Sjis("大きさが %zu バイトです（%zu バイトのはずです）。").c_str(), size,
                    FloatSpriteDefinition::kBytes);
    case Problem::kNameNotEnded:
      return platform::Sjis("画像の名前が終わっていません。");
    case Problem::kEmptyName:
      return platform::Sjis("画像の名前がありません。");
    case Problem::kOutOfRange:
      return platform::Sjis("位置が範囲外です。");
    case Problem::kNone:
      break;
  }
  return {};
}

}  // namespace

// The record's special members are defined here because the header only declares CSpriteLayer and
// CSpriteAnime, and unique_ptr needs the full types to delete them.
FloatSpriteList::Record::Record() = default;
FloatSpriteList::Record::Record(Record&&) noexcept = default;
// A defaulted assignment would go in member order and destroy the old sprite while its task still
// existed, so the old task is reset first.
FloatSpriteList::Record& FloatSpriteList::Record::operator=(Record&& other) noexcept {
  task.reset();
  sprite = std::move(other.sprite);
  task = std::move(other.task);
  return *this;
}
FloatSpriteList::Record::~Record() { task.reset(); }

FloatSpriteList::FloatSpriteList() = default;
FloatSpriteList::~FloatSpriteList() { Clear(); }

// For y = 100 the sprite goes from 100 to 60 as its alpha climbs from 0 to 128, then from 60 to 20
// as it drops back to 0. The marker after the fall lies where the alpha is 0, so a float stopped
// while it rises or falls finishes its fade and ends out of sight.
std::vector<CSpriteStep> FloatSpriteList::FloatCycle(const FloatSpriteDefinition& definition, int32_t preset) {
  if (preset != kSlowPreset && preset != kQuickPreset) return {};
  const Timing& timing = preset == kSlowPreset ? kSlow : kQuick;
  const CSpriteStep jump = CSpriteStep::JumpToStart();
  return {Marker(),
          Float(definition, timing.rise, definition.y, 0, kTopAlpha, true),
          Float(definition, timing.fall, definition.y - kRise, kTopAlpha, 0, false),
          Marker(),
          Delay(timing.rest),
          jump};
}

std::optional<FloatSpriteDefinition> FloatSpriteList::ReadDefinition(const ScreenContext& context,
                                                                     const std::string& name) {
  CArchiveManager* data = context.document ? context.document->GetDataArchive() : nullptr;
  if (!data) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint32_t size = 0;
  try {
    data->OpenFile(name);
    size = data->GetSize();
    // Only a member of the right size is read: a larger one is damaged whatever it holds.
    if (size == FloatSpriteDefinition::kBytes) {
      bytes.resize(size);
      // An empty buffer, whether from a wrong size or a read that returned 0, fails the parser's
      // size check, so these cases are reported below with the other problems.
      if (data->Read(bytes.data()) == 0) bytes.clear();
    }
    data->CloseFile();
  } catch (const CString& missing) {
    // The throw has skipped the close above, so the archive is closed here as well.
    data->CloseFile();
    context.host->ShowScriptError(missing.GetText());
    return std::nullopt;
  }
  FloatSpriteDefinition::Problem problem = FloatSpriteDefinition::Problem::kNone;
  std::optional<FloatSpriteDefinition> definition = ParseFloatSpriteDefinition(bytes, &problem);
  if (!definition) {
    context.host->ShowScriptError(Format(platform::Sjis("浮遊スプライトの定義 %s を読めません。\n%s").c_str(),
                                         platform::DisplayPath(name).c_str(), DescribeProblem(problem, size).c_str()));
  }
  return definition;
}

void FloatSpriteList::Create(const ScreenContext& context, const std::string& definitionName, int32_t delay,
                             int32_t preset) {
  if (records_.empty()) records_.resize(1);
  // The old sprite and task go before the new definition is read, so a failure leaves an empty
  // record and not the previous float. GetCount still gives 1 then, while GetSprite and GetTask
  // give null.
  records_[0] = Record();
  std::optional<FloatSpriteDefinition> read = ReadDefinition(context, definitionName);
  if (!read) return;
  // Kept before the picture is loaded, so GetDefinition gives this definition even if its picture
  // fails. A failed read leaves the earlier one in place.
  definition_ = std::move(read);
  const FloatSpriteDefinition& definition = *definition_;

  CSpriteLayer* loaded = nullptr;
  std::string failure;
  // Without a layer file, loaded stays null and the error below is shown with no further reason.
  if (context.layerFile) {
    try {
      loaded =
          context.layerFile->LoadSprite(definition.picture, nullptr, ILayer::kTexture, kPriority, nullptr, 0, 0, 0);
    } catch (const CString& missing) {
      failure = missing.GetText();
    }
  }
  if (!loaded) {
    context.host->ShowScriptError(
        Format(platform::Sjis("浮遊スプライトの定義 %s の画像 %s を読み込めません。\n%s").c_str(),
               platform::DisplayPath(definitionName).c_str(), platform::DisplayPath(definition.picture).c_str(),
               failure.c_str()));
    return;
  }
  Record& record = records_[0];
  // The record takes ownership of the loaded sprite; the task is given a plain pointer to it
  // further down.
  record.sprite.reset(loaded);
  record.task = std::make_unique<CSpriteAnime>();
  record.task->SetTaskList(context.host->GetTaskList());
  CSpriteLayer& sprite = *record.sprite;
  sprite.SetPosition(definition.x, definition.y);
  // The wait is queued ahead of the float's steps. It makes the sprite visible, so the alpha of 0
  // is what hides it until the rise begins.
  if (delay > 0) {
    sprite.SetAlpha(0);
    CSpriteStep wait(1);
    wait.kind = CSpriteStep::kDelay | CSpriteStep::kVisible;
    wait.delay = static_cast<uint32_t>(delay);
    wait.visible = 1;
    sprite.AddStep(wait);
  }
  for (const CSpriteStep& step : FloatCycle(definition, preset)) sprite.AddStep(step);
  record.task->AddSprite(&sprite);
  record.task->Play(0, 0, 0, 0);
}

// Gives null for a record left empty by a failed Create too, so Stop can use the task without a
// check: Create sets the sprite and the task together.
FloatSpriteList::Record* FloatSpriteList::Find(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return nullptr;
  Record& record = records_[static_cast<size_t>(index)];
  return record.sprite ? &record : nullptr;
}

void FloatSpriteList::Delete(int32_t index) {
  if (!Find(index)) return;
  // The list holds no more than one record, so deleting it and clearing the list are the same.
  Clear();
}

void FloatSpriteList::Stop(int32_t index) {
  if (Record* record = Find(index)) record->task->Stop(0);
}

// definition_ is kept, so GetDefinition still answers after the list is emptied.
void FloatSpriteList::Clear() {
  // Each task leaves the task list before its sprite goes.
  for (Record& record : records_) record.task.reset();
  records_.clear();
}

CSpriteLayer* FloatSpriteList::GetSprite(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return nullptr;
  return records_[static_cast<size_t>(index)].sprite.get();
}

CSpriteAnime* FloatSpriteList::GetTask(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return nullptr;
  return records_[static_cast<size_t>(index)].task.get();
}
