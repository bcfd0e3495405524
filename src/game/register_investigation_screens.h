// The investigation screens by their ids, for the commands that run them.
#pragma once
#include "ui/screen_context.h"

void RegisterInvestigationScreens(const ScreenContextMaker& makeContext);
