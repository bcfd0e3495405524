// The sample game the build makes in build/demo, as the benchmarks start it and read its pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The game's program, beside its archives.
std::string DemoProgram();

// The bytes of a member of the game's layer archive; empty, with *error, when it cannot be read.
std::vector<uint8_t> LayerMember(const std::string& name, std::string* error);

// A member's bytes in a file of their own, for a baseline program to read; removed with the object.
class MemberFile {
 public:
  explicit MemberFile(const std::string& member);
  ~MemberFile();
  MemberFile(const MemberFile&) = delete;
  MemberFile& operator=(const MemberFile&) = delete;

  const std::string& path() const { return path_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  std::string error_;
};

// The bytes of a member of the game's data archive (a screen's ".area", say); empty, with *error,
// when it cannot be read.
std::vector<uint8_t> DataMember(const std::string& name, std::string* error);

// A game of its own in a temporary folder, removed with the object: the sample game's program,
// game-file information and archives, but a script archive whose start script ("start.mes") is
// assembled from the source given; with withSampleIncludes, its `.include`s are looked for
// among the sample game's scripts and the assembler's own include files.
class ScriptedGame {
 public:
  explicit ScriptedGame(const std::string& startScript, bool withSampleIncludes = false);
  ~ScriptedGame();
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;

  std::string program() const { return folder_ + "/vorlent"; }
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  std::string error_;
};

}  // namespace bench
