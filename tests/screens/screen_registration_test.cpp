// The program's screen registration leaves no screen id without its maker: the program does not
// start while one lacks it, so a screen id added to the registry needs its maker registered.
#include <gtest/gtest.h>

#include <vector>

#include "screens/register_screens.h"
#include "script/screen_registry.h"
#include "ui/screen_context.h"

namespace {

std::vector<int> Numbers(const std::vector<ScreenId>& ids) {
  std::vector<int> numbers;
  for (ScreenId id : ids) numbers.push_back(static_cast<int>(id));
  return numbers;
}

TEST(ScreenRegistration, EveryScreenIdHasAMakerOnceTheGameScreensAreRegistered) {
  ClearScreenRegistry();
  EXPECT_EQ(ScreensWithoutMaker().size(), static_cast<size_t>(ScreenId::kLastScreen) + 1);
  RegisterGameScreens(MakeScreenContext);
  EXPECT_EQ(Numbers(ScreensWithoutMaker()), std::vector<int>{});
  ClearScreenRegistry();
}

}  // namespace
