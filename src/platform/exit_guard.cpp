#include "platform/exit_guard.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

std::atomic<bool> g_enabled{false};
std::atomic<bool> g_armed{false};
std::atomic<bool> g_registered{false};

// Registered after the long-lived objects were made, so it runs before their destructors.
void EndUnplannedExit() {
  if (g_armed.load()) _exit(1);
}

}  // namespace

void EnableExitGuard() { g_enabled = true; }

void ArmExitGuard() {
  if (!g_enabled.load()) return;
  if (!g_registered.exchange(true)) std::atexit(EndUnplannedExit);
  g_armed = true;
}

void DisarmExitGuard() { g_armed = false; }

}  // namespace platform
