// mesasm: assembles a script source text into a compiled ".mes" script.
//
//   mesasm SOURCE MES
//
// The syntax is described in tools/mesasm/README.md. On an error nothing is written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesasm/assembler.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kUsage =
    "usage: mesasm SOURCE MES\n"
    "\n"
    "  Assembles the script source SOURCE (UTF-8) into the compiled script MES.\n"
    "  One instruction per line; labels end with ':'; comments start with ';' or '#'.\n"
    "  See tools/mesasm/README.md for the mnemonics and directives.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& sourcePath = args[0];
  const std::string& mesPath = args[1];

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

  std::vector<uint8_t> mes;
  std::string error;
  if (!mesasm::Assemble(source.str(), &mes, &error)) {
    std::fprintf(stderr, "mesasm: %s: %s\n", sourcePath.c_str(), error.c_str());
    return 1;
  }
  if (!platform::WriteFileDurably(mesPath, mes.data(), mes.size())) {
    std::fprintf(stderr, "mesasm: cannot write %s (error %u)\n", mesPath.c_str(), platform::LastFileError());
    return 1;
  }
  return 0;
}
