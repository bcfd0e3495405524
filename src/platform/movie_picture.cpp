/*
 * Turns a decoded frame into BGRA pixels in one buffer, which Allocate must have made first. Each
 * Convert overwrites that buffer, so a picture must be shown before the next is converted.
 */
#include "platform/movie_picture.h"

#include "platform/ffmpeg_library.h"

namespace platform {

BgraPicture::~BgraPicture() {
  Ffmpeg().sws_freeContext(scaler_);
  Ffmpeg().av_free(pixels_);
}

bool BgraPicture::Allocate(uint32_t width, uint32_t height) {
  width_ = width;
  height_ = height;
  // Rounds up to 64 bytes: a width of 100 needs 400 bytes and gets a pitch of 448.
  pitch_ = (width * 4 + 63) / 64 * 64;  // rows aligned for the converter's vector loops
  pixels_ = static_cast<uint8_t*>(Ffmpeg().av_malloc(static_cast<size_t>(pitch_) * height));
  return pixels_ != nullptr;
}

bool BgraPicture::Convert(const AVFrame* picture) {
  // Reuses the scaler while the frame's size and format stay the same, else replaces it.
  scaler_ = Ffmpeg().sws_getCachedContext(
      scaler_, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), static_cast<int>(width_),
      static_cast<int>(height_), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  uint8_t* planes[4] = {pixels_, nullptr, nullptr, nullptr};
  const int pitches[4] = {static_cast<int>(pitch_), 0, 0, 0};
  return Ffmpeg().sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, planes, pitches) > 0;
}

}  // namespace platform
