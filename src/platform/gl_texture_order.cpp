#include "platform/gl_texture_order.h"

#include <SDL_opengl.h>

#include <cstring>

namespace platform::host {

bool GlTextureOrder::Usable(SDL_Renderer* renderer) {
  if (probed_ == renderer) return texImage_ != nullptr;
  probed_ = renderer;
  getLevelParameter_ = nullptr;
  texImage_ = nullptr;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengl") != 0) return false;
  auto getLevelParameter = reinterpret_cast<GetTexLevelParameter>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
  auto texImage = reinterpret_cast<TexImage2D>(SDL_GL_GetProcAddress("glTexImage2D"));
  if (!getLevelParameter || !texImage) return false;
  getLevelParameter_ = getLevelParameter;
  texImage_ = texImage;
  return true;
}

void GlTextureOrder::MatchPixels(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height) {
  if (!renderer || !texture || !Usable(renderer)) return;
  Uint32 format = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 || format != SDL_PIXELFORMAT_ARGB8888) return;
  // Binding makes the renderer's context current and ends SDL's queued drawing first.
  float scaleX = 0, scaleY = 0;
  if (SDL_GL_BindTexture(texture, &scaleX, &scaleY) != 0) return;
  // Only a 2D texture of exactly this size in RGBA8 is the one this is for: SDL makes rectangle
  // textures, or larger ones, where the GL needs them.
  int shownWidth = 0, shownHeight = 0, internal = 0;
  getLevelParameter_(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &shownWidth);
  getLevelParameter_(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &shownHeight);
  getLevelParameter_(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
  if (scaleX == 1.0f && scaleY == 1.0f && shownWidth == width && shownHeight == height && internal == GL_RGBA8) {
    // A failed call leaves the texture as it was.
    texImage_(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  }
  SDL_GL_UnbindTexture(texture);
}

}  // namespace platform::host
