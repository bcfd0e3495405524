// arcpack: makes, lists and unpacks the engine's archives.
//
//   arcpack pack [--lzss] ARCHIVE FOLDER      every regular file of FOLDER, sorted by name
//   arcpack list ARCHIVE                      name, stored size, expanded size, offset per member
//   arcpack extract [--lzss] ARCHIVE FOLDER   every member, read (and with --lzss expanded) by the
//                                             engine's own archive reader
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/archive_index.h"
#include "common/archive_writer.h"
#include "frame/archive_file.h"
#include "frame/exceptions.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: arcpack pack [--lzss] ARCHIVE FOLDER\n"
    "       arcpack list ARCHIVE\n"
    "       arcpack extract [--lzss] ARCHIVE FOLDER\n"
    "\n"
    "  pack     writes every regular file of FOLDER, sorted by name, into ARCHIVE; member names are\n"
    "           the file names upper-cased (UTF-8 names become Shift-JIS)\n"
    "  list     prints one line per member in index order: name, stored size, expanded size, offset\n"
    "  extract  writes every member of ARCHIVE into FOLDER; a member that cannot be written is\n"
    "           reported, the others are still written, and the exit status is 1\n"
    "  --lzss   the archive's members are LZSS-compressed\n";

// A failure the user is told about; main prints it and exits with 1.
struct Failure {
  std::string message;
};

bool IsValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// A file name on disk as a member name: UTF-8 names in Shift-JIS, any other bytes as they are.
std::string MemberNameOf(const std::string& fileName) {
  if (!IsValidUtf8(fileName)) return fileName;
  auto sjis = platform::Utf8ToCp932(fileName);
  if (!sjis) throw Failure{"file name has no Shift-JIS form: " + fileName};
  return *sjis;
}

std::string Display(const std::string& sjis) { return platform::ToDisplayUtf8(sjis); }

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot open " + path.string()};
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure{"cannot read " + path.string()};
  return bytes;
}

int Pack(const std::string& archive, const std::string& folder, bool lzss) {
  if (!fs::is_directory(folder)) throw Failure{"not a folder: " + folder};
  std::vector<std::string> fileNames;
  const bool archiveExists = fs::exists(archive);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // An archive written into the folder it packs must not pack its own earlier version.
    if (archiveExists && fs::equivalent(entry.path(), archive)) continue;
    fileNames.push_back(entry.path().filename().string());
  }
  std::sort(fileNames.begin(), fileNames.end());

  std::vector<ArchiveMember> members;
  for (const std::string& fileName : fileNames) {
    members.push_back({MemberNameOf(fileName), ReadWholeFile(fs::path(folder) / fileName)});
  }
  try {
    WriteArchive(archive, members, lzss);
  } catch (const ArchiveWriteError& failure) {
    throw Failure{failure.what()};
  }
  return 0;
}

// The index, with its failures told as the tool's.
std::vector<ArchiveIndexEntry> ReadIndex(const std::string& archive) {
  try {
    return ReadArchiveIndex(archive);
  } catch (const ArchiveIndexError& failure) {
    throw Failure{failure.what()};
  }
}

int List(const std::string& archive) {
  for (const ArchiveIndexEntry& entry : ReadIndex(archive)) {
    std::printf("%s\t%u\t%u\t%u\n", Display(entry.name).c_str(), entry.storedSize, entry.expandedSize, entry.offset);
  }
  return 0;
}

std::string ExceptionText(const std::string& sjis) {
  std::string text = Display(sjis);
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Writes one member into folder under its own name; Failure says why it could not.
void ExtractMember(CArchiveFile& reader, const std::string& name, const std::string& folder) {
  const auto fileName = platform::Cp932ToUtf8(name);
  if (!fileName || fileName->empty() || *fileName == "." || *fileName == ".." ||
      fileName->find_first_of("/\\") != std::string::npos) {
    throw Failure{"not a file name"};
  }
  if (!reader.Open(name)) throw Failure{"cannot be opened"};
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(reader.GetSize());
    reader.ReadEntry(bytes.data());
  } catch (const CString& failure) {
    reader.Close();
    throw Failure{ExceptionText(failure.GetText())};
  }
  reader.Close();
  const std::string target = (fs::path(folder) / *fileName).string();
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw Failure{"cannot write " + target};
}

int Extract(const std::string& archive, const std::string& folder, bool lzss) {
  const std::vector<ArchiveIndexEntry> entries = ReadIndex(archive);
  // Members must come from the archive, never from loose files beside this program: point the
  // game folder, where loose files are looked for, at a path that cannot hold any.
  platform::SetExecutablePathOverride("/dev/null/arcpack");
  const auto enginePath = platform::Utf8ToCp932(fs::absolute(archive).string());
  if (!enginePath) throw Failure{"archive path has no Shift-JIS form: " + archive};

  CArchiveFile reader;
  try {
    reader.OpenArchive(*enginePath, lzss, 1);
  } catch (const CExecException& failure) {
    throw Failure{ExceptionText(failure.GetMessage())};
  } catch (const CString& failure) {
    throw Failure{ExceptionText(failure.GetText())};
  }

  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw Failure{"cannot create " + folder + ": " + error.message()};
  // A member that cannot be extracted is reported and the others still are: one damaged member
  // must not cost the rest of the archive.
  bool failed = false;
  std::set<std::string> written;
  for (const ArchiveIndexEntry& entry : entries) {
    if (!written.insert(entry.name).second) continue;  // the engine reads only the first of a name
    try {
      ExtractMember(reader, entry.name, folder);
    } catch (const Failure& failure) {
      std::fprintf(stderr, "arcpack: %s: %s\n", Display(entry.name).c_str(), failure.message.c_str());
      failed = true;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  bool lzss = false;
  std::vector<std::string> operands;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--lzss" && command != "list") {
      lzss = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      std::fprintf(stderr, "arcpack: unknown option %s\n%s", args[i].c_str(), kUsage);
      return 2;
    } else {
      operands.push_back(args[i]);
    }
  }
  const size_t wanted = command == "list" ? 1 : 2;
  if ((command != "pack" && command != "list" && command != "extract") || operands.size() != wanted) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    if (command == "pack") return Pack(operands[0], operands[1], lzss);
    if (command == "list") return List(operands[0]);
    return Extract(operands[0], operands[1], lzss);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "arcpack: %s\n", failure.message.c_str());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "arcpack: %s\n", failure.what());
  }
  return 1;
}
