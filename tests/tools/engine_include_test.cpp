// tools/mesasm/include/engine.inc against the engine's catalog of script libraries: the file is
// the catalog's text, and every name in it assembles to the call the engine dispatches.
#include "mesasm/engine_include.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mesasm/assembler.h"
#include "script/library_catalog.h"
#include "support/test_support.h"

namespace {

const std::string kIncludeFolder = std::string(VORLENT_SOURCE_DIR) + "/tools/mesasm/include";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<uint8_t> AssembleWithEngineNames(const std::string& body) {
  mesasm::Options options;
  options.includeFolders = {kIncludeFolder};
  options.lineInstructions = false;
  mesasm::Assembly assembly;
  std::string error;
  EXPECT_TRUE(mesasm::Assemble(".include \"engine.inc\"\n" + body, options, &assembly, &error)) << error;
  return assembly.mes;
}

std::vector<uint8_t> AssembleAsWritten(const std::string& source) {
  std::vector<uint8_t> mes;
  std::string error;
  EXPECT_TRUE(mesasm::Assemble(source, &mes, &error)) << error;
  return mes;
}

TEST(EngineInclude, IsTheTextOfTheEnginesCatalog) {
  const std::string expected = mesasm::EngineIncludeText();
  const std::string actual = ReadHostFile(kIncludeFolder + "/engine.inc");
  if (actual != expected) {
    const std::string written = std::string(VORLENT_BIN_DIR) + "/engine.inc";
    WriteHostFile(written, expected);
    FAIL() << "tools/mesasm/include/engine.inc differs from the engine's catalog "
              "(src/script/library_catalog.cpp); the catalog's text is in "
           << written;
  }
}

// A function, command or sub-command the engine dispatches on but the catalog does not name is one
// a script's author cannot call by name: every number of the header's function and command
// tables (its argument modes and the library numbers aside) is named in the catalog.
TEST(EngineInclude, EveryFunctionAndSubCommandTheEngineDispatchesOnHasAName) {
  const std::string catalogFolder = std::string(VORLENT_SOURCE_DIR) + "/src/script/";
  std::string header = ReadHostFile(catalogFolder + "library_catalog.h");
  const std::string names = ReadHostFile(catalogFolder + "library_catalog.cpp");
  header = std::regex_replace(header, std::regex("//[^\n]*"), "");
  const std::regex table("enum class (\\w+(?:Function|Command)) : int32_t \\{([^}]*)\\}");
  const std::regex number("\\b(k\\w+)\\s*(?:=[^,]*)?(?:,|$)");
  size_t tables = 0;
  for (std::sregex_iterator t(header.begin(), header.end(), table), end; t != end; ++t) {
    ++tables;
    const std::string tableName = (*t)[1];
    const std::string body = (*t)[2];
    for (std::sregex_iterator n(body.begin(), body.end(), number); n != end; ++n) {
      const std::string entry = tableName + "::" + (*n)[1].str();
      EXPECT_NE(names.find(entry), std::string::npos) << entry << " has no name in the catalog";
    }
  }
  EXPECT_GT(tables, 30u) << "the header's tables were not found";
}

// Each function by its name, with a distinct value for each parameter, against the numeric call
// built from the engine's own numbers: the values pushed in the reverse of the order the engine
// pops them, then the function and library numbers.
TEST(EngineInclude, EveryFunctionNameCallsTheEnginesFunction) {
  for (const CatalogFunction& function : CatalogFunctions()) {
    std::vector<std::string> parameters;  // names in reading order
    std::vector<std::string> arguments;   // name=value for each
    std::map<std::string, std::string> valueOf;
    for (const std::string& word : Words(function.parameters)) {
      const std::string name = word.substr(0, word.find(':'));
      const bool isName = word.find(':') != std::string::npos;
      const std::string value =
          isName ? "\"" + name + std::to_string(parameters.size()) + ".x\"" : std::to_string(1000 + parameters.size());
      parameters.push_back(name);
      valueOf[name] = value;
      arguments.push_back(name + "=" + value);
    }
    std::vector<std::string> popped;
    if (function.sub >= 0) popped.push_back(std::to_string(function.sub));
    for (const std::string& name : function.pops ? Words(function.pops) : parameters) {
      popped.push_back(valueOf.count(name) ? valueOf[name] : name);
    }
    std::string numeric = "call " + std::to_string(ToInt(function.library)) + " " + std::to_string(function.number);
    for (auto value = popped.rbegin(); value != popped.rend(); ++value) numeric += " " + *value;
    // Named in reverse, so that the order written cannot be what puts them right.
    std::string named = function.name;
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) named += " " + *argument;

    const std::vector<uint8_t> expected = AssembleAsWritten(numeric);
    EXPECT_EQ(AssembleWithEngineNames(named), expected) << named << "\n" << numeric;
  }
}

TEST(EngineInclude, ConstantsAreTheEnginesNumbers) {
  std::string names = "add";
  std::string numbers = "add";
  for (const CatalogLibrary& library : CatalogLibraries()) {
    names += std::string(" LIB_") + library.name;
    numbers += " " + std::to_string(ToInt(library.id));
  }
  for (auto table : {CatalogSystemValues(), CatalogScriptValues()}) {
    for (const CatalogConstant& constant : table) {
      names += std::string(" ") + constant.name;
      numbers += " " + std::to_string(constant.value);
    }
  }
  EXPECT_EQ(AssembleWithEngineNames(names), AssembleAsWritten(numbers));
  // The registers the sample game's text set-up uses, by the engine's own numbering.
  EXPECT_EQ(AssembleWithEngineNames("stsys 3 SYS_TEXT_LAYER\nstsys 6 SYS_TEXT_STYLE\nstsys 24 SYS_PEN_X"),
            AssembleAsWritten("stsys 3 53\nstsys 6 29\nstsys 24 50"));
}

}  // namespace
