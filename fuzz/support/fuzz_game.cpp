#include "support/fuzz_game.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/akb_writer.h"
#include "common/archive_writer.h"
#include "common/sample_data.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "game/func_exec.h"
#include "game/stand_char_manager.h"
#include "graphics/direct3d_app.h"
#include "graphics/fake_render_system.h"
#include "mesasm/assembler.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "script/ifunc.h"
#include "script/script.h"
#include "script/script_engine.h"
#include "support/fuzz_host.h"
#include "support/game_part_screens.h"
#include "ui/screen_context.h"

namespace fuzz {

namespace {

constexpr uint32_t kScriptSeed = 12345;
// The game's screen (the player's configuration sets it). Smaller than the sample game's
// 1280 x 720: the document makes two screen-sized layers for every input, which under the address
// sanitizer would otherwise take most of the input's time.
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 180;
constexpr uint32_t kPictureWidth = 64;
constexpr uint32_t kPictureHeight = 48;

// The game's second script, which inputs and seeds call and restore to: text, two restore points,
// a choice target, a script function and choice items.
constexpr const char* kSubScriptSource = R"(
.restore 0 start
.restore 1 later
.choice 0 chosen
start:
    savepoint 0
    text "こんにちは"
    br
func 100 1
    ldloc 0
    add 1
    stval 0
endfunc
    fcall 100 41
later:
    choicepoint 0
chosen:
    call 1 0 0
    item 0 "はい"
    item 1 "いいえ"
    end
)";

// A full picture, or a difference that keeps its base's colour in a checkerboard of cells.
std::vector<uint8_t> Picture(const std::string& baseName) {
  SampleBytes pixels = PictureLike(kPictureWidth, kPictureHeight, baseName.empty() ? 1 : 2);
  if (!baseName.empty()) {
    for (uint32_t y = 0; y < kPictureHeight; ++y) {
      for (uint32_t x = 0; x < kPictureWidth; ++x) {
        if ((x / 8 + y / 8) % 2 != 0) continue;
        uint8_t* pixel = &pixels[(size_t{y} * kPictureWidth + x) * 4];
        pixel[0] = 0x00;
        pixel[1] = 0xFF;
        pixel[2] = 0x00;
      }
    }
  }
  AkbPicture picture;
  picture.width = kPictureWidth;
  picture.height = kPictureHeight;
  picture.pixels = pixels.data();
  picture.right = kPictureWidth;
  picture.bottom = kPictureHeight;
  picture.baseName = baseName;
  return BuildAkb(picture);
}

// A pattern transition's threshold picture: one byte per pixel of the screen.
std::vector<uint8_t> Pattern() {
  constexpr size_t kWidth = kScreenWidth, kHeight = kScreenHeight;
  std::vector<uint8_t> bytes(kWidth * kHeight);
  for (size_t y = 0; y < kHeight; ++y) {
    for (size_t x = 0; x < kWidth; ++x) bytes[y * kWidth + x] = static_cast<uint8_t>((x + y) / 8);
  }
  return bytes;
}

std::vector<uint8_t> AreaFile() {
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(2);
  for (const uint32_t record : {0x0100u, 10u, 10u, 110u, 40u, 0x0101u, 10u, 50u, 110u, 80u}) put(record);
  return bytes;
}

// What the game parts' fake screens were asked during one document's session; emptied for each.
game_part_screens::Journal& ScreenJournal() {
  static game_part_screens::Journal journal;
  return journal;
}

}  // namespace

void MakeGameFiles() {
  static const bool written = [] {
    const Host& host = Host::Get();
    WriteArchive(host.GameFile("script.arc"),
                 {{kStartScript, AssembleScript("end\n")}, {kSubScript, AssembleScript(kSubScriptSource)}}, true);
    WriteArchive(host.GameFile("layer.arc"), {{kPicture, Picture("")}, {kDifference, Picture(kPicture)}}, false);
    WriteArchive(host.GameFile("data.arc"), {{kAreaFile, AreaFile()}, {"00.bin", Pattern()}}, true);
    RegisterScriptLibraries();
    RegisterGameLibraries();
    // The game parts the commands reach without a screen of their own.
    GamePartMakers makers;
    AddStandingCharacterParts(makers, MakeScreenContext);
    SetGamePartMakers(std::move(makers));
    // The game parts' screens (the message window, the menus, the system screens) close at once:
    // the targets read the game's data and saved state, not what a player does on a screen.
    game_part_screens::Register(&ScreenJournal());
    const uint32_t seed = kScriptSeed;
    CScriptEngine::SetSeedOverride(&seed);
    return true;
  }();
  (void)written;
}

std::vector<uint8_t> AssembleScript(const std::string& source) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!mesasm::Assemble(source, &bytes, &error)) {
    std::fprintf(stderr, "fuzz target script does not assemble: %s\n", error.c_str());
    std::abort();
  }
  return bytes;
}

DocumentSession::DocumentSession(std::chrono::milliseconds budget) {
  MakeGameFiles();
  Host& host = Host::Get();
  host.BeginInput(budget);
  const std::string config = std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<Screen><Original><Width>") +
                             std::to_string(kScreenWidth) + "</Width><Height>" + std::to_string(kScreenHeight) +
                             "</Height></Original></Screen>\n";
  Host::WriteBytes(host.SaveFile("vorlent.xml"), reinterpret_cast<const uint8_t*>(config.data()), config.size());
  host.StartApp();
  DestroyInput();
  // The drawing object lives as long as the process, as the program's does (making its device
  // and screen layers would take most of an input's time).
  static const bool drawing = [] {
    auto config = std::make_shared<testing_support::FakeSystemConfig>();
    config->adapters.push_back(testing_support::MakeAdapter(0, 0, 1280, 720));
    SetRenderSystemFactory([config] { return std::make_unique<testing_support::FakeRenderSystem>(config); });
    if (GetDirect3DApp()->Create() != 1) {
      std::fprintf(stderr, "fuzz target: the drawing object cannot be made\n");
      std::abort();
    }
    return true;
  }();
  (void)drawing;
  ScreenJournal().clear();
  document_ = std::make_unique<CTalvirDoc>();
  document_->Create();
  // The script's time counts from here: the process's first document also loads the font tables
  // and makes the drawing object, which under the sanitizers can take longer than the whole
  // budget, and a finding given back to its target alone must play as it did among others.
  host.RestartTime(budget);
}

DocumentSession::~DocumentSession() {
  document_.reset();
  DestroyInput();
}

void DocumentSession::Play(const std::vector<uint8_t>& script, const std::string& name) {
  const Host& host = Host::Get();
  try {
    auto main = std::make_unique<CScript>();
    main->LoadBytes(script, name);
    document_->SetMainScript(std::move(main));
    for (int step = 0; step < kMaxDocumentSteps && !host.PastDeadline(); ++step) {
      if (document_->Step() == 0) break;
    }
  } catch (const CExecException&) {
    // The program shows the message and ends (CTalvirApp::Run).
  }
}

}  // namespace fuzz
