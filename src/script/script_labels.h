// The label positions of a compiled script: the member STEM.lbl beside STEM.mes in the script
// archive, which the assembler writes. Each line is "NAME OFFSET": a label's name and, in
// decimal, the code position a jump to that label takes.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// "second.mes" -> "second.lbl"; a name without the ".mes" ending gets ".lbl" added.
std::string LabelListName(const std::string& scriptName);

// The labels of the script. Throws CExecException naming the member when the archive does not
// have it or a line is not of the form above.
std::map<std::string, uint32_t> ReadScriptLabels(const std::string& scriptName);
