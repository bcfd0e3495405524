// The dialog tests' fixture: the game's window on a real X server (each test under an X server of
// its own), for the dialog host to open its dialogs over.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/dialog_ui.h"
#include "platform/window_host.h"
#include "platform/window_host_state.h"
#include "video_on_x_server.h"

class DialogOverGameWindow : public VideoOnXServer {
 protected:
  void SetUp() override {
    VideoOnXServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    game_ = ShowGameWindow();
    ASSERT_NE(game_, 0u);
    gameId_ = SDL_GetWindowID(platform::host::Find(game_)->sdl);
  }
  void TearDown() override {
    platform::SetDialogFrameObserver(nullptr);
    if (game_) platform::DestroyHostWindow(game_);
  }

  platform::WindowHandle game_ = 0;
  uint32_t gameId_ = 0;
};
