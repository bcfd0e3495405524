/*
 * Keeps one maker per screen id in a fixed array, which registration fills and screen creation
 * calls. Ids index it directly, without a range check.
 */
#include "script/screen_registry.h"

#include <array>
#include <utility>

namespace {

// Holds only while kLastScreen equals the highest id.
constexpr size_t kScreenIds = static_cast<size_t>(ScreenId::kLastScreen) + 1;

// Built on first use, so a registration during another file's static initialisation still finds
// the array ready.
std::array<AnyScreenMaker, kScreenIds>& Makers() {
  static std::array<AnyScreenMaker, kScreenIds> makers;
  return makers;
}

}  // namespace

void RegisterScreenMaker(ScreenId id, AnyScreenMaker maker) { Makers()[static_cast<size_t>(id)] = std::move(maker); }

std::unique_ptr<IScreen> MakeRegisteredScreen(ScreenId id) {
  const AnyScreenMaker& maker = Makers()[static_cast<size_t>(id)];
  return maker ? maker() : nullptr;
}

bool IsScreenRegistered(ScreenId id) { return static_cast<bool>(Makers()[static_cast<size_t>(id)]); }

std::vector<ScreenId> ScreensWithoutMaker() {
  std::vector<ScreenId> missing;
  for (size_t id = 0; id < kScreenIds; ++id) {
    if (!Makers()[id]) missing.push_back(static_cast<ScreenId>(id));
  }
  return missing;
}

void ClearScreenRegistry() {
  for (AnyScreenMaker& maker : Makers()) maker = nullptr;
}
