#include "platform/imgui_mapped_face.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/font_lookup.h"

namespace platform::host {

ImFont* MappedImGuiFace::Add(const std::string& family, float size, const ImWchar* ranges, bool merge) {
  Release();
  const auto path = FindFontFile(family);
  if (!path) return nullptr;
  const int descriptor = open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && status.st_size > 0) {
    void* data = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (data != MAP_FAILED) {
      data_ = data;
      size_ = static_cast<size_t>(status.st_size);
    }
  }
  close(descriptor);
  if (!data_) return nullptr;
  // The atlas copies data it does not own: it is told it owns the mapping, and Release makes it
  // let go before the context frees it.
  ImFontConfig config;
  config.FontDataOwnedByAtlas = true;
  config.MergeMode = merge;
  const size_t slash = path->find_last_of('/');
  const char* name = path->c_str() + (slash == std::string::npos ? 0 : slash + 1);
  std::snprintf(config.Name, sizeof config.Name, "%s, %.0fpx", name, static_cast<double>(size));
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data_, static_cast<int>(size_), size, &config, ranges);
}

void MappedImGuiFace::Release() {
  if (!data_) return;
  if (ImGui::GetCurrentContext()) {
    for (ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
      if (config.FontData == data_) {
        config.FontData = nullptr;
        config.FontDataOwnedByAtlas = false;
      }
    }
  }
  munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform::host
