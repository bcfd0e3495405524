/*
 * Writes assembler source from the script library catalog: a fixed preamble, then sections of
 * `.const` and `.function` statements. Rows are gathered as Lines before anything is written,
 * because PutSection must see a whole section to place its comment column. Constants get one
 * section per table, while functions are split wherever the library changes from one entry to the
 * next, so the catalog's order decides the order of the text.
 */
#include "mesasm/engine_include.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "script/library_catalog.h"

namespace mesasm {
namespace {

// Lines of a section: the statement, then its comment in a column of its own.
struct Line {
  std::string statement;
  std::string comment;
};

// The widest statement sets the column: comments start two spaces past it, so with statements of
// 10 and 14 characters the first is padded by 6 and the second by 2. An empty list adds nothing.
void PutSection(std::string& text, const std::vector<Line>& lines) {
  size_t width = 0;
  for (const Line& line : lines) width = std::max(width, line.statement.size());
  for (const Line& line : lines) {
    std::string out = line.statement;
    if (!line.comment.empty()) out += std::string(width - line.statement.size() + 2, ' ') + "; " + line.comment;
    text += out + "\n";
  }
}

void PutHeading(std::string& text, std::string_view title) {
  std::string heading = "; --- " + std::string(title) + " ";
  // Dashes fill the heading up to 99 characters; taking the maximum keeps a longer title from
  // being cut.
  heading.resize(std::max<size_t>(heading.size(), 99), '-');
  text += "\n" + heading + "\n";
}

// "layer picture:picture" as the pop order names it: "layer picture".
std::string WithoutKinds(std::string_view parameters) {
  std::string names;
  size_t at = 0;
  while (at < parameters.size()) {
    // The last word has no space after it, so find gives npos and the minimum brings that back to
    // the end of the text. Repeated spaces yield empty words, which are skipped.
    const size_t end = std::min(parameters.find(' ', at), parameters.size());
    const std::string_view word = parameters.substr(at, end - at);
    if (!word.empty()) names += (names.empty() ? "" : " ") + std::string(word.substr(0, word.find(':')));
    at = end + 1;
  }
  return names;
}

// A catalog function must belong to a listed library, because its heading and statement are built
// from the entry found here.
const CatalogLibrary* FindLibrary(LibraryId id) {
  for (const CatalogLibrary& library : CatalogLibraries()) {
    if (library.id == id) return &library;
  }
  return nullptr;
}

}  // namespace

std::string EngineIncludeText() {
  std::string text =
      "; The engine's script libraries, their functions, the system values and the values the engine\n"
      "; reads, by name. Written from the engine's catalog (src/script/library_catalog.cpp); a test\n"
      "; fails when the two differ, so change the catalog and copy the text the test writes.\n"
      ";\n"
      "; A function is called by its name with its arguments in the order given here, or by name:\n"
      ";     SPRITE_MOVE FIGURE x=440 y=20\n"
      "; \"pops\" gives the order the engine takes them in where it differs, with the sub-commands it\n"
      "; takes first. A kind after a parameter names the archive its string must be a member of.\n"
      "; See tools/mesasm/README.md.\n";

  PutHeading(text, "Libraries");
  std::vector<Line> libraries;
  for (const CatalogLibrary& library : CatalogLibraries()) {
    libraries.push_back(
        {".const LIB_" + std::string(library.name) + " " + std::to_string(ToInt(library.id)), library.note});
  }
  PutSection(text, libraries);

  const CatalogLibrary* current = nullptr;
  std::vector<Line> functions;
  for (const CatalogFunction& function : CatalogFunctions()) {
    const CatalogLibrary* library = FindLibrary(function.library);
    // The rows gathered so far belong to the previous library and must go out before the new
    // heading. The first time round there are none. Functions of one library must stand together
    // in the catalog, or its heading appears twice.
    if (library != current) {
      PutSection(text, functions);
      functions.clear();
      PutHeading(text, "LIB_" + std::string(library->name) + ": " + library->note);
      current = library;
    }
    std::string statement =
        ".function " + std::string(function.name) + " LIB_" + library->name + " " + std::to_string(function.number);
    if (*function.parameters) statement += " " + std::string(function.parameters);
    // A negative `sub` means no sub-command, so 0 is a real one. With parameters "layer
    // picture:picture", sub 3 and no `pops`, this adds " pops 3 layer picture": the kinds are
    // dropped because ParseSignature looks up bare names after `pops`.
    if (function.pops || function.sub >= 0) {
      statement += " pops";
      if (function.sub >= 0) statement += " " + std::to_string(function.sub);
      const std::string popped = function.pops ? function.pops : WithoutKinds(function.parameters);
      if (!popped.empty()) statement += " " + popped;
    }
    functions.push_back({statement, function.result ? "pushes " + std::string(function.result) : ""});
  }
  // No change of library follows the last group, so its rows are flushed here.
  PutSection(text, functions);

  PutHeading(text, "System values (ldsys, stsys) and the text registers among them");
  std::vector<Line> systemValues;
  for (const CatalogConstant& value : CatalogSystemValues()) {
    systemValues.push_back({".const " + std::string(value.name) + " " + std::to_string(value.value), value.note});
  }
  PutSection(text, systemValues);

  PutHeading(text, "Values the engine reads or writes (ldval, stval)");
  std::vector<Line> scriptValues;
  for (const CatalogConstant& value : CatalogScriptValues()) {
    scriptValues.push_back({".const " + std::string(value.name) + " " + std::to_string(value.value), value.note});
  }
  PutSection(text, scriptValues);
  return text;
}

}  // namespace mesasm
