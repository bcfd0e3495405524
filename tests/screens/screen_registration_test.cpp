// The program's registration leaves no screen id without its maker: the program does not
// start while one lacks it, so a screen id added to the registry needs its maker registered.
#include <gtest/gtest.h>

#include <vector>

#include "app/register_engine.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"

namespace {

std::vector<int> Numbers(const std::vector<ScreenId>& ids) {
  std::vector<int> numbers;
  for (ScreenId id : ids) numbers.push_back(static_cast<int>(id));
  return numbers;
}

TEST(ScreenRegistration, EveryScreenIdHasAMakerOnceTheEngineIsRegistered) {
  ClearScreenRegistry();
  EXPECT_EQ(ScreensWithoutMaker().size(), static_cast<size_t>(ScreenId::kLastScreen) + 1);
  RegisterEngine();
  EXPECT_EQ(Numbers(ScreensWithoutMaker()), std::vector<int>{});
  ClearScreenRegistry();
  SetGamePartMakers({});
}

}  // namespace
