/*
 * Shows script errors in the application's error box, worded by a replaceable formatter that a
 * mutex guards.
 */
#include "frame/error_report.h"

#include <mutex>

#include "frame/win_app.h"

namespace {
std::mutex g_mutex;
ScriptErrorFormatter g_formatter;
}  // namespace

void SetScriptErrorFormatter(ScriptErrorFormatter formatter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_formatter = std::move(formatter);
}

void ReportScriptError(const std::string& message) {
  ScriptErrorFormatter formatter;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The formatter is called on this copy outside the lock, so it may itself set a new one
    // without a deadlock.
    formatter = g_formatter;
  }
  ShowAppError(formatter ? formatter(message) : message, 0);
}
