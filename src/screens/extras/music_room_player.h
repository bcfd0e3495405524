// The music room's track player: one track at a time on the music library's first channel, at the
// configured music volume as a script's music plays. What played before the room opened fades out
// as it opens; a track left playing goes on into the screen that follows. Each change of what
// plays is told to the room, so that its list shows it.
#pragma once
#include <cstdint>
#include <functional>

struct ScreenContext;

class MusicRoomPlayer {
 public:
  MusicRoomPlayer(const ScreenContext& context, std::function<void()> changed)
      : context_(context), changed_(std::move(changed)) {}

  // The track playing, or -1.
  int32_t Playing() const { return playing_; }
  // As the room opens: what plays gives way, and no track is the room's.
  void FadeOutOpening();
  void Forget() { playing_ = -1; }
  // The track from its start, after stopping the one playing; a sound the archive has not is told
  // to the player. Nothing for a number outside the list or without sound.
  void Play(int32_t track);
  void Stop();
  // Whether the track playing came to its end by itself.
  bool Ended() const;

 private:
  const ScreenContext& context_;
  std::function<void()> changed_;
  int32_t playing_ = -1;
};
