// A face file handed to a Dear ImGui font atlas without a copy: the file is mapped rather than
// read, so the few glyphs an atlas takes cost only the pages they touch, and the mapping is the
// one the text's faces share.
#pragma once
#include <imgui.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/mapped_font_file.h"

namespace platform::host {

class MappedImGuiFace {
 public:
  MappedImGuiFace() = default;
  MappedImGuiFace(const MappedImGuiFace&) = delete;
  MappedImGuiFace& operator=(const MappedImGuiFace&) = delete;
  ~MappedImGuiFace() { Release(); }

  // Adds the face that fontconfig gives for the family (for Japanese text) to the current
  // context's atlas, with the ranges (kept alive by the caller until the atlas is built); null
  // when the face cannot be had. Merged, it only adds the characters the font added last lacks.
  ImFont* Add(const std::string& family, float size, const ImWchar* ranges, bool merge = false);
  // Takes the mapping back from the current context's atlas and unmaps it: call it while the
  // atlas's context is current and before the context goes.
  void Release();

 private:
  std::shared_ptr<const MappedFontFile> file_;
};

}  // namespace platform::host
