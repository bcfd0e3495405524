/*
 * Takes a box from the screen registry, lets its Create decide whether there is anything to ask,
 * and runs it modally only then. The two public functions differ only in the registry entry used.
 */
#include "script/confirmation.h"

#include <memory>

#include "script/screen_registry.h"

namespace {

ConfirmAnswer Ask(std::unique_ptr<IConfirmDialog> box, int32_t kind, int32_t depth) {
  const int32_t made = box ? box->Create(kind, depth) : -1;
  if (made < 0) return ConfirmAnswer::kNotMade;
  if (made == 0) return ConfirmAnswer::kYes;  // switched off: nothing is shown
  return box->DoModal().integer == 0 ? ConfirmAnswer::kYes : ConfirmAnswer::kNo;
}

}  // namespace

ConfirmAnswer AskConfirmation(int32_t kind, int32_t depth) {
  return Ask(MakeScreen<ScreenId::kConfirmDialog>(), kind, depth);
}

ConfirmAnswer AskExConfirmation(int32_t kind, int32_t depth) {
  return Ask(MakeScreen<ScreenId::kConfirmDialogEx>(), kind, depth);
}
