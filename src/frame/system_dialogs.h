// The shell's dialogs as the game runs them over its main window: the window settings with the
// full-screen test's countdown, and the version dialog.
#pragma once

// Both return once the dialog has closed; nothing happens without a shown main window.
void RunWindowSettings();
void RunVersionDialog();
