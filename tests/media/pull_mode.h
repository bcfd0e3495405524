// Players on the pull-mode device: the test mixes the output itself, and after each piece lets
// the player's worker catch up (the polling step by hand, the notification workers' own threads
// until they have handled every notification), so every cursor move is exact.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "media/direct_sound.h"
#include "media/ogg_sound.h"
#include "media/wave_sound.h"
#include "support/app_fixture.h"

namespace pull_mode {

constexpr uint32_t kChunk = 4410;  // frames mixed between two worker steps
const platform::WaveFormat kStereo16{1, 2, 44100, 176400, 4, 16, 0};

// The device in pull mode with the workers' periods switched off, over the app fixture.
class PullModeTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    SetSoundDeviceOutput(false);
    SetSoundWorkerPeriods(CEvent::kInfinite, CEvent::kInfinite);
    InitDirectSound(0, kStereo16);
  }
  void TearDown() override {
    ReleaseDirectSound();
    SetSoundWorkerPeriods(50, 15);
    SetSoundDeviceOutput(true);
    AppFixture::TearDown();
  }
};

// Lets the worker do what the last piece of mixing asked of it.
inline void CatchUp(CWaveSoundThread& player) {
  auto* wave = dynamic_cast<CWaveSoundNotify*>(&player);
  auto* ogg = dynamic_cast<COggSoundNotify*>(&player);
  if (!wave && !ogg) {
    player.Update();
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (wave ? wave->NotificationsPending() : ogg->NotificationsPending()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the notification worker never caught up";
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

// Mixes frames of output (interleaved stereo) in pieces, letting the worker step after each.
inline std::vector<int16_t> Pull(CWaveSoundThread& player, uint32_t frames) {
  std::vector<int16_t> out(2 * size_t{frames});
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(kChunk, frames - done);
    GetSoundDevice()->Mix(out.data() + 2 * size_t{done}, n);
    done += n;
    CatchUp(player);
  }
  return out;
}

}  // namespace pull_mode
