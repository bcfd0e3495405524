/*
 * Gathers what a screen works with into one ScreenContext and forwards a screen's host calls to
 * the program's global functions. Subsystems register their sound, voice and save-slot services
 * through the setters, which only store a pointer. MakeScreenContext copies those pointers when it
 * is called, so a service has to be registered before the context is made; a context made earlier
 * keeps what it was given.
 */
#include "ui/screen_context.h"

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/screen_mapping.h"
#include "frame/screen_sizes.h"
#include "frame/talvir_app.h"
#include "frame/user_config.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/glyph_font.h"
#include "platform/frame_record.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "script/script_document.h"
#include "ui/parts_shelf.h"

namespace {

// Borrowed pointers: nothing here deletes them, so an object registered must outlive the contexts
// that copied its pointer. Null means that nothing is registered.
IScreenSound* g_sound = nullptr;
IScreenVoice* g_voice = nullptr;
ISaveLoadSlots* g_saveSlots = nullptr;
IScreenHost* g_host = nullptr;

// The only place the screens' services meet the program's globals.
class EngineHost final : public IScreenHost {
 public:
  // The leading :: is needed: without it the name would find this member first, and the call would
  // recurse without end.
  void Redraw() override { ::Redraw(); }
  void RedrawAtOnce() override { ::RedrawAtOnce(); }
  bool IsDrawingReady() override { return ::IsDrawingReady(); }
  CCriticalSection& GetRenderLock() override { return ::GetRenderLock(); }
  bool IsMainThread() override { return ::IsMainThread(); }
  platform::Point GetScreenSize() override {
    const ScreenSize size = GetOriginalScreenSize();
    return {size.width, size.height};
  }
  platform::Point WindowToLogical(platform::Point client) override { return ::WindowToLogical(client); }
  platform::Point LogicalToWindow(platform::Point logical) override { return ::LogicalToWindow(logical); }

  uint32_t GetTime() override { return ::GetTime(); }
  bool PumpWaitTurn() override { return ::PumpWaitTurn(); }
  void WaitForChange(uint32_t timeoutMs) override { ::WaitForChange(timeoutMs); }
  uint32_t CountArrivals() override { return ::CountArrivals(); }
  void WaitNextFrame() override { ::WaitNextFrame(); }
  void Wake() override { platform::WakeMessageLoop(); }
  bool IsWatched() override { return platform::ActiveFrameRecord() != nullptr; }
  void NoteState(std::string_view name, std::string_view detail) override { platform::NoteTestState(name, detail); }

  int ShowError(const std::string& text, uint32_t flags) override { return ShowAppError(text, flags); }
  void ShowScriptError(const std::string& message) override { ::ShowScriptError(message); }

  CAppTask* GetTaskList() override { return GetAppTaskList(); }
  // The one cell value is both the width and the height of the glyphs, and the caller owns the
  // font.
  std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) override {
    auto font = std::make_unique<CGlyphFont>();
    font->Create(GetFontFace());
    font->SetSize(cell, cell);
    return font;
  }
};

}  // namespace

// Built on the first call, so the default member initialiser in ScreenContext can use it whatever
// the order in which the program's statics are set up.
PartsShelf& ProgramPartsShelf() {
  static PartsShelf shelf;
  return shelf;
}

IScreenHost& EngineScreenHost() {
  static EngineHost host;
  return host;
}

void SetScreenSound(IScreenSound* sound) { g_sound = sound; }
void SetScreenVoice(IScreenVoice* voice) { g_voice = voice; }
void SetScreenSaveSlots(ISaveLoadSlots* slots) { g_saveSlots = slots; }
// Null brings the program's own host back, because MakeScreenContext then leaves the context's
// default in place.
void SetScreenHost(IScreenHost* host) { g_host = host; }

ScreenContext MakeScreenContext() {
  ScreenContext context;
  // Assigned only when one is registered, so that context.host is not null: ISelect calls the host
  // without testing it.
  if (g_host) context.host = g_host;
  CTalvirDoc* document = GetTalvirDoc();
  context.document = document;
  context.view = GetView();
  context.input = GetInput();
  context.gameParts = GetGameParts();
  // Without a document these three stay null, and ISelect's helpers then answer with 0, null or an
  // empty result, or do nothing.
  if (document) {
    context.engine = &document->GetScriptEngine();
    context.flags = &document->GetFlags();
    context.layerFile = document->GetLayerFile();
  }
  context.sound = g_sound;
  context.voice = g_voice;
  context.saveSlots = g_saveSlots;
  return context;
}
