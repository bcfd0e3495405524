// mesasm: assembles a script source text into a compiled ".mes" script.
//
//   mesasm [-I FOLDER]... [--labels FILE] [--members ARCHIVE=PATH]... SOURCE MES
//
// The syntax is described in tools/mesasm/README.md. On an error nothing is written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesasm/assembler.h"
#include "mesasm/member_list.h"
#include "mesasm/signature.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kUsage =
    "usage: mesasm [-I FOLDER]... [--labels FILE] [--members ARCHIVE=PATH]... SOURCE MES\n"
    "\n"
    "  Assembles the script source SOURCE (UTF-8) into the compiled script MES.\n"
    "  One instruction per line; labels end with ':'; comments start with ';' or '#'.\n"
    "  See tools/mesasm/README.md for the mnemonics, directives and named calls.\n"
    "\n"
    "  -I FOLDER               look for .include files in FOLDER when they are not beside\n"
    "                          the file that includes them (tools/mesasm/include holds engine.inc)\n"
    "  --labels FILE           also write every label as a line \"NAME OFFSET\" (the code\n"
    "                          position a jump to it encodes) to FILE\n"
    "  --members ARCHIVE=PATH  the members of the game's ARCHIVE (layer, music, effect, voice,\n"
    "                          script, movie): every picture, sound, script or movie the script\n"
    "                          names for that archive must be one of them. PATH is the archive\n"
    "                          (*.arc), a folder (its file names) or a list (one name a line)\n";

// Reports the failure itself, so callers have only the exit status to choose.
bool Write(const std::string& path, const std::string& bytes) {
  if (platform::WriteFileDurably(path, bytes.data(), bytes.size())) return true;
  std::fprintf(stderr, "mesasm: cannot write %s (error %u)\n", path.c_str(), platform::LastFileError());
  return false;
}

}  // namespace

// Exit status is 0 for success or help, 2 for a wrong command line and 1 when reading, assembling
// or writing fails. Member lists are read while the options are parsed, so an unreadable one ends
// the run before the source is opened.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help is recognised only as the sole argument; as an option beside others it is reported as
  // unknown.
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  mesasm::Options options;
  std::string labelsPath;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option that needs a value but stands last matches none of the branches that take one and
    // ends up as an unknown option. A value is taken as it stands, even when it begins with '-'.
    const bool hasValue = i + 1 < args.size();
    if (arg == "-I" && hasValue) {
      options.includeFolders.push_back(args[++i]);
    } else if (arg == "--labels" && hasValue) {
      labelsPath = args[++i];
    } else if (arg == "--members" && hasValue) {
      const std::string& given = args[++i];
      const size_t equals = given.find('=');
      // The split is at the first '=', so a path may hold more of them: "layer=a=b.arc" gives
      // archive "layer" and path "a=b.arc". Without any '=' the archive is empty, matches no kind
      // and is refused below, so the path is cut out only when `equals` is a real position.
      const std::string archive = equals == std::string::npos ? std::string() : given.substr(0, equals);
      bool known = false;
      for (const mesasm::ResourceKind& kind : mesasm::ResourceKinds()) known = known || archive == kind.archive;
      if (!known) {
        std::fprintf(stderr,
                     "mesasm: --members takes ARCHIVE=PATH with ARCHIVE one of layer, music, effect, voice, "
                     "script, movie; not %s\n",
                     given.c_str());
        return 2;
      }
      std::string error;
      const auto names = mesasm::ReadMemberNames(given.substr(equals + 1), &error);
      if (!names) {
        std::fprintf(stderr, "mesasm: %s\n", error.c_str());
        return 1;
      }
      // Indexing creates the entry even when no names were read, so an empty archive still counts
      // as given and is checked. Repeating the option for one archive adds to its set.
      std::set<std::string>& members = options.members[archive];
      members.insert(names->begin(), names->end());
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "mesasm: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& sourcePath = files[0];
  const std::string& mesPath = files[1];
  options.sourceName = sourcePath;

  // Binary mode hands the assembler the file's bytes unchanged, line endings included.
  std::ifstream file(sourcePath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "mesasm: cannot open %s\n", sourcePath.c_str());
    return 1;
  }
  std::ostringstream source;
  source << file.rdbuf();
  if (file.bad()) {
    std::fprintf(stderr, "mesasm: cannot read %s\n", sourcePath.c_str());
    return 1;
  }

  mesasm::Assembly assembly;
  std::string error;
  // Both outputs are written only after assembly has succeeded, so a source error leaves existing
  // files as they were.
  if (!mesasm::Assemble(source.str(), options, &assembly, &error)) {
    std::fprintf(stderr, "mesasm: %s\n", error.c_str());
    return 1;
  }
  if (!Write(mesPath, std::string(assembly.mes.begin(), assembly.mes.end()))) return 1;
  // The labels come from the same Assembly as the bytes just written, so their positions fit that
  // script. Each becomes a line such as "START 16".
  if (!labelsPath.empty()) {
    std::string labels;
    for (const mesasm::Label& label : assembly.labels)
      labels += label.name + " " + std::to_string(label.position) + "\n";
    if (!Write(labelsPath, labels)) {
      std::remove(mesPath.c_str());  // both or neither: a script without its labels would go out of step
      return 1;
    }
  }
  return 0;
}
