// The auto save a screen makes as it opens where the player chooses something (the choice menu,
// the evidence and the rooms of an investigation): the game as it stands before the choice, so
// that a wrong choice can be taken back by loading it.
//
// It runs only in a passage the player may save from (values 68, 69, 54 and 51 of the script's
// value store all 0), with the auto save switched on and the story under way (status bit 4); a
// save that does not run notes why for the tests. Value 54 guards the save while it runs and is
// 0 again afterwards, whether the save ran or not.
#pragma once

class ISelect;

void AutoSaveAsScreenOpens(ISelect& screen);
