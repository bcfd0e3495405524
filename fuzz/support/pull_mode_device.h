// The sound device in the unit tests' pull mode (tests/media/pull_mode.h): no audio output, the
// players' workers never wake by themselves, and the target mixes the output and steps each
// player by hand. Started once per process.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/pull_mode.h"
#include "media/wave_sound.h"
#include "platform/event.h"

namespace fuzz {

inline void StartPullModeDevice() {
  static const bool started = [] {
    SetSoundDeviceOutput(false);
    SetSoundWorkerPeriods(CEvent::kInfinite, CEvent::kInfinite);
    InitDirectSound(0, pull_mode::kStereo16);
    return true;
  }();
  (void)started;
}

// A player made for the process and reopened for every input, as a channel's player is for every
// sound (making its buffer for each input would take most of the input's time). Every such player
// is closed at exit, before the events its worker waits on are destroyed.
template <typename Player>
Player& MakeProcessPlayer(const platform::WaveFormat& format, uint32_t workBytes) {
  static std::vector<CWaveSoundThread*>* const players = [] {
    // Exit handlers run in the reverse order of their registration, and the events' shared
    // condition registers its destructor when first used: use it first.
    CEvent(true).Set();
    auto* made = new std::vector<CWaveSoundThread*>;
    std::atexit([] {
      for (CWaveSoundThread* player : *players) player->Close();
    });
    return made;
  }();
  auto* player = new Player;
  if (player->Create(format, workBytes) != 1) {
    std::fprintf(stderr, "fuzz target: the player cannot be made (error %u)\n", player->GetErrorCode());
    std::abort();
  }
  players->push_back(player);
  return *player;
}

}  // namespace fuzz
