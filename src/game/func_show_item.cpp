// Command 47, one evidence picture or two: the mode says which, and the script waits while they
// fade in and stay, after which they are taken away.
#include "game/evidence_pictures.h"
#include "game/func_exec.h"
#include "script/library_catalog.h"
#include "ui/screen_context.h"

void CFuncExec::ShowItem() {
  const int32_t mode = PopInt();
  const int32_t first = PopInt();
  const int32_t second = mode == ToInt(ShowItemMode::kOne) ? evidence_pictures::kNoSecond : PopInt();
  CEvidencePictures pictures(MakeScreenContext());
  if (!pictures.Build(first, second)) return;
  pictures.Play();
  pictures.Release();
}
