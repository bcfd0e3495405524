// Script-level errors: failures a player should see that do not end the program. The document
// registers its formatter (script name and line) once it exists; until then the message is
// shown as it stands. Shown through the application's error box.
#pragma once
#include <functional>
#include <string>

using ScriptErrorFormatter = std::function<std::string(const std::string& message)>;
void SetScriptErrorFormatter(ScriptErrorFormatter formatter);

void ReportScriptError(const std::string& message);  // Shift-JIS text
