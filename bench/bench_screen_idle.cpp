// What each screen the game registers costs while the player does nothing: the real application
// object on the sample game (support/sample_app.h), its window, pump and task thread, a start
// script of the benchmark's that sets the game up as the sample does, and the screen opened as the
// game opens it (by the script, or by the system menu, or as its users make it). After the screen
// has settled, the benchmark watches it for a second in each round: the CPU time of the whole
// process (every thread) as the share of one core (core_percent), and the frames it presented
// meanwhile (frames_per_s). The pointer rests on nothing; on a button; and, where the screen has one,
// holds a drag still (the save and load screens' and the backlog's scroll thumb, the settings
// pages' slider knob), the button pressed before the screen opens and never let go.
//
// The yardstick, in the same run on the same video driver, is a bare SDL program blocked in
// SDL_WaitEvent for as long. The goal for every screen and case: at most 1% of a core. The video
// driver is SDL's choice (SDL_VIDEODRIVER; dummy when there is no display); run it under
// `xvfb-run -a` to draw into a window on an X server.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/register_engine.h"
#include "frame/exceptions.h"
#include "frame/hit_area.h"
#include "frame/input.h"
#include "frame/screen_mapping.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "media/background_voice.h"
#include "media/func_sound.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "script/ifunc.h"
#include "script/screen_registry.h"
#include "support/comparisons.h"
#include "support/gameless_app.h"
#include "support/sample_app.h"
#include "support/sample_game.h"
#include "support/shown_document.h"

namespace {

// The game sets itself up and the screen opens (the title's items bounce in last).
constexpr int kSettleMs = 2500;
// Each round watches every screen this long after its settling; the settling makes most of a
// round's time, so the program runs fewer rounds than most.
constexpr int kIdleSeconds = 1;
constexpr int kRounds = 3;
constexpr double kGoalCorePercent = 1.0;
constexpr platform::Point kNowhere = {3, 3};

std::atomic<uint64_t> g_presents{0};

}  // namespace

// Every frame the program presents passes here (the linker's --wrap, bench/CMakeLists.txt): a
// whole frame through SDL_RenderPresent; a frame shown in parts, after one SDL_RenderFlush, by
// the copies of its rectangles (the GL's copy, whose address the program asks SDL for) or by one
// update of the window surface (the software renderer).
extern "C" void __real_SDL_RenderPresent(SDL_Renderer* renderer);
extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  g_presents.fetch_add(1, std::memory_order_relaxed);
  __real_SDL_RenderPresent(renderer);
}

namespace {
using CopyPartFunction = void (*)(void*, unsigned long, int, int, int, int);
CopyPartFunction g_realCopyPart = nullptr;
bool g_frameBegun = false;  // main thread: a flush came and no copy yet

void CountedCopyPart(void* display, unsigned long drawable, int x, int y, int width, int height) {
  if (g_frameBegun) g_presents.fetch_add(1, std::memory_order_relaxed);
  g_frameBegun = false;
  g_realCopyPart(display, drawable, x, y, width, height);
}
}  // namespace

extern "C" int __real_SDL_RenderFlush(SDL_Renderer* renderer);
extern "C" int __wrap_SDL_RenderFlush(SDL_Renderer* renderer) {
  g_frameBegun = true;
  return __real_SDL_RenderFlush(renderer);
}

extern "C" void* __real_SDL_GL_GetProcAddress(const char* name);
extern "C" void* __wrap_SDL_GL_GetProcAddress(const char* name) {
  void* found = __real_SDL_GL_GetProcAddress(name);
  if (!found || !name || std::string_view(name) != "glXCopySubBufferMESA") return found;
  g_realCopyPart = reinterpret_cast<CopyPartFunction>(found);
  return reinterpret_cast<void*>(&CountedCopyPart);
}

extern "C" int __real_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count);
extern "C" int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  g_presents.fetch_add(1, std::memory_order_relaxed);
  return __real_SDL_UpdateWindowSurfaceRects(window, rects, count);
}

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct IdleFigures {
  double cpuSeconds = 0, wallSeconds = 0;
  uint64_t frames = 0;
};

void Report(benchmark::State& state, const IdleFigures& figures) {
  state.counters["core_percent"] = 100.0 * figures.cpuSeconds / figures.wallSeconds;
  state.counters["frames_per_s"] = static_cast<double>(figures.frames) / figures.wallSeconds;
  state.SetLabel(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
}

void BM_BareSdlWaitEvent(benchmark::State& state) {
  bench::UseDummyVideoWithoutDisplay();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("baseline", 0, 0, 1280, 720, 0);
  IdleFigures figures;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::thread later([&stop] {
      std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
      stop.store(true);
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    });
    const double cpuBefore = ProcessCpuSeconds();
    const auto from = std::chrono::steady_clock::now();
    SDL_Event event;
    while (!stop.load() && SDL_WaitEvent(&event)) ++figures.frames;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    later.join();
    figures.cpuSeconds += ProcessCpuSeconds() - cpuBefore;
    figures.wallSeconds += wall;
    state.SetIterationTime(wall);
  }
  // SDL_WaitEvent returns for each event: the bare program's "frames" are the events it took.
  Report(state, figures);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// --- The screens ---------------------------------------------------------------------------------

// The game as the sample sets it up: the stores (with room for the choices' enable bytes), the
// sound channels, the layers, the message text's registers and a history of six pages (so that the
// backlog has more than a page to scroll).
constexpr const char* kSetUp = R"(.include "sample.inc"
    START_GAME
    FLAG_RESIZE bytes=1000 words=0 raw=7600 values=80
    MUSIC_CHANNELS 2
    VOICE_CHANNELS 3
    EFFECT_CHANNELS 5
    SPRITE_CREATE BACK width=1280 height=720 priority=0 texture=1
    SPRITE_LOAD BACK "background.akb"
    SPRITE_SHOW BACK
    SPRITE_CREATE FIGURE width=400 height=700 priority=20 texture=1
    SPRITE_CREATE TEXT width=1200 height=200 priority=30 texture=1
    SPRITE_CREATE PAGE width=1280 height=728 priority=0 texture=0
    SPRITE_LOAD PAGE "page.akb"
    SPRITE_HIDE PAGE
    SPRITE_CREATE LOG width=1280 height=720 priority=0 texture=0
    SPRITE_HIDE LOG
    SPRITE_CREATE PICTURES width=1341 height=720 priority=-1 texture=0
    BACKLOG_CREATE 64
    FONT_SIZE 28 28
    stsys 6 SYS_TEXT_STYLE
    stsys 28 SYS_CELL_WIDTH
    stsys 34 SYS_LINE_HEIGHT
    stsys 0x101828 SYS_EDGE_COLOUR
    stsys 0xFFFFFF SYS_TEXT_COLOUR
    stsys 28 SYS_GLYPH_WIDTH
    stsys 28 SYS_GLYPH_HEIGHT
    ldsys SYS_STATUS
    bor 0x80
    stsys SYS_STATUS
    MESWND_APPLY_COLOUR
    MESWND_RESET
    text "門の向こうには、石畳の通りがまっすぐ続いている。"
    BACKLOG_END
    MESWND_RESET
    text "通りの店は、ひとつ、またひとつと戸を閉めていく。"
    BACKLOG_END
    MESWND_RESET
    text "宿の灯りが、坂の上で揺れている。"
    BACKLOG_END
    MESWND_RESET
    text "風が冷たくなってきた。"
    BACKLOG_END
    MESWND_RESET
    text "遠くで鐘が鳴っている。"
    BACKLOG_END
    MESWND_RESET
    text "今夜はここで休もう。"
    BACKLOG_END
)";

// How a screen is opened, and where the pointer goes in each case.
struct IdleScreen {
  const char* name;
  // The start script after the set-up: it runs the screens a script runs, then ends.
  std::string script;
  // Screens the program opens itself, once the script has ended (none: the script ran it).
  std::function<void()> open;
  // The sample game's hit areas the points come from, a button's and a drag's.
  const char* areas;
  std::optional<uint32_t> button;
  std::optional<uint32_t> drag;
  const char* dragName;
};

void RunSystemMenu(int32_t page) { GetGameParts()->RunSystemMenu(page); }

constexpr uint32_t Id(uint32_t group, uint32_t index) { return CHitAreaList::MakeId(group, index); }

const std::vector<IdleScreen>& Screens() {
  static const std::vector<IdleScreen> screens = {
      {"confirmation", "end\n",
       [] {
         std::unique_ptr<IConfirmDialog> box = MakeScreen<ScreenId::kConfirmDialog>();
         if (box && box->Create(2, 200) == 1) box->DoModal();
       },
       "dialog.area", Id(0, 0), std::nullopt, ""},
      {"tutorial", "end\n",
       [] {
         std::unique_ptr<ITutorial> tutorial = MakeScreen<ScreenId::kTutorial>();
         if (tutorial && tutorial->CreateParts() == 1) tutorial->DoModal();
       },
       "tutorial.area", Id(0, 0), std::nullopt, ""},
      {"save", "end\n", [] { RunSystemMenu(CGameParts::kPageSave); }, "saveload.area", Id(2, 3), Id(3, 2), "thumb"},
      {"load", "end\n", [] { RunSystemMenu(CGameParts::kPageLoad); }, "saveload.area", Id(2, 3), Id(3, 2), "thumb"},
      {"settings", "end\n", [] { RunSystemMenu(CGameParts::kPageConfiguration); }, "config00.area", Id(1, 0), Id(0, 1),
       "knob"},
      {"sound_settings", "end\n", [] { RunSystemMenu(CGameParts::kPageSoundConfiguration); }, "config01.area", Id(0, 0),
       Id(0, 1), "knob"},
      {"backlog", "end\n", [] { RunSystemMenu(CGameParts::kPageBacklog); }, "backlog00.area", Id(5, 0), Id(4, 2),
       "thumb"},
      {"notebook", "end\n", [] { RunSystemMenu(CGameParts::kPageNotebook); }, "notebook.area", Id(3, 1), std::nullopt,
       ""},
      {"message_window",
       "    MESWND_SHOW 1\n"
       "    MESWND_RESET\n"
       "    text \"ようやく着いた。ここがヴォルレントの町か。\"\n"
       "    BACKLOG_END\n"
       "    MESWND_WAIT_CLICK 100 0\n"
       "    end\n",
       {},
       "mes_o.area",
       Id(0, 6),
       std::nullopt,
       ""},
      {"choice_menu",
       "    ldsys SYS_STATUS\n"
       "    band 0xFFFFFF7F\n"
       "    stsys SYS_STATUS\n"
       "    FONT_SIZE 24 24\n"
       "    stsys 24 SYS_CELL_WIDTH\n"
       "    stsys 24 SYS_LINE_HEIGHT\n"
       "    stsys 24 SYS_GLYPH_WIDTH\n"
       "    stsys 24 SYS_GLYPH_HEIGHT\n"
       "    stsys 0 SYS_TEXT_LEFT\n"
       "    stsys 0 SYS_TEXT_TOP\n"
       "    stsys 682 SYS_TEXT_RIGHT\n"
       "    stsys 480 SYS_TEXT_BOTTOM\n"
       "    strb 1 7500\n"
       "    strb 1 7501\n"
       "    strb 1 7502\n"
       "    SELECT_GROUP 1\n"
       "    item 0 \"山の道\"\n"
       "    item 1 \"川沿いの道\"\n"
       "    item 2 \"市場の通り\"\n"
       "    SELECT_MENU\n"
       "    end\n",
       {},
       "mes_o.area",
       Id(0, 6),
       std::nullopt,
       ""},
      {"title",
       "    SPRITE_LOAD BACK \"title.akb\"\n"
       "    SPRITE_LOAD PICTURES \"title_p.akb\"\n"
       "    GAME_TITLE 0\n"
       "    end\n",
       {},
       "title.area",
       Id(0, 3),
       std::nullopt,
       ""},
      {"staff_roll",
       "    SPRITE_FILL BACK x=0 y=0 width=1280 height=720 colour=0xFF000000 whole=1\n"
       "    GAME_STAFF_ROLL 0\n"
       "    end\n",
       {},
       nullptr,
       std::nullopt,
       std::nullopt,
       ""},
      // The investigation screens as the sample's investigation scene opens them over the study:
      // the byte flags up to the action choice's skip, the four actions offered and the skip
      // button; the study's area map; six questions enabled by their raw bytes (7500 + value),
      // written in the choice menu's text.
      {"act_select",
       "    FLAG_RESIZE bytes=3100 words=0 raw=7600 values=80\n"
       "    SPRITE_LOAD BACK \"room01.akb\"\n"
       "    stb 1 0\n"
       "    stb 1 1\n"
       "    stb 1 2\n"
       "    stb 1 3\n"
       "    GAME_ACT_SELECT 1\n"
       "    end\n",
       {},
       "actselect.area",
       Id(0, 0),
       std::nullopt,
       ""},
      {"area_select",
       "    SPRITE_LOAD BACK \"room01.akb\"\n"
       "    GAME_AREA_SELECT \"room01.map\" 0\n"
       "    end\n",
       {},
       "areaselect.area",
       Id(1, 0),
       std::nullopt,
       ""},
      {"ex_select",
       "    SPRITE_LOAD BACK \"room01.akb\"\n"
       "    strb 1 7500\n"
       "    strb 1 7501\n"
       "    strb 1 7502\n"
       "    strb 1 7503\n"
       "    strb 1 7504\n"
       "    strb 1 7505\n"
       "    ldsys SYS_STATUS\n"
       "    band 0xFFFFFF7F\n"
       "    stsys SYS_STATUS\n"
       "    FONT_SIZE 24 24\n"
       "    stsys 24 SYS_CELL_WIDTH\n"
       "    stsys 24 SYS_LINE_HEIGHT\n"
       "    stsys 24 SYS_GLYPH_WIDTH\n"
       "    stsys 24 SYS_GLYPH_HEIGHT\n"
       "    stsys 0 SYS_TEXT_LEFT\n"
       "    stsys 0 SYS_TEXT_TOP\n"
       "    stsys 682 SYS_TEXT_RIGHT\n"
       "    stsys 480 SYS_TEXT_BOTTOM\n"
       "    SELECT_GROUP 20\n"
       "    item 0 \"昨夜のこと\"\n"
       "    item 1 \"書斎の窓\"\n"
       "    item 2 \"止まった時計\"\n"
       "    item 3 \"扉の鍵穴\"\n"
       "    item 4 \"傾いた絵画\"\n"
       "    item 5 \"見つけた鍵\"\n"
       "    GAME_EX_SELECT\n"
       "    end\n",
       {},
       "areaselect.area",
       Id(1, 0),
       std::nullopt,
       ""},
      // The evidence with the four pieces of the sample's chapter held, and the floor plan with its
      // four rooms open, the study visited, and the back button.
      {"item_select",
       "    FLAG_RESIZE bytes=3100 words=0 raw=7600 values=80\n"
       "    SPRITE_LOAD BACK \"room01.akb\"\n"
       "    stb 1 224\n"
       "    stb 1 231\n"
       "    stb 1 212\n"
       "    stb 1 213\n"
       "    GAME_ITEM_SELECT\n"
       "    end\n",
       {},
       "itemselect.area",
       Id(0, 0),
       std::nullopt,
       ""},
      {"map_select",
       "    FLAG_RESIZE bytes=3100 words=0 raw=7600 values=80\n"
       "    SPRITE_LOAD BACK \"room01.akb\"\n"
       "    stb 1 0\n"
       "    stb 1 1\n"
       "    stb 1 3\n"
       "    stb 1 4\n"
       "    stb 1 810\n"
       "    GAME_MAP_SELECT 1\n"
       "    end\n",
       {},
       "mapselect.area",
       Id(0, 0),
       std::nullopt,
       ""},
      // The CG gallery opened by its command over its background, with the first CG seen.
      {"cg_gallery",
       "    FLAG_RESIZE bytes=3400 words=0 raw=7600 values=80\n"
       "    SPRITE_CREATE SCREEN_IMAGE width=1280 height=720 priority=-1 texture=0\n"
       "    GAME_CG_SEEN 0\n"
       "    GAME_EXTRAS_GALLERY\n"
       "    end\n",
       {},
       "cgmode.area",
       Id(0, 0),
       std::nullopt,
       ""},
      // The heroine viewer opened by its command, the first costume unlocked; the engine's work
      // layer (3) is one it draws its action list through. The heroine breathes while it rests.
      {"heroine_viewer",
       "    FLAG_RESIZE bytes=3400 words=0 raw=7600 values=80\n"
       "    SPRITE_CREATE WORK width=1280 height=720 priority=-1 texture=0\n"
       "    stb 1 3010\n"
       "    GAME_EXTRAS_HEROINE_VIEWER\n"
       "    end\n",
       {},
       "VeylViewer.area",
       Id(5, 0),
       Id(4, 0),
       "zoom knob"},
      // The music room opened by its command over its background, with the first track heard.
      {"music_room",
       "    FLAG_RESIZE bytes=3400 words=0 raw=7600 values=80\n"
       "    SPRITE_CREATE SCREEN_IMAGE width=1280 height=720 priority=-1 texture=0\n"
       "    stb 1 3051\n"
       "    GAME_EXTRAS_MUSIC_ROOM\n"
       "    end\n",
       {},
       "soundmode.area",
       Id(0, 0),
       Id(2, 0),
       "the volume knob"},
      // The scene replay opened by its command over its background, with the first scene seen:
      // resting on its cell runs the preview's cross-fades.
      {"scene_replay",
       "    FLAG_RESIZE bytes=3400 words=0 raw=7600 values=80\n"
       "    SPRITE_CREATE SCREEN_IMAGE width=1280 height=720 priority=-1 texture=0\n"
       "    FLAG_FILL_BYTES start=3101 end=3102 byte=1\n"
       "    GAME_EXTRAS_SCENE_REPLAY\n"
       "    end\n",
       {},
       "scmode.area",
       Id(0, 0),
       std::nullopt,
       ""},
  };
  return screens;
}

// The middle of a hit area of the sample game's file, on the logical screen.
std::optional<platform::Point> AreaCentre(const char* areas, uint32_t id, std::string* error) {
  const std::vector<uint8_t> bytes = bench::DataMember(areas, error);
  CHitAreaList list;
  list.Parse(bytes.data(), bytes.size());
  if (const HitAreaRecord* area = list.Find(id)) {
    return platform::Point{(area->left + area->right) / 2, (area->top + area->bottom) / 2};
  }
  if (error->empty()) *error = std::string("no area ") + std::to_string(id) + " in " + areas;
  return std::nullopt;
}

// Watches from another thread: after the settling time, the CPU time and the frames over the idle
// time; then ends the program (its window destroyed), which ends every loop.
class Watch {
 public:
  explicit Watch(platform::WindowHandle window)
      : thread_([this, window] {
          std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
          const double cpuBefore = ProcessCpuSeconds();
          const uint64_t framesBefore = g_presents.load();
          const auto from = std::chrono::steady_clock::now();
          std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
          figures_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
          figures_.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
          figures_.frames = g_presents.load() - framesBefore;
          watched_.store(true);
          platform::PostAppMessage(window, WM_DESTROY, 0, 0);
        }) {}
  ~Watch() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Whether the watch is over; its figures once joined.
  bool IsOver() const { return watched_.load(); }
  const IdleFigures& figures() const { return figures_; }

 private:
  IdleFigures figures_;
  std::atomic<bool> watched_{false};
  std::thread thread_;
};

// The game's document, whose one step puts the pointer where the case says, runs the start script
// and opens the screen, and ends the program once the watch is over.
class IdleDocument final : public ShownDocument {
 public:
  IdleDocument(const IdleScreen& screen, std::optional<platform::Point> pointer, bool held, IdleFigures* figures,
               std::string* error)
      : screen_(screen), pointer_(pointer), held_(held), figures_(figures), error_(error) {}

  int Step() override {
    CTalvirView* view = FindView();
    if (!view) return 0;
    const platform::Point at = pointer_.value_or(kNowhere);
    const platform::Point client = LogicalToWindow(at);
    IMouse* mouse = GetInput()->GetMouse();
    mouse->SetPos(client.x, client.y);
    if (held_) mouse->OnMessage(view->GetHandle(), WM_LBUTTONDOWN, 0, MakeLParam(client.x, client.y));
    {
      Watch watch(view->GetHandle());
      RunStartScript();
      if (screen_.open && !GetApp()->IsEndSeen()) screen_.open();
      if (!watch.IsOver()) *error_ = "the screen closed before the watch ended";
      watch.Join();
      *figures_ = watch.figures();
    }
    return 0;
  }

 private:
  static intptr_t MakeLParam(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
  }

  const IdleScreen& screen_;
  std::optional<platform::Point> pointer_;
  bool held_;
  IdleFigures* figures_;
  std::string* error_;
};

enum class Pointer { kNothing, kButton, kDrag };

void MeasureScreen(benchmark::State& state, const IdleScreen& screen, Pointer pointer) {
  std::string error;
  std::optional<platform::Point> at;
  if (pointer == Pointer::kButton) at = AreaCentre(screen.areas, *screen.button, &error);
  if (pointer == Pointer::kDrag) at = AreaCentre(screen.areas, *screen.drag, &error);
  IdleFigures figures;
  for (auto _ : state) {
    if (!error.empty()) break;
    std::string runError;
    const std::string startError = bench::WithSampleApp(
        std::string(kSetUp) + screen.script,
        [&] { return std::make_unique<IdleDocument>(screen, at, pointer == Pointer::kDrag, &figures, &runError); },
        [](CTalvirApp& app) { app.Run(); });
    error = !startError.empty() ? startError : runError;
    state.SetIterationTime(figures.wallSeconds);
  }
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  Report(state, figures);
}

void RegisterScreens(std::vector<bench::Comparison>* comparisons) {
  for (const IdleScreen& screen : Screens()) {
    std::vector<std::pair<std::string, Pointer>> cases = {{"nothing", Pointer::kNothing}};
    if (screen.button) cases.push_back({"button", Pointer::kButton});
    if (screen.drag) cases.push_back({screen.dragName, Pointer::kDrag});
    for (const auto& [pointerName, pointer] : cases) {
      const std::string name = std::string("BM_ScreenIdle/") + screen.name + "/" + pointerName;
      benchmark::RegisterBenchmark(
          name.c_str(),
          [&screen, pointer = pointer](benchmark::State& state) { MeasureScreen(state, screen, pointer); })
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
      comparisons->push_back(bench::EngineAtMost(name, "BM_BareSdlWaitEvent", "core_percent", kGoalCorePercent));
      comparisons->push_back(bench::ForInformation(name, "BM_BareSdlWaitEvent", "frames_per_s"));
    }
  }
}

}  // namespace

BENCHMARK(BM_BareSdlWaitEvent)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  // The screens and libraries the program's entry registers, as it does.
  RegisterEngine();
  // Each run's document lets go of the sound channels its script made, as the program's does.
  DocumentParts parts;
  parts.destroy = [] {
    DeleteBGVPlayers();
    ReleaseSoundChannels();
  };
  SetDocumentParts(parts);
  std::vector<bench::Comparison> comparisons;
  RegisterScreens(&comparisons);
  return bench::RunWithComparisons(argc, argv, comparisons, kRounds);
}
