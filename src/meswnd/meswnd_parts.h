// The parts of the message-window subsystem that the game parts hold and are not screens: the
// information pop-up, the message fade sprite and the expression sequence player. The program's
// entry registers their makers once, with the context each part is made with and the game's
// screen-layer state the expression sequences restore.
#pragma once

struct ScreenContext;
struct ScreenLayerState;

void RegisterMessageWindowParts(ScreenContext (*makeContext)(), ScreenLayerState& layerState);
