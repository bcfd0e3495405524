/*
 * Watches the program's SDL windows, renderers and textures, so that a test can ask whether any
 * was freed twice, used after it was freed or destroyed in the wrong order. With the linker's
 * --wrap option, calls to the wrapped SDL functions land in the __wrap_ functions, which note the
 * event in one shared, mutex-guarded journal and then normally call the __real_ function. Where a
 * wrapper finds that an object it checks is gone, it records a fault and returns without calling
 * SDL. A test calls Reset first, does its work, then reads the faults and counts.
 */
#include "sdl_object_journal.h"

#include <SDL.h>

#include <map>
#include <mutex>
#include <set>

// SDL's own entry points, which the linker names __real_* for the code it wraps.
extern "C" {
// Each function declared here needs its own --wrap option at link time, or its __real_ name stays
// undefined. C linkage matters because the linker matches plain, unmangled names.
SDL_Window* __real_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
void __real_SDL_DestroyWindow(SDL_Window* window);
SDL_Renderer* __real_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags);
SDL_Renderer* __real_SDL_CreateSoftwareRenderer(SDL_Surface* surface);
void __real_SDL_DestroyRenderer(SDL_Renderer* renderer);
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
void __real_SDL_DestroyTexture(SDL_Texture* texture);
SDL_Texture* __real_SDL_GetRenderTarget(SDL_Renderer* renderer);
int __real_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);
void __real_SDL_RenderPresent(SDL_Renderer* renderer);
}

namespace {

// Kept apart from SDL so that a fault can still name the texture's size, and so that a renderer's
// leftover textures can be found.
struct TextureRecord {
  SDL_Renderer* renderer = nullptr;
  int width = 0;
  int height = 0;
};

// An address is either among the live objects or in gone, not both. The member functions take no
// lock themselves: the caller must hold the mutex.
struct Journal {
  std::mutex mutex;
  std::set<SDL_Window*> windows;
  // Maps each live renderer to its window, or to null when it draws into a surface.
  std::map<SDL_Renderer*, SDL_Window*> renderers;
  std::map<SDL_Texture*, TextureRecord> textures;
  // Destroyed objects, until SDL hands out the same address again.
  std::set<const void*> gone;
  std::vector<std::string> faults;
  int presents = 0;
  int texturesMade = 0;

  // An allocator may reuse a freed address; without this a new object there would be reported as
  // destroyed.
  void Made(const void* object) { gone.erase(object); }
  // Null never counts as gone, so a surface renderer's missing window and a null render target
  // raise no fault.
  bool IsGone(const void* object) const { return object && gone.count(object) > 0; }
  void Fault(const std::string& call, const std::string& what) { faults.push_back(call + ": " + what); }
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

std::string SizeOf(const TextureRecord& texture) {
  return std::to_string(texture.width) + " x " + std::to_string(texture.height);
}

}  // namespace

namespace sdl_journal {

// Objects made before a reset become unknown: destroying such a renderer is then a fault, while
// such a window or texture passes without one.
void Reset() {
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  journal.windows.clear();
  journal.renderers.clear();
  journal.textures.clear();
  journal.gone.clear();
  journal.faults.clear();
  journal.presents = 0;
  journal.texturesMade = 0;
}

// Returns a copy, made under the lock, so the caller can read it while other threads go on
// recording.
std::vector<std::string> Faults() {
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.faults;
}

int Presents() {
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.presents;
}

int TexturesMade() {
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  return journal.texturesMade;
}

}  // namespace sdl_journal

extern "C" {

SDL_Window* __wrap_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  SDL_Window* window = __real_SDL_CreateWindow(title, x, y, w, h, flags);
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  if (window) {
    journal.Made(window);
    journal.windows.insert(window);
  }
  return window;
}

void __wrap_SDL_DestroyWindow(SDL_Window* window) {
  Journal& journal = TheJournal();
  {
    // The lock covers only the bookkeeping. The mutex is not recursive, so holding it into SDL
    // would deadlock if SDL came back into a wrapper.
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.IsGone(window)) {
      journal.Fault("SDL_DestroyWindow", "the window was already destroyed");
      return;
    }
    // This fault does not stop the call. Destroying that renderer later adds a second one, as its
    // window is gone by then.
    for (const auto& [renderer, owner] : journal.renderers) {
      if (owner == window) journal.Fault("SDL_DestroyWindow", "its renderer is still alive");
    }
    // Marked before SDL frees it: marked afterwards, a new window that another thread got at the
    // same address could be taken for gone.
    if (journal.windows.erase(window) > 0) journal.gone.insert(window);
  }
  __real_SDL_DestroyWindow(window);
}

SDL_Renderer* __wrap_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  Journal& journal = TheJournal();
  {
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.IsGone(window)) {
      journal.Fault("SDL_CreateRenderer", "on a destroyed window");
      return nullptr;
    }
  }
  SDL_Renderer* renderer = __real_SDL_CreateRenderer(window, index, flags);
  std::lock_guard<std::mutex> lock(journal.mutex);
  if (renderer) {
    journal.Made(renderer);
    journal.renderers[renderer] = window;
  }
  return renderer;
}

SDL_Renderer* __wrap_SDL_CreateSoftwareRenderer(SDL_Surface* surface) {
  SDL_Renderer* renderer = __real_SDL_CreateSoftwareRenderer(surface);
  Journal& journal = TheJournal();
  std::lock_guard<std::mutex> lock(journal.mutex);
  if (renderer) {
    journal.Made(renderer);
    journal.renderers[renderer] = nullptr;  // draws into a surface, not a window
  }
  return renderer;
}

void __wrap_SDL_DestroyRenderer(SDL_Renderer* renderer) {
  Journal& journal = TheJournal();
  {
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.IsGone(renderer)) {
      journal.Fault("SDL_DestroyRenderer", "the renderer was already destroyed");
      return;
    }
    // An unknown renderer is a fault but is still destroyed, and is marked gone below so that a
    // second destroy is caught.
    auto found = journal.renderers.find(renderer);
    if (found == journal.renderers.end()) {
      journal.Fault("SDL_DestroyRenderer", "a renderer the journal never saw made");
    } else {
      if (journal.IsGone(found->second)) journal.Fault("SDL_DestroyRenderer", "its window was destroyed first");
      journal.renderers.erase(found);
    }
    // What is still alive on the renderer, SDL frees with it: its owner can no longer free it.
    for (auto texture = journal.textures.begin(); texture != journal.textures.end();) {
      if (texture->second.renderer != renderer) {
        ++texture;
        continue;
      }
      // A 4 by 2 texture left here gives "a texture of 4 x 2 was left to it"; its owner's later
      // SDL_DestroyTexture then finds it gone and is stopped. The text must be built before the
      // erase, which frees the record.
      journal.Fault("SDL_DestroyRenderer", "a texture of " + SizeOf(texture->second) + " was left to it");
      journal.gone.insert(texture->first);
      texture = journal.textures.erase(texture);
    }
    journal.gone.insert(renderer);
  }
  __real_SDL_DestroyRenderer(renderer);
}

SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  Journal& journal = TheJournal();
  {
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.IsGone(renderer)) {
      journal.Fault("SDL_CreateTexture", "on a destroyed renderer");
      return nullptr;
    }
  }
  SDL_Texture* texture = __real_SDL_CreateTexture(renderer, format, access, w, h);
  std::lock_guard<std::mutex> lock(journal.mutex);
  if (texture) {
    journal.Made(texture);
    journal.textures[texture] = TextureRecord{renderer, w, h};
    // Counts only textures SDL really made; a failed creation leaves the count alone.
    ++journal.texturesMade;
  }
  return texture;
}

void __wrap_SDL_DestroyTexture(SDL_Texture* texture) {
  Journal& journal = TheJournal();
  {
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.IsGone(texture)) {
      journal.Fault("SDL_DestroyTexture", "the texture was already freed");
      return;
    }
    if (journal.textures.erase(texture) > 0) journal.gone.insert(texture);
  }
  __real_SDL_DestroyTexture(texture);
}

SDL_Texture* __wrap_SDL_GetRenderTarget(SDL_Renderer* renderer) {
  Journal& journal = TheJournal();
  {
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.IsGone(renderer)) {
      journal.Fault("SDL_GetRenderTarget", "on a destroyed renderer");
      return nullptr;
    }
  }
  return __real_SDL_GetRenderTarget(renderer);
}

// The renderer is checked first and returns at once, so one call records at most one fault. The -1
// is SDL's own failure result, and a null texture passes through, since it selects the default
// target.
int __wrap_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
  Journal& journal = TheJournal();
  {
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.IsGone(renderer)) {
      journal.Fault("SDL_SetRenderTarget", "on a destroyed renderer");
      return -1;
    }
    if (journal.IsGone(texture)) {
      journal.Fault("SDL_SetRenderTarget", "to a freed texture");
      return -1;
    }
  }
  return __real_SDL_SetRenderTarget(renderer, texture);
}

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  {
    Journal& journal = TheJournal();
    std::lock_guard<std::mutex> lock(journal.mutex);
    // Counts calls on all renderers together, before SDL runs, so a frame shown twice adds 2.
    ++journal.presents;
  }
  __real_SDL_RenderPresent(renderer);
}

}  // extern "C"
