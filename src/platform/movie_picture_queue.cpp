/*
 * Keeps its own reference to each frame: Push clones it, Pop passes it to the caller, Clear frees
 * those left and accepts end marks, whose picture is null.
 */
#include "platform/movie_picture_queue.h"

#include "platform/ffmpeg_library.h"

namespace platform {

bool MoviePictureQueue::Push(const AVFrame* picture, int64_t number) {
  AVFrame* reference = Ffmpeg().av_frame_clone(picture);
  if (!reference) return false;
  entries_.push_back({reference, number});
  return true;
}

MoviePictureQueue::Entry MoviePictureQueue::Pop() {
  // The queue must not be empty here.
  const Entry entry = entries_.front();
  entries_.pop_front();
  return entry;
}

void MoviePictureQueue::Clear() {
  for (Entry& entry : entries_) Ffmpeg().av_frame_free(&entry.picture);
  entries_.clear();
}

}  // namespace platform
