#include "support/fuzz_host.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/font_lookup.h"
#include "platform/message_box.h"

namespace fuzz {

namespace {

// Where the clock starts for every input: far from 0 and from the wrap, like a machine that has
// been up for a while.
constexpr uint32_t kClockStart = 0x10000000;

std::atomic<uint32_t> g_clock{kClockStart};
std::atomic<int64_t> g_deadline{0};  // steady-clock ticks

int64_t SteadyTicks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// The application object of an input: its message pump keeps the program running only while
// the input has time left.
class FuzzApp final : public CWinApp {
 public:
  // The configuration is not written back as the program ends: a target that feeds the writer
  // saves it itself, and the others would only spend a durable write on every input.
  ~FuzzApp() override { userConfig_.reset(); }
  int PumpMessage() override { return SteadyTicks() < g_deadline.load() ? 1 : 0; }
};

}  // namespace

Host& Host::Get() {
  // Never destroyed: the engine's thread-local text converters are gone at exit before any static
  // object goes, so the application object must not write its configuration then. At exit only
  // fontconfig's tables are let go (as the program does when it ends, so that the leak checker
  // stays quiet) and the temporary folder is removed.
  static Host* const host = [] {
    auto* made = new Host;
    static const std::string folder = made->temp_.Path();
    std::atexit([] {
      platform::ReleaseFontLookup();
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return made;
  }();
  return *host;
}

Host::Host() {
  // Headless: SDL's dummy drivers, unless the caller chose others. Font caches that fontconfig
  // may write go into the temporary folder.
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("XDG_CACHE_HOME", (temp_ / "cache").c_str(), 1);
  platform::SetAppDataFolderOverride(temp_ / "appdata");
  platform::SetExecutablePathOverride(temp_ / "game/vorlent");
  std::filesystem::create_directories(temp_ / "game");
  // Message boxes are answered at once; their texts are not kept (an input may show millions).
  platform::SetMessageBoxResponder([](const std::string&, const std::string&, uint32_t) { return 1; });
  platform::SetClockSource([] { return g_clock.fetch_add(kClockStepMs) + kClockStepMs; });
}

std::string Host::GameFile(const std::string& name) const { return temp_ / ("game/" + name); }

std::string Host::SaveFile(const std::string& name) const { return temp_ / ("appdata/Quillory/vorlent/Save/" + name); }

std::string Host::EnginePath(const std::string& hostPath) {
  std::string path = hostPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void Host::WriteBytes(const std::string& hostPath, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Host::BeginInput(std::chrono::milliseconds budget) {
  app_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(temp_ / "appdata", ignored);
  g_clock = kClockStart;
  RestartTime(budget);
}

void Host::RestartTime(std::chrono::milliseconds budget) {
  g_deadline = SteadyTicks() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget).count();
}

CWinApp& Host::StartApp() {
  app_.reset();
  app_ = std::make_unique<FuzzApp>();
  app_->LoadSettings();
  return *app_;
}

bool Host::PastDeadline() const { return SteadyTicks() >= g_deadline.load(); }

}  // namespace fuzz
