// A movie player that records the volumes it is given and says whether a movie plays: what the
// movie volume record and the sound page ask of the document's player, without graphs or streams.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/movie_control.h"

class RecordingMovieControl final : public IMovieControl {
 public:
  void SetVolume(int32_t volume) override { volumes.push_back(volume); }
  void PlayWhole(const std::string&) override {}
  void Start(const std::string&, int32_t) override {}
  void Open(const std::string&, int32_t) override {}
  void StopStreams() override {}
  bool HasCurrent() override { return playing; }
  bool IsCurrentPlaying() override { return playing; }
  void PauseCurrent() override {}
  void RunCurrent() override {}

  std::vector<int32_t> volumes;
  bool playing = false;
};
