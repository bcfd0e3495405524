#include "platform/imgui_mapped_face.h"

#include <cstdio>

#include "platform/font_lookup.h"

namespace platform::host {

ImFont* MappedImGuiFace::Add(const std::string& family, float size, const ImWchar* ranges, bool merge) {
  Release();
  const auto path = FindFontFile(family);
  if (!path) return nullptr;
  file_ = MapFontFile(*path);
  if (!file_) return nullptr;
  // The atlas copies data it does not own: it is told it owns the mapping, and Release makes it
  // let go before the context frees it.
  ImFontConfig config;
  config.FontDataOwnedByAtlas = true;
  config.MergeMode = merge;
  const size_t slash = path->find_last_of('/');
  const char* name = path->c_str() + (slash == std::string::npos ? 0 : slash + 1);
  std::snprintf(config.Name, sizeof config.Name, "%s, %.0fpx", name, static_cast<double>(size));
  // The atlas only reads the bytes, though it asks for them unqualified.
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(file_->data()),
                                                    static_cast<int>(file_->size()), size, &config, ranges);
}

void MappedImGuiFace::Release() {
  if (!file_) return;
  if (ImGui::GetCurrentContext()) {
    for (ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
      if (config.FontData == file_->data()) {
        config.FontData = nullptr;
        config.FontDataOwnedByAtlas = false;
      }
    }
  }
  file_.reset();
}

}  // namespace platform::host
