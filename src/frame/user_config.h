// The player's configuration document as the engine reads and writes its values; while it is not
// loaded yet every read gives its default and every write is dropped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/xml_document.h"

// The user configuration (null before the settings are loaded).
CXMLDocument* GetUserConfig();
// A value of the user configuration, the default while there is none; writes are dropped then.
int32_t GetConfigInt(std::string_view key, int32_t defaultValue);
void SetConfigInt(std::string_view key, int32_t value);
std::string GetConfigText(std::string_view key, const char* defaultValue);
// The face of the game's text.
std::string GetFontFace();
