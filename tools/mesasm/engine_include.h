// The text of tools/mesasm/include/engine.inc, written from the engine's catalog of script
// libraries (script/library_catalog.h). The file is kept in the repository for authors to read;
// a test compares it with this text, so the two cannot drift apart.
#pragma once
#include <string>

namespace mesasm {

std::string EngineIncludeText();

}  // namespace mesasm
