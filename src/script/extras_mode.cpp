/*
 * Holds one process-wide mode number; a write through Running() shows in Current() at once.
 */
#include "script/extras_mode.h"

namespace extras_mode {

namespace {
int32_t g_current = kNoMode;
}  // namespace

void SetCurrent(int32_t mode) { g_current = mode; }
int32_t Current() { return g_current; }
int32_t& Running() { return g_current; }

}  // namespace extras_mode
