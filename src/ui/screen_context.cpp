#include "ui/screen_context.h"

#include "frame/input.h"
#include "frame/view.h"
#include "script/document.h"
#include "script/game_parts.h"

namespace {

IScreenSound* g_sound = nullptr;
IScreenVoice* g_voice = nullptr;

}  // namespace

void SetScreenSound(IScreenSound* sound) { g_sound = sound; }
void SetScreenVoice(IScreenVoice* voice) { g_voice = voice; }

ScreenContext MakeScreenContext() {
  ScreenContext context;
  context.document = GetTalvirDoc();
  context.view = GetView();
  context.input = GetInput();
  context.gameParts = GetGameParts();
  if (context.document) {
    context.engine = &context.document->GetScriptEngine();
    context.flags = &context.document->GetFlags();
    context.layerFile = context.document->GetLayerFile();
  }
  context.sound = g_sound;
  context.voice = g_voice;
  return context;
}
