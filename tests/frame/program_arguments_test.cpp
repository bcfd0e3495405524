/*
 * Feeds argument lists to ReadProgramArguments and checks how it splits them into a preview, given
 * as --scene script:label, and a command line made of the other arguments joined by single spaces.
 * A usable list leaves the error empty, and an unusable one must set it.
 */
#include "frame/program_arguments.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(ProgramArguments, ThePreviewOptionIsTakenOutAndTheRestIsTheCommandLine) {
  const struct {
    std::vector<std::string> arguments;
    std::string commandLine;
    std::string script;  // empty: no preview
    std::string label;
  } cases[] = {
      {{}, "", "", ""},
      {{"NO_UPDATE"}, "NO_UPDATE", "", ""},
      {{"-x", "NO_UPDATE"}, "-x NO_UPDATE", "", ""},
      {{"--scene", "second.mes:arrival"}, "", "second.mes", "arrival"},
      // The option beside NO_UPDATE leaves the command line NO_UPDATE alone, before or after it.
      {{"--scene", "second.mes:arrival", "NO_UPDATE"}, "NO_UPDATE", "second.mes", "arrival"},
      {{"NO_UPDATE", "--scene", "second.mes:arrival"}, "NO_UPDATE", "second.mes", "arrival"},
      {{"--scene", "dir:x.mes:end_2"}, "", "dir:x.mes", "end_2"},  // a label never holds a colon
      {{"--scene", "第二話.mes:a"}, "", SJ("第二話.mes"), "a"},    // the archive's Shift-JIS name
  };
  for (const auto& c : cases) {
    const ProgramArguments read = ReadProgramArguments(c.arguments);
    SCOPED_TRACE(c.commandLine + " / " + c.script);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.commandLine, c.commandLine);
    // The optional itself is compared before its fields are read, so a missing preview ends the
    // test here.
    ASSERT_EQ(read.preview.has_value(), !c.script.empty());
    if (read.preview) {
      EXPECT_EQ(read.preview->script, c.script);
      EXPECT_EQ(read.preview->label, c.label);
    }
  }

  // Refused are an option without a value, a value without a colon, an empty script or label, and
  // a second --scene.
  const std::vector<std::string> unusable[] = {
      {"--scene"},
      {"--scene", "second.mes"},
      {"--scene", ":arrival"},
      {"--scene", "second.mes:"},
      {"--scene", "a.mes:x", "--scene", "b.mes:y"},
      {"--scene", "\xf0\x9f\x98\x80.mes:x"},  // no Shift-JIS form
  };
  for (const auto& arguments : unusable) {
    const ProgramArguments read = ReadProgramArguments(arguments);
    EXPECT_NE(read.error, "") << arguments.back();
  }
}
