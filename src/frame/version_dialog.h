// The version dialog: the game's title, the version of its data (the one the update check
// compares, so it names what the player has installed) and a link to the maker's page, which
// opens in the desktop's browser.
#pragma once
#include <optional>
#include <string>

#include "platform/dialog_ui.h"

class CVersion {
 public:
  CVersion(std::string titleUtf8, std::string addressUtf8);

  void Draw(platform::DialogUi& ui);
  std::optional<int> Act();  // 1 OK, 0 cancel or the close box
  // 1 or 0; -1 when the dialog cannot be shown over the window.
  int Run(platform::WindowHandle owner);

 private:
  enum class Pending { kNone, kLink, kOk, kCancel };
  std::string title_;
  std::string version_;
  std::string address_;
  Pending pending_ = Pending::kNone;
};
