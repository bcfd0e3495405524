// The shared byte flags (index 1000 and up) are the player's progress over every game: the extras
// opened, the CGs and scenes seen, the notebook read. Nothing a player unlocked, saw or read may be
// lost when an older state replaces the running one (a load, a jump back in the backlog, a choice
// taken again), nor when flag file 0, which keeps them between runs, is written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace shared_flags {

// Two copies of shared flag `index` joined: the larger value, except in the CG seen-bit bytes,
// each of which holds eight CGs and joins bit by bit.
uint8_t Join(size_t index, uint8_t a, uint8_t b);

// An older state's byte flags taking the running game's place: each shared flag of `running` is
// joined into `incoming`, which grows to hold them all.
void KeepRunning(std::vector<uint8_t>& incoming, const std::vector<uint8_t>& running);

// Flag file 0's shared flags from the running store. Below `readEnd` the store read them from the
// file this run, so it is the progress itself and the file takes it as it stands (a notebook
// entry goes from unread back to read); above, the two are joined. The file's byte flags must hold
// the store's. True when the file changed.
bool MergeIntoSystemFile(std::vector<uint8_t>& file, const std::vector<uint8_t>& running, size_t readEnd);

}  // namespace shared_flags
