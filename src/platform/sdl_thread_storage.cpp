/*
 * Runs SDL's per-thread cleanup on whichever thread destroys the guard.
 */
#include "platform/sdl_thread_storage.h"

#include <SDL.h>

namespace platform {

SdlThreadStorage::~SdlThreadStorage() { SDL_TLSCleanup(); }

}  // namespace platform
