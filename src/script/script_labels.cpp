/*
 * Turns a script's name into the name of its label list, reads that member from the script archive
 * and parses it into a map from label name to code position. Both errors carry the list's name, so
 * a failure points at the list itself. Parsing is strict: one malformed line throws and no partial
 * map is returned.
 */
#include "script/script_labels.h"

#include <string_view>
#include <vector>

#include "frame/exceptions.h"
#include "frame/text_util.h"
#include "script/script.h"

namespace {

// Counting '\r' as blank lets a list with CRLF line ends parse like one with LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string LabelListName(const std::string& scriptName) {
  std::string stem = scriptName;
  if (stem.size() >= 4) {
    std::string ending = stem.substr(stem.size() - 4);
    // Only a copy of the ending is lowercased, so "SECOND.MES" becomes "SECOND.lbl" with its
    // stem's case kept.
    for (char& c : ending) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ending == ".mes") stem.resize(stem.size() - 4);
  }
  return stem + ".lbl";
}

std::map<std::string, uint32_t> ReadScriptLabels(const std::string& scriptName) {
  const std::string member = LabelListName(scriptName);
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadScriptArchiveMember(member);
  } catch (const CString&) {
    throw CExecException("The script archive has no label list " + member + " of " + scriptName +
                         " (the script assembler writes it beside the script)");
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::map<std::string, uint32_t> labels;
  size_t start = 0;
  for (uint32_t line = 1; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view rest = text.substr(start, end - start);
    // After a last line without a newline this is one past the size, which ends the loop.
    start = end + 1;
    const auto skipBlanks = [&rest] {
      while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    };
    skipBlanks();
    if (rest.empty()) continue;
    size_t nameLength = 0;
    while (nameLength < rest.size() && !IsBlank(rest[nameLength])) ++nameLength;
    const std::string name(rest.substr(0, nameLength));
    rest.remove_prefix(nameLength);
    skipBlanks();
    uint64_t offset = 0;
    size_t digits = 0;
    // Stopping once the value passes 32 bits keeps the 64-bit sum from overflowing on a long digit
    // string; 4294967296 is refused below.
    for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && offset <= 0xFFFFFFFFu; ++digits) {
      offset = offset * 10 + static_cast<uint64_t>(rest[digits] - '0');
    }
    rest.remove_prefix(digits);
    skipBlanks();
    if (digits == 0 || !rest.empty() || offset > 0xFFFFFFFFu) {
      throw CExecException(Format("%s, line %u: not a label and its position (NAME OFFSET)", member.c_str(), line));
    }
    // A repeated name keeps its first position, because emplace does not overwrite.
    labels.emplace(name, static_cast<uint32_t>(offset));
  }
  return labels;
}
