// An application whose message pump moves the injected clock one animation tick on and runs the
// due tasks of its own list, so that a blocking play advances one tick per pump and a test never
// sleeps. A play that never ends fails after kPumpLimit pumps instead of hanging.
#pragma once
#include <cstdint>
#include <functional>

#include "frame/app_task.h"
#include "frame/win_app.h"
#include "support/test_screen_host.h"

class TickingApp : public CWinApp {
 public:
  static constexpr uint32_t kTick = 16;
  static constexpr int kPumpLimit = 2000;

  int PumpMessage() override {
    Tick();
    return ++pumps < kPumpLimit ? 1 : 0;
  }
  // One tick without a pump: for an animation that plays without waiting.
  void Tick() {
    now += kTick;
    tasks.RunDue();
    if (onTick) onTick();
  }

  uint32_t now = 5000;
  int pumps = 0;
  CAppTask tasks;
  TestScreenHost host{&tasks};  // the screens' animations run on the ticking list
  std::function<void()> onTick;
};
