// The parts of the message-window subsystem that the game parts hold and are not screens: the
// information pop-up, the message fade sprite and the expression sequence player. Their makers go
// to the game parts once, with the context each part is made with and the game's screen-layer
// state the expression sequences restore.
#pragma once

struct GamePartMakers;
struct ScreenContext;
struct ScreenLayerState;

void AddMessageWindowParts(GamePartMakers& makers, ScreenContext (*makeContext)(), ScreenLayerState& layerState);
