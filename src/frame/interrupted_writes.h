// What a crash leaves of the engine's writes, put right when the program starts (after it holds
// its single-instance lock, so that no other copy is writing): a save-slot commit that was cut
// off is completed, and the temporary files of durable writes are removed from the save folder
// (only once no commit is left under way, whose staged files they could be) and from the game
// folder, where scripts write screen pictures. A commit that cannot be completed is told to the
// player.
//
// Once the commits are settled, the parts above the frame check what they keep in the folder
// (flag file 0 with the save directory) through the repair set here (true when nothing is left to
// repair); whatever was set aside as damaged is told to the player once, in one line. What the
// start could not finish (a file it could not set aside or make again) is tried again before the
// next save or load, by RepairSaveFolderIfPending.
#pragma once
#include <functional>
#include <string>

void RecoverInterruptedWrites();
void SetSaveFolderRepair(std::function<bool()> repair);
// The start's repair once more, when it did not finish; nothing otherwise.
void RepairSaveFolderIfPending();

// The same removal in another folder that screen pictures are written into (a folder of the game
// folder), before the first write there in this run.
void RemoveLeftoversBeforeWritingInto(const std::string& hostFolder);
