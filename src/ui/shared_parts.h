// Parts that several screens share (a frame, a sheet, a font): the first screen to take them
// builds them, each screen that holds them counts once however often it asks, and the last one
// to let go frees them. A build that fails (false, or a throw) leaves nothing behind and nothing
// held, so the next screen tries again.
//
// Parts is a plain record of the parts with Free(), which frees every part it holds.
#pragma once
#include <cstdint>

#include "ui/select.h"

template <class Parts>
class SharedParts {
 public:
  Parts& Get() { return parts_; }
  uint32_t CountHolders() const { return holders_; }

 private:
  template <class>
  friend class PartsHold;
  Parts parts_;
  uint32_t holders_ = 0;
};

// One screen's hold on shared parts.
template <class Parts>
class PartsHold {
 public:
  explicit PartsHold(SharedParts<Parts>& shared) : shared_(shared) {}
  // A screen lets go explicitly (Release, under its render lock); one destroyed while holding
  // still counts off.
  ~PartsHold() {
    if (held_ && --shared_.holders_ == 0) shared_.parts_.Free();
  }
  PartsHold(const PartsHold&) = delete;
  PartsHold& operator=(const PartsHold&) = delete;

  bool IsHeld() const { return held_; }
  Parts& Get() { return shared_.parts_; }

  // Holds the parts, built first by build(parts) when nobody holds them. False when the build
  // failed: every part made is freed again. A throw from the build is passed on the same way.
  template <class Build>
  bool Take(Build&& build) {
    if (held_) return true;
    if (shared_.holders_ == 0) {
      bool built = false;
      try {
        built = build(shared_.parts_);
      } catch (...) {
        shared_.parts_.Free();
        throw;
      }
      if (!built) {
        shared_.parts_.Free();
        return false;
      }
    }
    ++shared_.holders_;
    held_ = true;
    return true;
  }

  // Lets go; the last holder frees the parts under the screen's render lock.
  void Release(ISelect& screen) {
    if (!held_) return;
    held_ = false;
    if (--shared_.holders_ != 0) return;
    ScreenRenderLock lock(screen);
    shared_.parts_.Free();
  }

 private:
  SharedParts<Parts>& shared_;
  bool held_ = false;
};
