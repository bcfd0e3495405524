// An expression sequence file: read by the engine's reader, whose accepted records must write and
// read back alike; and, when it is accepted and small, played on the generated game's document as
// a message would play it (started from a loose file beside the data archive, opened, run on a
// task list of its own as the clock moves, applied at once, finished), its screen records
// composed on the game's screen layers from the game's pictures or names that are not there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frame/app_task.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/face_voice.h"
#include "meswnd/face_voice_file.h"
#include "meswnd/screen_layers.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "support/fuzz_game.h"
#include "support/fuzz_host.h"
#include "ui/screen_context.h"

namespace {

// Each screen record composes the whole screen when it starts: a few dozen are a scene's worth.
constexpr size_t kMaxPlayedRecords = 32;
constexpr int kRuns = 24;

void CheckWrittenFormReadsAgain(const std::vector<face_voice::Record>& records) {
  const auto again = face_voice::ParseSequence(face_voice::WriteSequence(records), nullptr);
  if (!again || again->size() != records.size()) {
    std::fprintf(stderr, "an accepted sequence of %zu records did not read back\n", records.size());
    std::abort();
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if ((*again)[i].kind != records[i].kind || (*again)[i].next != records[i].next ||
        (*again)[i].items.size() != records[i].items.size() || (*again)[i].files.size() != records[i].files.size()) {
      std::fprintf(stderr, "record %zu read back otherwise\n", i);
      std::abort();
    }
  }
}

void Play(const uint8_t* data, size_t size) {
  fuzz::DocumentSession session;
  CTalvirDoc& document = session.Document();
  fuzz::Host::WriteBytes(fuzz::Host::Get().GameFile("fuzz.seq"), data, size);
  for (int32_t number : {CScreenLayers::kScreenLayer, CScreenLayers::kImageLayer, CScreenLayers::kWorkLayer,
                         CScreenLayers::kTransitionLayer}) {
    std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
    if (!layer || !layer->Create(0, 0, 320, 180, CSprite::kNoPriority)) return;
    document.RegisterSpriteLayer(number, std::move(layer));
  }
  ScreenContext context;
  context.document = &document;
  context.flags = &document.GetFlags();
  context.gameParts = FindGameParts();
  ScreenLayerState layerState;
  CAppTask tasks;
  CFaceVoice player(context, layerState);
  player.Init(&tasks);
  player.Start("fuzz.seq");
  player.OnMessageOpen();
  for (int run = 0; run < kRuns && !fuzz::Host::Get().PastDeadline(); ++run) tasks.RunDue();
  player.OnMessageUpdate();
  player.Finish();
  // A second start of the same file, stopped before the message opens.
  player.Start("fuzz.seq");
  player.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MakeGameFiles();
  const auto records = face_voice::ParseSequence(std::vector<uint8_t>(data, data + size), nullptr);
  if (!records) return 0;
  CheckWrittenFormReadsAgain(*records);
  if (records->size() <= kMaxPlayedRecords) Play(data, size);
  return 0;
}
