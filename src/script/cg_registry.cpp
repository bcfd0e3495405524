/*
 * Finds the CG that the pictures now on screen make up and marks it seen. SetBasePicture has to
 * come first, since it empties the shared layer names; SetLayerName then fills places, and
 * RegisterCombination compares both with the CG table. An empty base_ stands for no CG picture and
 * makes registering do nothing.
 */
#include "script/cg_registry.h"

#include <utility>

#include "frame/exceptions.h"
#include "platform/text_codec.h"
#include "script/script_flags.h"

namespace {

// The layers on screen, named by whoever put them there: one table for every registry.
std::array<std::string, cg_table::kLayers>& LayerNames() {
  static std::array<std::string, cg_table::kLayers> names;
  return names;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const char* b) {
  const std::string other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(other[i])) return false;
  }
  return true;
}

bool IsCGPicture(const std::string& name) {
  return name.size() >= 2 && LowerAscii(name[0]) == 'h' && LowerAscii(name[1]) == 'g';
}

// The names that are set, moved to the front in their order.
void Compact(std::array<std::string, cg_table::kLayers>& names) {
  // next never passes the name being looked at, so a swap pulls a set name into the first gap: "",
  // "a", "", "b" becomes "a", "b", "", "".
  size_t next = 0;
  for (std::string& name : names) {
    if (!name.empty()) std::swap(names[next++], name);
  }
}

// An empty name needs a null place in the row and a set name an equal one, so one layer too many
// or too few rules the row out.
bool LayersMatch(const std::array<std::string, cg_table::kLayers>& names, const cg_table::CGRow& row) {
  for (size_t k = 0; k < cg_table::kLayers; ++k) {
    const char* layer = row.layers[k];
    if (names[k].empty() ? layer != nullptr : (layer == nullptr || !SameName(names[k], layer))) return false;
  }
  return true;
}

}  // namespace

void CCGRegistry::SetBasePicture(const std::string& name) {
  for (std::string& layer : LayerNames()) layer.clear();
  base_.clear();
  const std::string kept = name.substr(0, kMaxNameBytes);
  if (IsCGPicture(kept)) base_ = kept;
}

void CCGRegistry::SetLayerName(const std::string& name, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(cg_table::kLayers)) return;
  LayerNames()[static_cast<size_t>(index)] = name;
}

void CCGRegistry::RegisterCombination(CScriptFlags& flags) {
  if (base_.empty()) return;
  // In a passage where everything counts as read and saving is barred nothing is registered.
  constexpr size_t kNoSave = CScriptFlags::kValueNoSave;
  if (kNoSave < flags.values.size() && flags.values[kNoSave].integer == 1) return;
  // Set before the search, so the gallery flag stays set even when no CG matches and the CString
  // is thrown.
  if (cg_table::kGalleryOpenFlag < static_cast<int32_t>(flags.byteFlags.size())) {
    flags.byteFlags[cg_table::kGalleryOpenFlag] = 1;
  }
  // Compacted in a copy: the shared table keeps its names at the places they were given.
  layers_ = LayerNames();
  Compact(layers_);
  for (const cg_table::CGRow& row : cg_table::CGRows()) {
    // The end row is left before its picture is looked at.
    if (row.number == cg_table::kEnd) break;
    if (SameName(base_, row.picture) && LayersMatch(layers_, row)) {
      cg_table::SetSeen(flags, row.number);
      return;
    }
  }
  throw CString(platform::Sjis(kNoMatchUtf8));
}
