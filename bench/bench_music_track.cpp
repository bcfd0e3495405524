// A track starting in the music room: from the decide handler on the row of a heard track to the
// first buffer of that track out of the sound device's mixer, in the real application on the sample
// game (support/sample_app.h) with the music, effect and voice channels the sample makes. The
// handler does what a click on the row does: the decide sound, the row drawn pressed and shown at
// once, the track opened from the music archive and prefilled on the music channel, the list drawn
// again. The device runs without audio output, so the benchmark pulls the mix itself: one period
// of the output device (1,024 frames), which carries the track's first frames and the decide
// sound's. Each iteration is checked, untimed: the music channel plays, the mix took exactly its
// first period, and that period of its buffer is the member's first period of sound. Then, still
// untimed, the room's cancel stops the track, the room's frame update puts the pointer's row back
// under the decide, the cancel sound is let end (as it has when a player chooses the next row), and
// the players' workers finish what the mix and the stops set for them.
//
// The baseline, in the same run on the same game: the same member ("quor_01.wav") opened on another
// music channel of the same archive by the channel's own look-up and handed to its player, which
// prefills and starts it, and the same period mixed. Goal: the room's track start at most 1.2 times
// the baseline.
//
// For information: the two sounds a decide on a row starts, each on its player as the baseline
// starts its one (the decide sound on the extras' effect channel, then the track), and the period
// mixed. Against it the room's time is what the room adds to the sound: drawing and showing the
// pressed row, and drawing the list again.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/register_engine.h"
#include "frame/render_lock.h"
#include "media/direct_sound.h"
#include "media/func_sound.h"
#include "media/wave_manager.h"
#include "media/wave_sound.h"
#include "platform/file_system.h"
#include "screens/extras/music_mode.h"
#include "screens/extras/music_room_layout.h"
#include "script/document.h"
#include "script/extras_mode.h"
#include "support/comparisons.h"
#include "support/sample_app.h"
#include "support/shown_document.h"
#include "ui/screen_context.h"

namespace {

constexpr double kGoalRatio = 1.2;
// The first track of the list, in the first row; the sample's set-up has it heard.
constexpr int32_t kTrack = 0;
constexpr const char* kMember = "quor_01.wav";
// The room plays on the first music channel; the baseline opens the member on the second.
constexpr size_t kRoomChannel = 0;
constexpr int32_t kBaselineChannel = 1;
// The output device's period: what its callback asks of the mixer at a time.
constexpr uint32_t kPeriodFrames = 1024;
constexpr uint32_t kPeriodBytes = kPeriodFrames * 4;
// The extras screens' effect channel, where the decide and cancel sounds play.
constexpr size_t kEffectChannel = 4;

// The game as the sample sets it up for the extras: the stores, the sound channels, the room's
// background and the first track heard.
constexpr const char* kSetUp = R"(.include "sample.inc"
    FLAG_RESIZE bytes=3400 words=0 raw=7600 values=80
    MUSIC_CHANNELS 2
    VOICE_CHANNELS 3
    EFFECT_CHANNELS 5
    SPRITE_CREATE BACK width=1280 height=720 priority=0 texture=1
    SPRITE_LOAD BACK "music_bg.akb"
    SPRITE_SHOW BACK
    SPRITE_CREATE SCREEN_IMAGE width=1280 height=720 priority=-1 texture=0
    stb 1 3051
    end
)";

// The member's first period of sound as it lies in the archive, read through the channel's own
// look-up; empty, with *error, when it cannot be read.
std::vector<uint8_t> FirstPeriodOf(IWaveManager* channel, std::string* error) {
  uint32_t size = 0, position = 0;
  const platform::FileHandle handle = channel->FindEntry(kMember, &size, &position);
  std::vector<uint8_t> bytes(kPeriodBytes);
  uint32_t dataOffset = 0, dataBytes = 0, moved = 0;
  SoundLoop loop{};
  const bool read = handle != 0 && ReadWaveHeader(handle, nullptr, &dataOffset, &dataBytes, &loop) == 0 &&
                    dataBytes >= kPeriodBytes &&
                    platform::SeekFile(handle, dataOffset, platform::SeekOrigin::Begin, nullptr) &&
                    platform::ReadFromFile(handle, bytes.data(), kPeriodBytes, &moved) && moved == kPeriodBytes;
  if (handle != 0) platform::CloseFile(handle);
  if (!read) {
    *error = std::string(kMember) + " could not be read";
    bytes.clear();
  }
  return bytes;
}

// Empty when the channel plays and the mix has taken exactly its first period, which holds the
// member's first period of sound; else what is wrong.
std::string CheckFirstPeriodMixed(IWaveManager* channel, const std::vector<uint8_t>& firstPeriod) {
  platform::ISoundBuffer* buffer = channel->GetPlayer() ? channel->GetPlayer()->GetBuffer() : nullptr;
  if (!buffer || channel->IsPlaying() == 0) return "the track does not play";
  uint32_t playCursor = 0;
  buffer->GetCurrentPosition(&playCursor, nullptr);
  if (playCursor != kPeriodBytes) return "the mix did not take the track's first period";
  void* part1 = nullptr;
  uint32_t bytes1 = 0;
  if (buffer->Lock(0, kPeriodBytes, &part1, &bytes1, nullptr, nullptr) != platform::kSoundOk) {
    return "the channel's buffer could not be read";
  }
  const bool same = bytes1 == kPeriodBytes && std::memcmp(part1, firstPeriod.data(), kPeriodBytes) == 0;
  buffer->Unlock(part1, bytes1, nullptr, 0);
  return same ? std::string() : std::string("the period mixed is not the start of ") + kMember;
}

// The notification workers of the music and effect players have handled what the last mix and
// stop set for them. A worker still holding a notification of the last play when the channel
// opens its next sound can refill the new sound's buffer from the player's stage before the
// prefill has filled it (it then plays silence), and would work during the next measurement. The
// players report this state but signal it to no one, so the untimed part asks until it holds.
void LetTheWorkersCatchUp() {
  for (SoundLibrary library : {SoundLibrary::kMusic, SoundLibrary::kEffect}) {
    for (IWaveManager* channel : GetSoundChannels(library)) {
      auto* player = dynamic_cast<CWaveSoundNotify*>(channel ? channel->GetPlayer() : nullptr);
      while (player && player->NotificationsPending()) std::this_thread::yield();
    }
  }
}

// The member opened on the channel by its own look-up and handed to the channel's player, which
// prefills and starts it; false when it could not be.
bool StartOnItsPlayer(IWaveManager* channel, const std::string& member) {
  CWaveSoundThread* player = channel ? channel->GetPlayer() : nullptr;
  if (!player) return false;
  uint32_t size = 0, position = 0;
  const platform::FileHandle handle = channel->FindEntry(member, &size, &position);
  const bool opened = handle != 0 && player->OpenWave(handle) != 0;
  if (handle != 0) platform::CloseFile(handle);
  return opened && player->Play() != 0;
}

IWaveManager* EffectChannel() {
  const std::vector<IWaveManager*> effects = GetSoundChannels(SoundLibrary::kEffect);
  return effects.size() > kEffectChannel ? effects[kEffectChannel] : nullptr;
}

enum class Starter { kMusicRoom, kPlayerDirectly, kBothSoundsDirectly };

class TrackDocument final : public ShownDocument {
 public:
  TrackDocument(benchmark::State& state, Starter starter, std::string* error)
      : state_(state), starter_(starter), error_(error) {}

  int Step() override {
    RunStartScript();
    device_ = GetSoundDevice();
    const std::vector<IWaveManager*> music = GetSoundChannels(SoundLibrary::kMusic);
    if (!device_ || device_->HasAudioOutput() || music.size() <= static_cast<size_t>(kBaselineChannel)) {
      *error_ = "no pull-mode sound device or too few music channels";
      return 0;
    }
    out_.assign(2 * size_t{kPeriodFrames}, 0);
    firstPeriod_ = FirstPeriodOf(music[static_cast<size_t>(kBaselineChannel)], error_);
    if (firstPeriod_.empty()) return 0;
    if (starter_ == Starter::kMusicRoom) {
      StartInTheRoom(music[kRoomChannel]);
    } else {
      StartOnThePlayer(music[static_cast<size_t>(kBaselineChannel)], starter_ == Starter::kBothSoundsDirectly);
    }
    return 0;
  }

 private:
  void StartInTheRoom(IWaveManager* channel) {
    extras_mode::SetCurrent(extras_mode::kMusicRoom);
    CMusicMode room(MakeScreenContext());
    if (room.CreateParts() == 0) {
      *error_ = "the music room's parts could not be made";
      return;
    }
    room.Begin();
    room.MovePointerToArea(music_room::Row(0));
    room.Update();
    // The row lit under the pointer is shown before the click comes, as the loop shows it while
    // it waits for input.
    ServePendingRedraw();
    if (room.GetFocus() != music_room::Row(0)) {
      *error_ = "the pointer is not on the first row";
      return;
    }
    for (auto _ : state_) {
      room.OnDecide();
      device_->Mix(out_.data(), kPeriodFrames);
      benchmark::DoNotOptimize(out_.data());
      state_.PauseTiming();
      const std::string wrong =
          room.GetPlaying() != kTrack ? "the room plays another track" : CheckFirstPeriodMixed(channel, firstPeriod_);
      // Chosen again after the cancel: the row plays its track from the start.
      room.OnCancel();
      room.Update();
      ServePendingRedraw();
      if (IWaveManager* effect = EffectChannel()) effect->Stop(true);
      LetTheWorkersCatchUp();
      state_.ResumeTiming();
      if (!wrong.empty()) {
        *error_ = wrong;
        return;
      }
    }
  }

  void StartOnThePlayer(IWaveManager* channel, bool withDecideSound) {
    CWaveSoundThread* player = channel->GetPlayer();
    IWaveManager* effect = EffectChannel();
    if (!player || (withDecideSound && (!effect || !effect->GetPlayer()))) {
      *error_ = "the music or effect channel has no player";
      return;
    }
    // At the channels' configured volumes, as the room's sounds play.
    player->SetVolume(CFuncMusic().GetVolume(kBaselineChannel));
    const std::string decideSound = MakeScreenContext().settings->GetDecideSoundName();
    if (withDecideSound) effect->GetPlayer()->SetVolume(CFuncEffect().GetVolume(static_cast<int32_t>(kEffectChannel)));
    for (auto _ : state_) {
      const bool decided = !withDecideSound || StartOnItsPlayer(effect, decideSound);
      const bool played = StartOnItsPlayer(channel, kMember);
      device_->Mix(out_.data(), kPeriodFrames);
      benchmark::DoNotOptimize(out_.data());
      state_.PauseTiming();
      const std::string wrong = !decided  ? decideSound + " could not be played"
                                : !played ? std::string(kMember) + " could not be played"
                                          : CheckFirstPeriodMixed(channel, firstPeriod_);
      player->Stop();
      if (withDecideSound) effect->Stop(true);
      LetTheWorkersCatchUp();
      state_.ResumeTiming();
      if (!wrong.empty()) {
        *error_ = wrong;
        return;
      }
    }
  }

  benchmark::State& state_;
  Starter starter_;
  std::string* error_;
  platform::ISoundDevice* device_ = nullptr;
  std::vector<int16_t> out_;
  std::vector<uint8_t> firstPeriod_;
};

void Measure(benchmark::State& state, Starter starter) {
  std::string runError;
  const std::string startError = bench::WithSampleApp(
      kSetUp, [&] { return std::make_unique<TrackDocument>(state, starter, &runError); },
      [](CTalvirApp& app) { app.Run(); });
  const std::string error = !startError.empty() ? startError : runError;
  if (!error.empty()) state.SkipWithError(error.c_str());
}

void BM_MusicRoomTrackStart(benchmark::State& state) { Measure(state, Starter::kMusicRoom); }
void BM_PlainPlayerTrackStart(benchmark::State& state) { Measure(state, Starter::kPlayerDirectly); }
void BM_DecideSoundAndTrackOnThePlayers(benchmark::State& state) { Measure(state, Starter::kBothSoundsDirectly); }

BENCHMARK(BM_MusicRoomTrackStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPlayerTrackStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecideSoundAndTrackOnThePlayers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The libraries and screens the program's entry registers, and its document's sound: the device
  // started before any channel, without audio output so that the benchmark pulls the mix itself;
  // the channels let go of with the document.
  SetSoundDeviceOutput(false);
  RegisterEngine();
  DocumentParts parts;
  parts.startSound = [] {
    CTalvirView* view = FindView();
    InitDirectSound(view ? view->GetHandle() : 0, MusicChannelFormat());
  };
  parts.destroy = [] { ReleaseSoundChannels(); };
  SetDocumentParts(parts);
  const int status = bench::RunWithComparisons(
      argc, argv,
      {bench::RatioAtMost("BM_MusicRoomTrackStart", "BM_PlainPlayerTrackStart", kGoalRatio),
       bench::ForInformation("BM_MusicRoomTrackStart", "BM_DecideSoundAndTrackOnThePlayers")});
  ReleaseDirectSound();
  return status;
}
