// What a crash leaves of the engine's writes, put right when the program starts (after it holds
// its single-instance lock, so that no other copy is writing): a save-slot commit that was cut
// off is completed, and the temporary files of durable writes are removed from the save folder
// (only once no commit is left under way, whose staged files they could be) and from the game
// folder, where scripts write screen pictures. A commit that cannot be completed is told to the
// player.
#pragma once
#include <string>

void RecoverInterruptedWrites();

// The same removal in another folder that screen pictures are written into (a folder of the game
// folder), before the first write there in this run.
void RemoveLeftoversBeforeWritingInto(const std::string& hostFolder);
