// mesasm with sources in files: includes and the errors inside them, the labels file and the
// resource check of the tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "mesasm/assembler.h"
#include "support/test_support.h"

namespace {

using Files = std::map<std::string, std::string>;

// Writes the files into the folder and assembles "scene.txt" from it.
bool AssembleScene(const TempFolder& temp, const Files& files, mesasm::Assembly* assembly, std::string* error,
                   mesasm::Options options = {}) {
  for (const auto& [name, text] : files) WriteHostFile(temp / name, text);
  options.sourceName = temp / "scene.txt";
  return mesasm::Assemble(ReadHostFile(temp / "scene.txt"), options, assembly, error);
}

std::vector<uint8_t> AsWritten(const std::string& source) {
  std::vector<uint8_t> mes;
  std::string error;
  EXPECT_TRUE(mesasm::Assemble(source, &mes, &error)) << error;
  return mes;
}

// "@/" in an expected message stands for the folder the test's files are in.
std::string InFolder(const TempFolder& temp, std::string text) {
  for (size_t at = 0; (at = text.find("@/", at)) != std::string::npos;) {
    text.replace(at, 2, temp.Path() + "/");
    at += temp.Path().size() + 1;
  }
  return text;
}

TEST(MesasmIncludes, ErrorsNameTheFileAndLineTheyAreIn) {
  struct Case {
    Files files;
    std::string error;
  };
  const Case cases[] = {
      {{{"scene.txt", "end\n.include \"common.inc\"\n"}, {"common.inc", "; shared\n\npush NOPE\n"}},
       "@/common.inc: line 3: unknown constant 'NOPE' (included from @/scene.txt: line 2)"},
      // An included file's own includes are looked for beside it.
      {{{"scene.txt", ".include \"sub/a.inc\"\n"}, {"sub/a.inc", ".include \"b.inc\"\n"}, {"sub/b.inc", "foo\n"}},
       "@/sub/b.inc: line 1: unknown mnemonic 'foo' (included from @/sub/a.inc: line 1) (included from @/scene.txt: "
       "line 1)"},
      // A macro defined in one file and expanded in another: the body's line and the call's.
      {{{"scene.txt", ".include \"common.inc\"\n\nSHOW 2\n"},
        {"common.inc", ".macro SHOW n\n  call 19 10 n\n  call 19 10 NOPE\n.endm\n"}},
       "@/common.inc: line 3: unknown constant 'NOPE' (in macro SHOW at @/scene.txt: line 3)"},
      {{{"scene.txt", ".include \"common.inc\"\n"}, {"common.inc", ".macro SHOW n\ncall 19 10 n\n"}},
       "@/common.inc: line 1: macro SHOW has no .endm (included from @/scene.txt: line 1)"},
      {{{"scene.txt", "\n.include \"missing.inc\"\n"}},
       "@/scene.txt: line 2: cannot find the include file 'missing.inc'"},
      {{{"scene.txt", ".include \"a.inc\"\n"}, {"a.inc", ".include \"b.inc\"\n"}, {"b.inc", "\n.include \"a.inc\"\n"}},
       "@/b.inc: line 2: 'a.inc' includes itself (the includes form a cycle) (included from @/a.inc: line 1) "
       "(included from @/scene.txt: line 1)"},
      {{{"scene.txt", ".include \"scene.txt\"\n"}},
       "@/scene.txt: line 1: 'scene.txt' includes itself (the includes form a cycle)"},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    mesasm::Assembly assembly;
    std::string error;
    EXPECT_FALSE(AssembleScene(temp, c.files, &assembly, &error)) << c.error;
    EXPECT_EQ(error, InFolder(temp, c.error));
  }
}

// A file included twice is read once, so shared definitions may include what they need; the
// statements of an included file carry the line of the include, the only line the engine can name
// beside the script's own name.
TEST(MesasmIncludes, EachFileOnceAndItsCodeAtTheIncludingLine) {
  TempFolder temp;
  const Files files = {
      {"scene.txt", ".include \"names.inc\"\n.include \"macros.inc\"\n\n.include \"code.inc\"\nSHOW_BOTH\n"},
      {"names.inc", ".const FIGURE 2\n.const BACK 1\n"},
      {"macros.inc", ".include \"names.inc\"\n.macro SHOW_BOTH\ncall 19 10 BACK\ncall 19 10 FIGURE\n.endm\n"},
      {"code.inc", "; a shared passage\n\ncall 19 11 FIGURE\n"},
  };
  mesasm::Assembly assembly;
  std::string error;
  ASSERT_TRUE(AssembleScene(temp, files, &assembly, &error)) << error;
  EXPECT_EQ(assembly.mes, AsWritten("line 4\ncall 19 11 2\nline 5\ncall 19 10 1\nline 5\ncall 19 10 2"));
}

struct ToolRun {
  int status;
  std::string err;
};

ToolRun RunMesasm(const TempFolder& temp, const std::string& arguments) {
  const std::string command = std::string(VORLENT_BIN_DIR) + "/mesasm " + arguments + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stderr")};
}

// Every label the author wrote, as "NAME OFFSET" with the position a jump to it encodes; not the
// labels of a macro's expansions.
TEST(MesasmTool, WritesTheLabelsBesideTheScript) {
  TempFolder temp;
  WriteHostFile(temp / "common.inc", "shared: end\n.macro LOOP\nagain: jmp again\n.endm\n");
  WriteHostFile(
      temp / "scene.txt",
      ".restore 0 back\njmp title\n.include \"common.inc\"\ntitle: call 26 0 0\nLOOP\nback:\nscene_two: end\n");
  const ToolRun run = RunMesasm(temp, "--labels " + temp / "scene.lbl " + temp / "scene.txt " + temp / "scene.mes");
  ASSERT_EQ(run.status, 0) << run.err;
  // jmp title (5 bytes), shared's end (1), then title's line and call, LOOP's jump.
  const std::string mes = ReadHostFile(temp / "scene.mes");
  const uint32_t back = static_cast<uint32_t>(mes.size() - 12 - 1);  // after the tables, before the last end
  EXPECT_EQ(ReadHostFile(temp / "scene.lbl"),
            "shared 5\ntitle 6\nback " + std::to_string(back) + "\nscene_two " + std::to_string(back) + "\n");
  // The restore table holds the same position the labels file gives.
  EXPECT_EQ(static_cast<uint8_t>(mes[8]) | static_cast<uint8_t>(mes[9]) << 8, static_cast<int>(back));
}

// The resource check: a picture the script names must be a member of the layer archive, given as
// the archive itself, the folder it is packed from, or a list; the error names the script line.
TEST(MesasmTool, RefusesAScriptThatNamesAMissingPicture) {
  TempFolder temp;
  WriteHostFile(temp / "layers/title.akb", "x");
  WriteHostFile(temp / "layers/figure.akb", "x");
  WriteArchive(temp / "layer.arc", {{"title.akb", {1}}, {"figure.akb", {2}}}, false);
  WriteHostFile(temp / "layers.list", "title.akb\nfigure.akb\n");
  WriteHostFile(temp / "scripts.list", "start.mes\nnext.mes\n");
  const std::string engine = " -I " + std::string(VORLENT_SOURCE_DIR) + "/tools/mesasm/include ";
  const std::string good =
      ".include \"engine.inc\"\nSPRITE_LOAD 1 \"TITLE.akb\"\ncall 19 1 2 \"figure.akb\"\n"
      "SCRIPT_JUMP \"next.mes\"\n";
  const std::string missing = ".include \"engine.inc\"\n\nSPRITE_LOAD 1 \"titel.akb\"\n";
  const std::string numeric = ".include \"engine.inc\"\ncall LIB_SPRITE 1 2 \"figur.akb\"\n";
  const std::string script = ".include \"engine.inc\"\nSCRIPT_CALL \"nest.mes\"\n";
  for (const std::string layers : {"layer.arc", "layers", "layers.list"}) {
    const std::string members = " --members layer=" + temp / layers + " --members script=" + temp / "scripts.list ";
    WriteHostFile(temp / "good.txt", good);
    ToolRun run = RunMesasm(temp, engine + members + temp / "good.txt " + temp / "good.mes");
    EXPECT_EQ(run.status, 0) << layers << ": " << run.err;

    WriteHostFile(temp / "missing.txt", missing);
    run = RunMesasm(
        temp, engine + members + "--labels " + temp / "missing.lbl " + temp / "missing.txt " + temp / "missing.mes");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "mesasm: " + temp / "missing.txt" + ": line 3: picture 'titel.akb' is not in the layer archive\n")
        << layers;
    EXPECT_FALSE(HostFileExists(temp / "missing.mes"));
    EXPECT_FALSE(HostFileExists(temp / "missing.lbl"));

    WriteHostFile(temp / "numeric.txt", numeric);
    run = RunMesasm(temp, engine + members + temp / "numeric.txt " + temp / "numeric.mes");
    EXPECT_EQ(run.err,
              "mesasm: " + temp / "numeric.txt" + ": line 2: picture 'figur.akb' is not in the layer archive\n");

    WriteHostFile(temp / "script.txt", script);
    run = RunMesasm(temp, engine + members + temp / "script.txt " + temp / "script.mes");
    EXPECT_EQ(run.err, "mesasm: " + temp / "script.txt" + ": line 2: script 'nest.mes' is not in the script archive\n");
  }
  // A misspelt archive would check nothing: it is refused.
  const ToolRun misspelt =
      RunMesasm(temp, engine + "--members layers=" + temp / "layers " + temp / "missing.txt " + temp / "missing.mes");
  EXPECT_EQ(misspelt.status, 2);
  EXPECT_FALSE(HostFileExists(temp / "missing.mes"));
  // Without a member list for an archive, its names are not checked.
  const ToolRun unchecked = RunMesasm(temp, engine + temp / "missing.txt " + temp / "missing.mes");
  EXPECT_EQ(unchecked.status, 0) << unchecked.err;
}

}  // namespace
