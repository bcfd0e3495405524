// A thread the program starts itself gives back what SDL keeps for it once it is done.
#include "platform/sdl_thread_storage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(SdlThreadStorage, TheThreadsErrorTextIsGoneOnceTheGuardEnds) {
  std::string during;
  std::string afterwards;
  std::thread([&] {
    {
      platform::SdlThreadStorage storage;
      SDL_SetError("%s", "set on the thread");
      during = SDL_GetError();
    }
    // Reading the error again makes new storage, which this guard gives back in turn.
    platform::SdlThreadStorage storage;
    afterwards = SDL_GetError();
  }).join();
  EXPECT_EQ(during, "set on the thread");
  EXPECT_EQ(afterwards, "");
}

}  // namespace
