// The save and load screens' slot operations on the running document's save slots.
#pragma once
#include <memory>

#include "screens/save_load_screen.h"

std::unique_ptr<ISaveLoadSlots> MakeDocumentSaveLoadSlots();
