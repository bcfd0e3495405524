// A journal of the SDL windows, renderers and textures the engine makes and destroys, kept by
// wrappers the linker puts between the engine and SDL (-Wl,--wrap, see tests/CMakeLists.txt).
// SDL frees a renderer's textures with the renderer; the journal finds every call the engine
// still makes on such a texture or on a destroyed renderer or window, and every texture the
// engine left to its renderer's destruction. A call on a destroyed object is recorded and not
// passed on, so a faulty shut-down order shows as a list of faults rather than as a read of
// freed memory.
#pragma once
#include <string>
#include <vector>

namespace sdl_journal {

// Forgets every object and fault recorded so far.
void Reset();
// The faults in the order they happened, each as "call: what was wrong".
std::vector<std::string> Faults();
// The frames presented since the last Reset.
int Presents();
// The textures SDL made since the last Reset.
int TexturesMade();

}  // namespace sdl_journal
