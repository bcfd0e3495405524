// Asking the player a yes/no question through the game's confirmation box (the registry's). A
// question whose box cannot be made is never taken for a yes: whatever it guards is refused, so
// a missing or damaged box cannot delete, load or leave anything without the player's word. The
// box itself tells the player what it could not load.
#pragma once
#include <cstdint>

enum class ConfirmAnswer {
  kYes,      // answered yes, or the player switched this question off
  kNo,       // answered no, or cancelled
  kNotMade,  // the box could not be made
};

ConfirmAnswer AskConfirmation(int32_t kind, int32_t depth);
// The same through the box of the extras and investigation screens (a header over its question,
// no switch to stop asking).
ConfirmAnswer AskExConfirmation(int32_t kind, int32_t depth);
