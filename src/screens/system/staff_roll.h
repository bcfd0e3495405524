// The staff roll that ends the game: a backdrop fades in from a full-screen cover, then a tall
// picture of credits scrolls up the screen while music plays. A drawing thread of the roll's own
// advances it on the clock, so that its speed does not depend on the main loop; the main thread
// runs the modal loop, draws the frames the thread asks for and serves the player's cancel.
//
// What the two threads share is the render lock's or atomic: the thread ticks with the render
// lock held, so every sprite and layer it changes (cover alpha and visibility, the roll's place,
// screen layer 0) changes between two frames, and the timeline's counters are only touched by
// the tick; the finished flag and the thread's end are atomic, and the main thread alone clears
// the screen's running flag when it sees that the thread has ended. The thread never waits for
// the main thread: it asks for a frame (which wakes the main thread's pump) and sleeps until its
// picture next changes.
//
// The cover and the roll are sprites of screen layer 0's kind (the plain kind when the document
// has none), so that they are drawn in the same pass as that layer and above it by priority.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/event.h"
#include "script/called_screens.h"
#include "ui/select.h"

class CSpriteLayer;

class CStaff : public ISelect, public IStaffRoll {
 public:
  // The script lets the player cancel the roll while this bit of the status word is set.
  static constexpr uint32_t kCancelStatusBit = 0x800;

  explicit CStaff(const ScreenContext& context);
  ~CStaff() override;

  // Kind 1 is the white roll; any other kind the black one. Loads the backdrop into screen layer 2
  // (or a sprite of the roll's own when there is none) and shows it on screen layer 0 under the
  // opaque cover. 1; a picture that cannot be loaded is told to the player and the roll goes on
  // without it.
  int32_t CreateParts(int32_t kind) override;
  virtual void ReleaseParts();
  // One step of the timeline at the clock's time: the cover's fade, then the roll's place; from
  // kFinished on only the finished flag is set.
  virtual void Tick();
  // The timeline starts now (Begin does this before the thread's first turn).
  void StartTimeline();

  void Begin() override;
  void End() override;
  void OnCancel() override;
  int PumpFrame() override;

  bool IsFinished() const { return finished_.load(); }
  // True once the drawing thread has left its loop.
  bool HasThreadEnded() const { return threadEnded_.load(); }
  CSpriteLayer* GetCover() const { return cover_.get(); }
  CSpriteLayer* GetRoll() const { return roll_.get(); }

 private:
  void ThreadProc();
  void FadeStep(uint32_t t);
  void ScrollStep(uint32_t t);
  void StopThread();
  // What the screen shows when the roll ends is left on screen layer 0.
  void LeaveLastPicture();
  // The picture into the sprite (a new sprite when it is null); what cannot be loaded is told.
  CSpriteLayer* LoadPicture(const std::string& name, CSpriteLayer* sprite, int type);

  int32_t kind_ = 0;
  // The timeline's counters: only the tick changes them once the thread runs.
  int32_t segmentsDone_ = 0;
  int32_t currentSegment_ = -1;
  bool backdropCleared_ = false;
  uint32_t lastTick_ = 0;  // the elapsed time of the last tick
  std::atomic<uint32_t> startTime_{0};

  CEvent stop_{true};
  CEvent turn_{false};
  std::thread thread_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> threadEnded_{false};

  CSpriteLayer* screen_ = nullptr;  // screen layer 0, the document's
  std::unique_ptr<CSpriteLayer> cover_;
  std::unique_ptr<CSpriteLayer> roll_;
  // The backdrop when the document has no screen layer 2.
  std::unique_ptr<CSpriteLayer> ownBackdrop_;
};
