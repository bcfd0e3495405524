// What the movie script library asks of the document's movie player, which the movie subsystem
// (above the script engine) provides and registers when the document makes it.
#pragma once
#include <cstdint>
#include <string>

class IMovieControl {
 public:
  virtual ~IMovieControl() = default;
  // Both streams take the volume (applied to a graph that exists).
  virtual void SetVolume(int32_t volume) = 0;
  // The whole movie on the first stream, which becomes the current one.
  virtual void PlayWhole(const std::string& name) = 0;
  virtual void Start(const std::string& name, int32_t segment) = 0;
  virtual void Open(const std::string& name, int32_t segment) = 0;
  // Stops every stream; none is current.
  virtual void StopStreams() = 0;
  // Whether a stream is current and still holds a prepared or playing movie.
  virtual bool HasCurrent() = 0;
  virtual bool IsCurrentPlaying() = 0;
  virtual void PauseCurrent() = 0;
  virtual void RunCurrent() = 0;
};

// The document's player (null while there is none).
IMovieControl* GetMovieControl();
void SetMovieControl(IMovieControl* control);
