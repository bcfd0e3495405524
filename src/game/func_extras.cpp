// The extras commands, one a section from command 30 on (script/extras_sections.h: the CG
// gallery, the scene replay, the music room and the heroine viewer). The screens hand over to one
// another without going back to the script, so the command runs them in turn and pushes what the
// last one ended with. A scene skip that reaches them (a
// replayed scene skipped to its end) ends there: the skip belongs to the story, not to the extras.
#include <memory>
#include <optional>
#include <string>

#include "frame/exceptions.h"
#include "frame/settings.h"
#include "game/func_exec.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/scene_skip.h"
#include "platform/critical_section.h"
#include "platform/frame_record.h"
#include "platform/text_codec.h"
#include "script/extras_mode.h"
#include "script/extras_sections.h"
#include "script/library_catalog.h"
#include "script/screen_document.h"
#include "script/screen_registry.h"
#include "ui/screen_context.h"

namespace {

constexpr int32_t kLeave = -1;
constexpr int32_t kEntrySoundChannel = 0;

// The background is loaded into the screen picture's layer and copied into the layer the screens
// show and the one they restore it from.
constexpr int32_t kBackgroundLoadLayer = 2;
constexpr int32_t kBackgroundLayers[] = {0, 1};
constexpr int32_t kWholePixels = 1;

void LoadBackground(const ScreenContext& context, const char* name) {
  IScreenDocument* document = context.document;
  CSpriteLayer* loaded = document ? document->FindSpriteLayer(kBackgroundLoadLayer) : nullptr;
  if (!loaded || !context.layerFile) return;
  try {
    if (!context.layerFile->LoadSprite(name, loaded, loaded->GetType(), CSprite::kNoPriority, nullptr, 0, 0, 0)) return;
  } catch (const CString& missing) {
    context.host->ShowScriptError(missing.GetText());
    return;
  }
  const platform::Point size = context.host->GetScreenSize();
  for (int32_t number : kBackgroundLayers) {
    if (CSpriteLayer* layer = document->FindSpriteLayer(number)) {
      layer->Copy(0, 0, size.x, size.y, loaded, 0, 0, kWholePixels);
    }
  }
}

}  // namespace

void CFuncExec::OmakeMode(int32_t mode) {
  const int32_t command = ToInt(GameCommand::kExtrasGallery) + mode;
  const ScreenContext context = MakeScreenContext();
  if (context.settings->IsSceneSkip()) scene_skip::Stop(context);
  int32_t result = kLeave;
  while (const extras_sections::Section* found = extras_sections::Find(mode)) {
    const extras_sections::Section& section = *found;
    if (section.recordsRunning) extras_mode::SetCurrent(mode);
    if (section.sound && context.sound) context.sound->PlayEffect(section.sound, kEntrySoundChannel);
    {
      std::optional<CSectionLock> lock;
      if (context.host->IsDrawingReady()) lock.emplace(context.host->GetRenderLock());
      LoadBackground(context, section.background);
    }
    std::unique_ptr<IExtrasScreen> screen = MakeScreenAs<IExtrasScreen>(section.screen);
    if (!screen || screen->CreateParts() == 0) {
      if (section.failureMessage) context.host->ShowError(platform::Sjis(section.failureMessage), 0);
      result = kLeave;
      break;
    }
    result = screen->DoModal().integer;
    screen.reset();
    if (!extras_sections::Find(result - int64_t{extras_mode::kResultToSection})) break;
    mode = result - extras_mode::kResultToSection;
  }
  // What the extras gave the script, for a run that records its frames: "COMMAND RESULT".
  platform::NoteTestState("screen-result", std::to_string(command) + " " + std::to_string(result));
  PushInt(result);
}
