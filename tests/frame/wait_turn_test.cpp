// The waiting loops' common turn and clean-up.
#include "frame/wait_turn.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frame/scope_exit.h"
#include "frame/win_app.h"

namespace {

// An application whose pump answers as told and counts its calls.
class CountingApp : public CWinApp {
 public:
  int PumpMessage() override {
    ++pumps;
    return quit ? 0 : 1;
  }
  int pumps = 0;
  bool quit = false;
};

TEST(WaitTurn, PumpsAndReportsTheEndOfTheProgram) {
  EXPECT_TRUE(PumpWaitTurn()) << "without an application there is nothing to pump";
  CountingApp app;
  EXPECT_TRUE(PumpWaitTurn(AppRequests::kLeave));
  app.quit = true;
  EXPECT_FALSE(PumpWaitTurn());
  EXPECT_EQ(app.pumps, 2);
}

TEST(ScopeExit, RunsOnEveryWayOutUnlessReleased) {
  std::vector<std::string> log;
  {
    ScopeExit cleanup([&] { log.push_back("normal"); });
  }
  try {
    ScopeExit cleanup([&] { log.push_back("unwound"); });
    throw std::runtime_error("first");
  } catch (const std::runtime_error&) {
  }
  {
    ScopeExit cleanup([&] { log.push_back("released"); });
    cleanup.Release();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"normal", "unwound"}));
}

TEST(ScopeExit, AThrowingCleanUpPassesOnUnlessAnotherExceptionIsLeaving) {
  EXPECT_THROW({ ScopeExit cleanup([] { throw std::logic_error("cleanup"); }); }, std::logic_error);
  try {
    ScopeExit cleanup([] { throw std::logic_error("cleanup"); });
    throw std::runtime_error("first");
  } catch (const std::runtime_error& first) {
    EXPECT_STREQ(first.what(), "first");
  }
}

}  // namespace
