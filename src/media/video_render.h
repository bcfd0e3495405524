// The movie graph's picture sink: each decoded picture is copied into a sprite layer that the
// sprite system draws, with a fade of that layer's alpha while one stream hands over to another.
//
// The graph calls SetMediaType and RenderFrame on its own thread; the main thread sets the flags,
// the copy mode and the targets. Every step runs under the render lock, which also guards the
// sprites' alpha and pixels that the main thread draws from.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/movie_graph.h"

class CSpriteLayer;

class CVideoRender final : public platform::IMovieFrameSink {
 public:
  enum : uint32_t {
    kShown = 1u << 0,        // "/Config/Movie/Play" is 1
    kHidden = 1u << 1,       // "/Config/Movie/Play" is 0
    kDrawing = 1u << 2,      // drawing enabled
    kSwapPending = 1u << 3,  // the next target takes over at the next picture
  };
  enum class CopyMode : int32_t { kOpaque = 0, kGreenMask = 1, kLumaKey = 2 };

  // Pictures go to target (the document's sprite layer 0 when null).
  explicit CVideoRender(CSpriteLayer* target);

  void SetMediaType(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight) override;
  void RenderFrame(const platform::MovieFrame& frame) override;

  void SetFlags(uint32_t flags);
  void AddFlags(uint32_t flags);
  uint32_t GetFlags();
  // key: blue, green, red of the key colour in its low three bytes, the threshold in its high byte.
  void SetCopyMode(CopyMode mode, uint32_t key);
  // Alpha change per picture (negative fades out); 0 stops the fade.
  void SetFadeStep(int32_t step);
  int32_t GetFadeStep();
  // The layer (and fade step) that becomes the target at the next picture.
  void SetNextTarget(CSpriteLayer* layer, int32_t fadeStep);
  CSpriteLayer* GetTarget();
  // Test seam: whether the main window is minimised (the view's state by default).
  void SetMinimisedQuery(std::function<bool()> query);

  // The copy of one picture into the layer's pixels, by mode.
  static void CopyFrame(const platform::MovieFrame& frame, CSpriteLayer& layer, CopyMode mode, uint32_t key);

 private:
  bool IsMinimised();

  CSpriteLayer* target_;
  CSpriteLayer* nextTarget_ = nullptr;
  int32_t nextFadeStep_ = 0;
  int32_t fadeStep_ = 0;
  uint32_t flags_ = 0;
  CopyMode mode_ = CopyMode::kOpaque;
  uint32_t key_ = 0;
  std::function<bool()> minimised_;
};
