// Flag file 0 (FLAG000) as the save code reads it: its save directory taken into the running
// game's store, every entry read (the notes bounded), the newest ordinary slot deleted, and the
// continue slot followed (a load that restarts the script stack, or a refusal); the same input
// read as the thumbnail of slot 0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/settings.h"
#include "save/save_directory.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"
#include "screens/system/document_slots.h"
#include "screens/system/save_screen.h"
#include "script/document.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/fuzz_game.h"
#include "support/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DocumentSession session;
  fuzz::Host::WriteBytes(fuzz::Host::Get().SaveFile("FLAG000"), data, size);
  fuzz::Host::WriteBytes(fuzz::Host::Get().SaveFile("thm001"), data, size);
  // The stores a game sizes for its saves.
  CScriptFlags& flags = session.Document().GetFlags();
  flags.byteFlags.resize(1100);
  flags.raw.resize(save_slots::kBlockSize);
  flags.values.resize(64);
  const auto slots = MakeDocumentSaveSlots(&session.Document(), &UserSettings());
  if (!slots) return 0;
  if (slots->ReloadDirectory()) {
    CSaveDirectory directory(flags.raw);
    size_t noteBytes = 0;
    for (uint32_t slot = 0; slot < save_slots::kSlotCount; ++slot) noteBytes += directory.Get(slot).note.size();
    if (noteBytes > save_slots::kSlotCount * save_slots::kNoteTextLimit) __builtin_trap();
    slots->DeleteSlot(directory.GetLastOrdinarySlot());
  }
  std::vector<uint8_t> pixels;
  ReadSlotThumbnail(0, &pixels);
  if (pixels.size() != save_thumbnail::kBytes) __builtin_trap();
  try {
    slots->Continue();
  } catch (const tagDOCUMENT_CODE&) {
  }
  return 0;
}
