#include "screens/extras/music_room_player.h"

#include "frame/exceptions.h"
#include "screens/extras/music_room_layout.h"
#include "ui/screen_context.h"

using namespace music_room;

namespace {

// The music plays on the music library's first channel; what played when the room opened fades
// out over these steps.
constexpr int32_t kMusicChannel = 0;
constexpr int32_t kFadeOutSteps = 32;

using SoundList = IScreenSound::List;

}  // namespace

void MusicRoomPlayer::FadeOutOpening() {
  if (context_.sound) context_.sound->FadeOutMusic(kMusicChannel, kFadeOutSteps);
}

void MusicRoomPlayer::Play(int32_t track) {
  if (track < 0 || track >= kTrackCount || !context_.sound) return;
  if (playing_ != -1) {
    context_.sound->StopChannel(SoundList::kMusic, kMusicChannel);
    playing_ = -1;
    changed_();
  }
  try {
    // At the configured music volume, as the music library plays for a script.
    context_.sound->PlayMusic(SoundName(track), kMusicChannel);
  } catch (const CString& missing) {
    context_.host->ShowScriptError(missing.GetText());
  }
  playing_ = track;
  changed_();
}

void MusicRoomPlayer::Stop() {
  if (context_.sound) context_.sound->StopChannel(SoundList::kMusic, kMusicChannel);
  playing_ = -1;
  changed_();
}

bool MusicRoomPlayer::Ended() const {
  return playing_ != -1 && !(context_.sound && context_.sound->IsChannelPlaying(SoundList::kMusic, kMusicChannel));
}
