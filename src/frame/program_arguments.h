// What the program's arguments ask for. The author's preview option "--scene SCRIPT:LABEL" (the
// program begins at a label of a script, after the game's start-up set-up; see README) is taken
// out wherever it stands; the arguments left, joined by blanks, are the command line the engine
// compares with its words, so "NO_UPDATE" beside the option still switches the update check off.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct PreviewStart {
  std::string script;  // the member name in the script archive (Shift-JIS)
  std::string label;
};

struct ProgramArguments {
  std::string commandLine;
  std::optional<PreviewStart> preview;
  std::string error;  // not empty when the arguments cannot be used: what is wrong (UTF-8)
};

// The arguments after the program's name, as the host gave them (UTF-8).
ProgramArguments ReadProgramArguments(const std::vector<std::string>& arguments);
