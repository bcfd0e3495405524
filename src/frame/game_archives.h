// The game's archives and its first script, by the names its configuration gives them.
#pragma once
#include <string>

std::string GetStartUpScriptName();
std::string GetScriptArchiveName();
std::string GetLayerArchiveName();
std::string GetDataArchiveName();
std::string GetMovieArchiveName();
// Whether the movie archive's members are compressed ("/GameFile/MovieArchive/Encode", default 1).
bool IsMovieArchiveEncoded();
std::string GetMusicArchiveName();
std::string GetEffectArchiveName();
std::string GetVoiceArchiveName();
std::string GetUpdateArchiveName();
