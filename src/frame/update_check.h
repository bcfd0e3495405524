// The update check at start-up: the game's download service is asked for its current game-file
// information; when the data here is out of date the updater beside the program is started
// (after a newer one is downloaded, when the service has it) and the program ends. Whatever goes
// wrong on the way lets the game start, and the player is told why in one line.
#pragma once
#include <optional>
#include <string>
#include <string_view>

class CWinApp;
class CTalvirApp;

// RFC 4648's URL-safe alphabet, most significant bits first, the last group filled with zero
// bits, no "=" padding.
std::string Base64UrlEncode(std::string_view bytes);

// Where and how the service is asked, from the game-file information ("/GameFile/Update/Url",
// "AccessCode", "UserName", "Password"); a value missing there is the built-in one. An empty URL
// turns the check off.
struct UpdateService {
  std::string url;
  std::string accessCode;
  std::string userName;
  std::string password;
};
UpdateService ReadUpdateService(CWinApp& app);

// The service address used in place of the game-file information's: a test's own server, or ""
// to turn the check off. nullopt: the game-file information's.
void SetUpdateServiceOverride(std::optional<std::string> url);

// 1: start-up goes on. 0: the updater was started and start-up ends.
int CheckForUpdate(CTalvirApp& app);
