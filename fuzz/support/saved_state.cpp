/*
 * Plays loader scripts against one saved file, keeping each script's assembled bytes for later
 * inputs.
 */
#include "support/saved_state.h"

#include <map>

#include "support/fuzz_game.h"
#include "support/fuzz_host.h"

namespace fuzz {

void PlayWithSavedFile(const std::string& fileName, const uint8_t* data, size_t size,
                       const std::vector<std::string>& loaders) {
  static std::map<std::string, std::vector<uint8_t>> assembled;
  // Made before the file is written: its constructor empties the save folder, which would delete
  // the input.
  DocumentSession session;
  Host::WriteBytes(Host::Get().SaveFile(fileName), data, size);
  for (size_t i = 0; i < loaders.size(); ++i) {
    auto found = assembled.find(loaders[i]);
    if (found == assembled.end()) found = assembled.emplace(loaders[i], AssembleScript(loaders[i])).first;
    session.Play(found->second, "loader" + std::to_string(i) + ".mes");
  }
}

}  // namespace fuzz
