// A damaged file is kept for the player (or whoever looks into it later) under a free name beside
// it, so that a fresh one can take its place: "<name>.damaged", then ".damaged-2", and so on.
#pragma once
#include <optional>
#include <string>

// The kept name as a host path; none when the file could not be moved (LastFileError says why).
// Folders are moved the same way.
std::optional<std::string> SetAsideDamagedFile(const std::string& hostPath);
