// The document's movie player: two streams used in turn, so that the next movie or segment can be
// prepared while one plays and take over with a cross-fade of the player's own layer.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "media/media_stream.h"
#include "script/movie_control.h"

class CSpriteLayer;

class CMoviePlayer final : public IMovieControl {
 public:
  CMoviePlayer();
  ~CMoviePlayer() override;

  // Both streams and the texture layer of the original screen size; throws CExecException.
  void Create();
  void Destroy();

  void Start(const std::string& name, int32_t segment) override;
  void Open(const std::string& name, int32_t segment) override;
  void StopAll();
  void SetVolume(int32_t volume) override;

  void PlayWhole(const std::string& name) override;
  void StopStreams() override;
  bool HasCurrent() override;
  bool IsCurrentPlaying() override;
  void PauseCurrent() override;
  void RunCurrent() override;

  // The alpha change per frame of the cross-fade ("/Config/DisplayEffect/Speed" not 0 doubles it).
  static int32_t CrossFadeStep();

  CMediaStream* GetStream(int index) { return streams_[index & 1].get(); }
  CSpriteLayer* GetLayer() { return layer_.get(); }
  int GetCurrent() const { return current_; }

 private:
  void Switch(int outgoing, int incoming, const std::string& name, int32_t segment);
  // Lists the layer just over the screen's layer 0 at the given alpha for a cross-fade.
  void ShowFadingLayer(int32_t alpha);

  std::array<std::unique_ptr<CMediaStream>, 2> streams_;
  std::unique_ptr<CSpriteLayer> layer_;
  int current_ = -1;
  int next_ = -1;
};

// The document's start-up hook: makes the player and registers it for the script library;
// throws CExecException with the player's failure message.
void CreateDocumentMoviePlayer();
void DestroyDocumentMoviePlayer();
