// A voice channel that records what the background-voice players ask of it; the member
// "rv_missing.ogg" is one the archive does not hold.
#pragma once
#include <string>
#include <vector>

#include "frame/exceptions.h"
#include "media/wave_manager.h"

class RecordingVoiceChannel : public IWaveManager {
 public:
  int PlayEntry(const std::string& name) override {
    if (name == "rv_missing.ogg") throw CString("ファイルオープンエラー\nrv_missing.ogg");
    calls.push_back("play " + name);
    playing = true;
    return 1;
  }
  int SetVolume(int32_t volume) override {
    calls.push_back("volume " + std::to_string(volume));
    return 1;
  }
  int Fade(uint32_t steps, int32_t target, bool stopAtEnd) override {
    calls.push_back("fade " + std::to_string(steps) + " " + std::to_string(target) + (stopAtEnd ? " stop" : ""));
    return 1;
  }
  int Stop(bool clearName) override {
    calls.push_back(clearName ? "stop clear" : "stop");
    playing = false;
    return 1;
  }
  int IsPlaying() override { return playing ? 1 : 0; }

  bool playing = false;
  std::vector<std::string> calls;
};
