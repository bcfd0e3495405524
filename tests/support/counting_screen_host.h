// The program's host as a screen under test sees it: every service forwards to the running
// program's, except that the frames asked for are counted, animations may run on the test's task
// list, and fonts may be refused (null) or fail (CExecException) as a font that cannot be made does.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "frame/exceptions.h"
#include "support/forwarding_screen_host.h"

class CountingScreenHost final : public ForwardingScreenHost {
 public:
  void Redraw() override {
    ++redraws;
    engine_.Redraw();
  }
  CAppTask* GetTaskList() override { return tasks ? tasks : engine_.GetTaskList(); }
  std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) override {
    ++fontsAsked;
    if (fonts == Fonts::kRefused) return nullptr;
    if (fonts == Fonts::kFailing) throw CExecException("no font");
    return engine_.MakeFont(cell);
  }

  uint32_t redraws = 0;
  uint32_t fontsAsked = 0;
  enum class Fonts { kMade, kRefused, kFailing };
  Fonts fonts = Fonts::kMade;
  CAppTask* tasks = nullptr;  // null: the program's
};
