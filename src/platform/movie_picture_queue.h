// Decoded pictures between the graph's decoding thread and the thread that converts and shows
// them: a few frames (references to the decoder's buffers, not copies) in stream order, and a
// mark where the pictures for the current positions end. The graph's lock guards it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

struct AVFrame;

namespace platform {

class MoviePictureQueue {
 public:
  // Two or three pictures keep both threads busy; more would only hold more of the decoder's
  // buffers and make seeks drop more work.
  static constexpr size_t kDepth = 3;

  struct Entry {
    AVFrame* picture = nullptr;  // null: the end mark
    int64_t number = -1;
  };

  MoviePictureQueue() = default;
  ~MoviePictureQueue() { Clear(); }
  MoviePictureQueue(const MoviePictureQueue&) = delete;
  MoviePictureQueue& operator=(const MoviePictureQueue&) = delete;

  bool Full() const { return entries_.size() >= kDepth; }
  bool Empty() const { return entries_.empty(); }
  // Takes a new reference to the picture's buffers; false when there is no memory for it.
  bool Push(const AVFrame* picture, int64_t number);
  void PushEnd() { entries_.push_back({}); }
  // The oldest entry; the caller owns its picture (av_frame_free).
  Entry Pop();
  void Clear();

 private:
  std::deque<Entry> entries_;
};

}  // namespace platform
