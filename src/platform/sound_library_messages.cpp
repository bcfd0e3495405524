#include "platform/sound_library_messages.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

void DropReport(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/, const char* /*format*/,
                ...) {}

}  // namespace

bool SoundLibraryMessagesWanted() {
  const char* wanted = std::getenv("VORLENT_DEBUG_AUDIO");
  return wanted && std::strcmp(wanted, "1") == 0;
}

// ALSA's default handler prints; a null handler puts it back.
void ShowSoundLibraryMessages(bool shown) { snd_lib_error_set_handler(shown ? nullptr : &DropReport); }

}  // namespace platform
