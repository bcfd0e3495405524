// SDL keeps some state per thread (the text of the last error, among others) and frees it by
// itself only on the threads it started. A thread of our own that may call into SDL (sound is
// opened by whichever thread plays first: a movie's, a fade's, the task thread) holds this guard
// for its whole body, and so gives that state back when it ends.
#pragma once

namespace platform {

class SdlThreadStorage {
 public:
  SdlThreadStorage() = default;
  ~SdlThreadStorage();
  SdlThreadStorage(const SdlThreadStorage&) = delete;
  SdlThreadStorage& operator=(const SdlThreadStorage&) = delete;
};

}  // namespace platform
