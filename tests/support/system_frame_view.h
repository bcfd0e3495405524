// The system screens' one frame as a test looks at it: the screens reach it through their base
// (ISystemParts::Frame); a test that checks what they drew reads it here, holding nothing.
#pragma once
#include "screens/system/system_frame.h"
#include "ui/shared_parts.h"

inline system_frame::Parts& SharedSystemFrame() { return system_frame::MakeFrameHold()->Get(); }
