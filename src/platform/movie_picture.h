// A decoded movie picture converted to 32-bit BGRA at the size the sink asked for (scaled when
// that differs from the video's), kept until the graph shows it.
#pragma once
#include <cstdint>

#include "platform/movie_graph.h"

struct AVFrame;
struct SwsContext;

namespace platform {

class BgraPicture {
 public:
  BgraPicture() = default;
  ~BgraPicture();
  BgraPicture(const BgraPicture&) = delete;
  BgraPicture& operator=(const BgraPicture&) = delete;

  bool Allocate(uint32_t width, uint32_t height);
  bool Convert(const AVFrame* picture);
  MovieFrame Frame(int64_t number) const { return {pixels_, width_, height_, pitch_, number}; }

 private:
  SwsContext* scaler_ = nullptr;
  uint8_t* pixels_ = nullptr;
  uint32_t width_ = 0, height_ = 0, pitch_ = 0;
};

}  // namespace platform
