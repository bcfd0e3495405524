// Starting a program only when its file is exactly the one a digest names: the file is opened
// once, its digest taken from that open file, and that same file is the one started, so nothing
// can swap it in between. The program runs on in its own process after this one ends.
#pragma once
#include <string>
#include <string_view>

namespace platform {

enum class ProgramStart { kStarted, kNotRead, kDigestDiffers, kNotStarted };

// Starts `hostPath` with `hostWorkingFolder` as its current folder and no arguments when its
// SHA-256 is `sha256Hex`. `why` gets the reason of any other outcome in one line (UTF-8).
ProgramStart StartVerifiedProgram(const std::string& hostPath, const std::string& hostWorkingFolder,
                                  std::string_view sha256Hex, std::string* why);

// Lets whoever may read the file also run it.
bool MarkExecutable(const std::string& hostPath);

}  // namespace platform
