/*
 * Reads members out of the built sample game's archives and makes throwaway games around a start
 * script. Both classes do their work in the constructor and leave expected failures in their error
 * text, so error() has to be checked before the rest is used. Each notes its temporary path once
 * that exists, and the destructor removes what is there, after a failure too.
 */
#include "sample_game.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "common/archive_writer.h"
#include "frame/archive_file.h"
#include "frame/exceptions.h"
#include "mesasm/assembler.h"

namespace bench {

std::string DemoProgram() { return VORLENT_DEMO_DIR "/vorlent"; }

namespace {

// Both caught exceptions fall through to the shared message at the end. A failure returns no
// bytes, but so does an empty member, which leaves *error untouched: *error tells the two apart.
std::vector<uint8_t> MemberOf(const std::string& archiveName, int compressed, const std::string& name,
                              std::string* error) {
  const std::string archivePath = VORLENT_DEMO_DIR "/" + archiveName;
  try {
    CArchiveFile archive;
    if (!archive.OpenArchive(archivePath, compressed, 0) || !archive.Open(name)) {
      *error = "no member " + name + " in " + archivePath + " (build the demo target)";
      return {};
    }
    std::vector<uint8_t> bytes(archive.GetSize());
    archive.ReadEntry(bytes.data());
    return bytes;
  } catch (const CString&) {
  } catch (const CExecException&) {
  }
  *error = "cannot read " + name + " from " + archivePath;
  return {};
}

}  // namespace

// The game's information: the layer archive is stored as it is, the data archive compressed.
std::vector<uint8_t> LayerMember(const std::string& name, std::string* error) {
  return MemberOf("layer.arc", 0, name, error);
}

std::vector<uint8_t> DataMember(const std::string& name, std::string* error) {
  return MemberOf("data.arc", 1, name, error);
}

MemberFile::MemberFile(const std::string& member) {
  bytes_ = LayerMember(member, &error_);
  if (!error_.empty()) return;
  char pattern[] = "/tmp/vorlent-bench-picture-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) {
    error_ = "no temporary file";
    return;
  }
  // Set before the write, so that a file left short by a failed write is still removed by the
  // destructor.
  path_ = pattern;
  const bool written = write(fd, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
  close(fd);
  if (!written) error_ = "cannot write " + path_;
}

MemberFile::~MemberFile() {
  if (!path_.empty()) std::remove(path_.c_str());
}

ScriptedGame::ScriptedGame(const std::string& startScript, bool withSampleIncludes) {
  namespace fs = std::filesystem;
  std::vector<uint8_t> mes;
  if (withSampleIncludes) {
    mesasm::Options options;
    options.includeFolders = {VORLENT_SOURCE_DIR "/demo/script", VORLENT_SOURCE_DIR "/tools/mesasm/include"};
    mesasm::Assembly assembly;
    if (!mesasm::Assemble(startScript, options, &assembly, &error_)) return;
    mes = std::move(assembly.mes);
  } else if (!mesasm::Assemble(startScript, &mes, &error_)) {
    return;
  }
  char pattern[] = "/tmp/vorlent-bench-game-XXXXXX";
  if (!mkdtemp(pattern)) {
    error_ = "no temporary folder";
    return;
  }
  // From here on the destructor cleans up, and program() names a path inside the new folder, which
  // the copy below needs.
  folder_ = pattern;
  // The program finds its game beside itself: a copy of it, and the sample game's files linked.
  std::error_code failed;
  fs::copy_file(DemoProgram(), program(), failed);
  if (!failed) {
    for (const fs::directory_entry& entry : fs::directory_iterator(VORLENT_DEMO_DIR, failed)) {
      const fs::path name = entry.path().filename();
      // The name script.arc has to stay free for the archive written below.
      const bool gameFile = name == "FileInfo.xml" || (name.extension() == ".arc" && name != "script.arc");
      if (gameFile) fs::create_symlink(entry.path(), folder_ / name, failed);
      // Leaves at the first failure, since the next link that succeeds would clear the error code.
      if (failed) break;
    }
  }
  if (failed) {
    error_ = "cannot make the game in " + folder_ + ": " + failed.message();
    return;
  }
  try {
    WriteArchive(folder_ + "/script.arc", {ArchiveMember{"start.mes", mes}}, true);
  } catch (const std::exception& refused) {
    error_ = refused.what();
  }
}

ScriptedGame::~ScriptedGame() {
  std::error_code ignored;
  // remove_all deletes the links themselves without following them, so the sample game's own files
  // stay.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace bench
