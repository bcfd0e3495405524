// Flag file 0 keeps the save directory, the save-state values and the shared flags of every
// save. When it is damaged (its bytes unlike the ledger's, unreadable, not a flag file, or gone
// while the ledger lists it), every save would drop out of the player's view and every later
// save be refused; instead it is set aside and made again from the slots' own flag files. Each
// whole one carries its own directory entry, as the store held it when the save was made (a
// rotated save's at the first slot of its rotation, where it was made), and the shared flags of
// that moment. The rest of the store is made empty, as a fresh game's.
#pragma once

// Checks flag file 0 and makes it again when it is damaged; run at the start, once the commits
// of the save folder are settled. What was set aside is noted for the player (slot_commit.h).
bool RepairSystemFile();
