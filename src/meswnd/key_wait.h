// The key wait: text drawn on screen layer 2 is revealed inside a rectangle on layer 0 (see
// string_anime.h), and the screen then waits for the player: a decide input or the Ctrl key ends
// it at once (the reveal jumping to its end), and so does a time-out counted from the end of the
// reveal. The cancel keys only wait for their release. The game command library makes one on
// its stack for each wait.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/select.h"

class CSpriteAnime;
class CStringAnime;

class CKeyWait final : public ISelect {
 public:
  explicit CKeyWait(const ScreenContext& context);
  ~CKeyWait() override;

  // The reveal over {x, y, x + width, y + height} in the order of the pattern, lasting that many
  // animation ticks. 1.
  int Create(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pattern, int32_t ticks);
  // Runs the wait; the time-out in milliseconds counts from the reveal's end. A copy of the
  // result (integer 0 unless the caller set it).
  CScriptValue Wait(uint32_t timeout);

  void Begin() override;
  void Update() override;
  void End() override;
  std::optional<uint32_t> GetNextDeadline() override;
  // Holding Ctrl passes the wait at once.
  void OnCtrl() override { OnDecide(); }
  void OnDecide() override;

 private:
  bool IsRevealing();

  std::unique_ptr<CSpriteAnime> anime_;
  std::unique_ptr<CStringAnime> text_;
  int32_t ticks_ = 1;
  uint32_t timeout_ = 0;
  std::optional<uint32_t> deadline_;  // set when the reveal has ended
};
