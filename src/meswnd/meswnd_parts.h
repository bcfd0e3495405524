// The parts of the message-window subsystem that the game parts hold and are not screens: the
// information pop-up, the message fade sprite and the expression sequence player. The program's
// entry registers their makers once.
#pragma once

void RegisterMessageWindowParts();
