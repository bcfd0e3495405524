// How the story marks a CG seen: whoever puts a full-screen picture on the screen names it as the
// base picture, and each overlay layer by its place; registering the combination then finds the CG
// made of that picture and those layers and sets its seen bit. The game parts keep one registry
// for the screen-picture command, and the expression sequences one of their own. The layer names
// are one table for every registry: whichever names a layer names it for all.
//
// Names compare without regard to ASCII case. A picture whose name does not begin with "hg" is no
// CG picture: registering then does nothing, and so does registering in a passage in which
// everything counts as read (value 69 at 1).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "script/cg_table.h"

class CScriptFlags;

class CCGRegistry {
 public:
  // What registering throws (as a CString) when no CG matches.
  static constexpr const char* kNoMatchUtf8 = "この組み合わせは登録出来ません";
  // The longest picture name kept; a longer one is cut there (and matches no CG).
  static constexpr size_t kMaxNameBytes = 259;

  // The picture now on screen; every layer name is emptied.
  void SetBasePicture(const std::string& name);
  // The layer at a place 0-6; another place is no layer and is passed over.
  static void SetLayerName(const std::string& name, int32_t index);
  // Marks the CG of the picture and its layers seen, opening the gallery (byte flag 3002) first;
  // throws a CString (Shift-JIS) when no CG matches.
  void RegisterCombination(CScriptFlags& flags);
  // Marks CG n seen, as if the story had shown it.
  static void SetSeenBit(CScriptFlags& flags, uint32_t number) { cg_table::SetSeen(flags, number); }

  const std::string& GetBasePicture() const { return base_; }
  // The layer names the last registration compared, set ones moved to the front.
  const std::array<std::string, cg_table::kLayers>& GetComparedLayers() const { return layers_; }

 private:
  std::string base_;
  std::array<std::string, cg_table::kLayers> layers_;
};
