// Where the program and the player's files lie on the host, and how the engine's names become
// host paths. Host paths are UTF-8 with '/' separators; engine names are Shift-JIS byte strings
// whose separators may be '\' or '/'.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's application-data folder: $XDG_DATA_HOME when set to an absolute path, else
// ~/.local/share. Tests replace it; an empty optional restores the environment's answer.
std::string AppDataFolder();
void SetAppDataFolderOverride(std::optional<std::string> folder);

// The running program's file (its folder is the game folder, where the game data lies).
std::string ExecutablePath();
void SetExecutablePathOverride(std::optional<std::string> path);
std::string GameFolder();  // the executable's folder, without a trailing '/'

// An engine path as a host path: Shift-JIS to UTF-8, '\' to '/'. An absolute result is a path the
// engine built from the folders above and is used as it is; a relative one is a game-data name
// and is resolved by ResolveGameDataName. Empty optional when the name is refused.
std::optional<std::string> HostPath(const std::string& enginePath);

// An engine path (or game-data name) as the player reads it in a message: the host's separators,
// the text still in Shift-JIS like the rest of the message. What is stored stays as it is.
std::string DisplayPath(std::string_view enginePath);

// A game-data name (from archives, scripts, saves) as a host path inside the game folder,
// matched case-insensitively element by element. Refused (empty optional): absolute names,
// names with a ".." element, names that are not valid Shift-JIS, the empty name.
std::optional<std::string> ResolveGameDataName(const std::string& name);

}  // namespace platform
