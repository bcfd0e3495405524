// The arrow keys of the sound page: from the focused item (or none) each key sends the pointer
// onto another item, onto the centre of a volume knob where the record's volume puts it, or
// nowhere. A speaker knob below or beside is chosen only while that speaker is on.
#pragma once
#include <cstdint>

#include "frame/settings.h"
#include "screens/system/settings_page.h"

namespace sound_config {

settings_page::ArrowTarget ArrowTargetFrom(int32_t focus, Arrow arrow, const ConfigFields& config);

}  // namespace sound_config
