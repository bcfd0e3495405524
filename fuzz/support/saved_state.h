// The targets of the files a game keeps in its save folder (flag files, save data, choice
// snapshots, the read-already record): the input is written under the file's name into the save
// folder of a new document, which then plays loader scripts that read the file through the script
// libraries, as a game's scripts and menus do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Each loader (mesasm source) is played in turn on the same document, so that one whose load
// replaces the running script does not keep the next from running.
void PlayWithSavedFile(const std::string& fileName, const uint8_t* data, size_t size,
                       const std::vector<std::string>& loaders);

// What a reader loaded must be written in a form that loads again to the same state, since the
// game writes back what it read: Serialize(Deserialize(Serialize(loaded))) == Serialize(loaded).
// Aborts (a finding) when not.
template <typename Store>
void CheckWrittenFormLoadsAgain(const Store& loaded, const char* what) {
  const std::vector<uint8_t> written = loaded.Serialize();
  Store again;
  if (!again.Deserialize(written)) {
    std::fprintf(stderr, "%s: the engine's own form of a loaded file does not load again\n", what);
    std::abort();
  }
  if (again.Serialize() != written) {
    std::fprintf(stderr, "%s: a file written from a loaded one loads to a different state\n", what);
    std::abort();
  }
}

}  // namespace fuzz
