// The screens and parts whose subsystems are not built yet. Each says so through the script-error
// path when it is asked to do something the player would see, and a screen's result closes the
// system menu (-1); none of them pretends to have shown anything.
#pragma once
#include <memory>

#include "script/game_parts.h"

// Reports "<name>はまだ用意されていません" (name in UTF-8) as a script error.
void ReportUnbuiltScreen(const char* nameUtf8);

std::unique_ptr<IMesWnd> MakeUnbuiltMessageWindow();
std::unique_ptr<IBackLog> MakeUnbuiltBacklog();
std::unique_ptr<ISaveScreen> MakeUnbuiltSaveScreen();
std::unique_ptr<IScreen> MakeUnbuiltScreen(const char* nameUtf8);
