// The byte order of SDL's OpenGL textures. SDL gives its 32-bit textures the sized format RGBA8,
// which Mesa keeps in RGBA byte order: every upload of our BGRA pixels is then reordered pixel by
// pixel, at about a tenth of the speed of a copy (1.3 ms against 0.1 ms for 1200 x 1000 pixels on
// the software rasteriser). Given the unsized format together with BGRA pixels, Mesa keeps the
// texture in the pixels' own order and an upload is a copy. Nothing else about the texture changes:
// SDL goes on uploading, drawing and drawing into it as before.
#pragma once
#include <SDL.h>

namespace platform::host {

class GlTextureOrder {
 public:
  // Gives a texture just made on the renderer (width by height, as SDL made it) storage in the
  // order of its pixels, where the renderer is SDL's OpenGL one and the texture is the plain 2D
  // RGBA8 texture it is expected to be; leaves it as SDL made it otherwise. The texture's contents
  // are undefined afterwards, as those of a texture just made are.
  void MatchPixels(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height);

 private:
  using GetTexLevelParameter = void (*)(unsigned target, int level, unsigned name, int* value);
  using TexImage2D = void (*)(unsigned target, int level, int internalFormat, int width, int height, int border,
                              unsigned format, unsigned type, const void* pixels);

  bool Usable(SDL_Renderer* renderer);

  SDL_Renderer* probed_ = nullptr;  // the renderer the functions below are for
  GetTexLevelParameter getLevelParameter_ = nullptr;
  TexImage2D texImage_ = nullptr;
};

}  // namespace platform::host
