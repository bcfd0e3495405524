// Short notices for the player: a script adds lines and shows them, one notice per line. Each
// notice is a box that slides in from the right edge of the screen near its top, stays four
// seconds from the moment it started and slides out again. Notices shown together are as wide as
// their longest line; each waits until the one before it has arrived, and when it starts the
// ones already there move down one place to make room.
//
// The manager is a periodic task: the task thread steps the notices every 15 ms, the script
// commands change the list on the main thread. Both work on the list under the render lock (while
// drawing exists) and then the manager's own lock, in that order, so a tick never sees a
// half-changed list and a notice is never deleted while the screen is drawn. The manager is on
// the task list only while notices exist: a game that shows none is never woken by it.
//
// A box is built from the frame art in the page layer (the sprite layer named by text register
// 53): a left end, middle pieces repeated for each character cell and a right end, cut from the
// band of rows kArtTop .. kArtTop + kBoxHeight. The text is drawn white in the notice's own font
// from kTextOrigin on, one line per line feed; what falls outside the box is not drawn.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "platform/critical_section.h"
#include "script/game_parts.h"
#include "ui/screen_context.h"

class CAppTask;
class CGlyphFont;
class CSpriteLayer;

class CInfoManager final : public IInfoManager, public IAppTask {
 public:
  // Geometry on the logical screen.
  static constexpr int32_t kScreenRight = 1280;
  static constexpr int32_t kTop = 32;
  static constexpr int32_t kBoxHeight = 48;
  static constexpr uint32_t kPriority = 40;
  static constexpr int32_t kPushDistance = 50;  // how far a shown notice moves down for a new one
  static constexpr int32_t kPushStep = 6;       // pixels per tick while it moves
  static constexpr uint32_t kHoldMs = 4000;     // from the start of its slide to the slide out
  // Text: a two-byte character takes one cell, a one-byte character half of one.
  static constexpr int32_t kCell = 20;
  // The frame art in the page layer: ends kEndWidth wide on either side of a kCell-wide middle
  // piece, all in one band of kBoxHeight rows.
  static constexpr int32_t kArtTop = 680;
  static constexpr int32_t kEndWidth = 34;
  // Where the first line starts in the box: after the left end, eight rows down (the art's text
  // row lies at 688).
  static constexpr int32_t kTextLeft = kEndWidth;
  static constexpr int32_t kTextTop = 688 - kArtTop;

  // Notice states.
  enum State : int32_t { kWaiting = -1, kSlidingIn = 0, kShown = 1, kSlidingOut = 2, kMovingDown = 3, kFinished = 4 };
  // How far a notice has come, as the next one watches it.
  enum Progress : int32_t { kNew = 0, kArrived = 1, kPushed = 2, kDone = 3 };

  // The notices are drawn for the context's document, with its host's clock, fonts and drawing.
  explicit CInfoManager(const ScreenContext& context);
  ~CInfoManager() override;

  // The task list the manager joins while notices exist (null: the host's). 1.
  int Init(CAppTask* tasks = nullptr);

  void AddLine(const std::string& text) override;
  // One notice per pending line; the pending lines stay until ClearPending.
  void Show() override;
  // Every notice goes at once, and the pending lines with them.
  void Clear() override;
  void ClearPending() override;
  // 1 while notices exist.
  int32_t GetState() override;

  // One tick on the task thread.
  void Execute() override;

  // The box width for lines whose longest has that many bytes.
  static int32_t BoxWidth(size_t longestBytes);

  // What a notice is doing, for those who watch the manager (tests).
  struct NoticeState {
    int32_t x, y, width, state, progress;
    CSpriteLayer* sprite;
  };
  std::vector<NoticeState> GetNotices();

 private:
  struct Notice;
  // The page layer the frames are cut from; null after the script error that names it.
  CSpriteLayer* FindFrameArt();
  // A notice of the width for the line, drawn (framed when there is art) and placed off the
  // right edge; null when its box cannot be made (the player is told why).
  std::unique_ptr<Notice> MakeNotice(const std::string& line, int32_t width, CSpriteLayer* art);
  void DrawFrame(CSpriteLayer& box, int32_t width, CSpriteLayer& art);
  void DrawLine(Notice& notice, const std::string& line);
  // Takes one step of the notice's state at the time.
  void StepNotice(Notice& notice, uint32_t now);

  CAppTask* TaskList() const;
  IScreenHost& Host() const { return *context_.host; }

  ScreenContext context_;
  CAppTask* tasks_ = nullptr;
  CCriticalSection lock_;  // the pending lines, the notices and the active flag
  std::vector<std::string> pending_;
  std::vector<std::unique_ptr<Notice>> notices_;
  uint32_t active_ = 0;
};
