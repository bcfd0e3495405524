#include "game/stand_char_layout.h"

#include <algorithm>
#include <cmath>

namespace stand_char {
namespace {

struct BaseLineTerms {
  float above;  // the line at scale 0
  float below;  // how far it rises per unit of scale
};

constexpr BaseLineTerms kBaseLines[] = {{100.0f, 180.0f}, {180.0f, 180.0f}, {230.0f, 250.0f},
                                        {100.0f, 250.0f}, {100.0f, 250.0f}};

bool Stands(const PriorityRecord& record) { return record.position >= 0; }

}  // namespace

int32_t KindOf(const std::string& pictureName) {
  if (pictureName.empty()) return kNoKind;
  const char first = pictureName.front();
  return first >= 'a' && first <= 'e' ? first - 'a' : kNoKind;
}

float ScaleFactor(int32_t percent) { return static_cast<float>(percent / 100.0); }

int32_t BaseLine(int32_t kind, float scale, int32_t presetY) {
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kBaseLines))) return presetY;
  const BaseLineTerms& terms = kBaseLines[kind];
  const float above = terms.above * (1.0f - scale);
  const float rise = terms.below * scale;
  return static_cast<int32_t>(std::trunc(above - rise));
}

int32_t SpriteX(int32_t presetX, int32_t screenWidth) { return presetX + (screenWidth - kPictureWidth) / 2; }

std::array<int32_t, kPositionCount> ReorderPriorities(const std::array<PriorityRecord, kPositionCount>& records) {
  std::array<PriorityRecord, kPositionCount> sorted = records;
  std::stable_sort(sorted.begin(), sorted.end(), [](const PriorityRecord& a, const PriorityRecord& b) {
    return a.scalePercent != b.scalePercent ? a.scalePercent < b.scalePercent : a.priority < b.priority;
  });
  int32_t highest = -1;
  for (const PriorityRecord& record : sorted) highest = std::max(highest, record.priority);

  std::array<int32_t, kPositionCount> given;
  given.fill(-1);
  int32_t running = -1;
  // The first (smallest) keeps its priority.
  if (Stands(sorted[0])) {
    if (sorted[0].priority == highest) running = highest;
    given[static_cast<size_t>(sorted[0].position)] = sorted[0].priority;
  }
  // The second and third: level with the one before when they are its equal, else one above the
  // running value, else at least one above the one before.
  for (size_t i = 1; i + 1 < sorted.size(); ++i) {
    PriorityRecord& record = sorted[i];
    if (!Stands(record)) continue;
    const PriorityRecord& before = sorted[i - 1];
    int32_t priority = 0;
    if (record.scalePercent == before.scalePercent && record.priority == before.priority) {
      priority = record.priority;
      running = priority;
    } else if (running != -1) {
      running += 1;
      priority = running;
    } else {
      if (record.priority < before.priority + 1) record.priority = before.priority + 1;
      priority = record.priority;
      running = priority;
    }
    given[static_cast<size_t>(record.position)] = priority;
  }
  // The last (largest) goes over everything given so far.
  const PriorityRecord& last = sorted.back();
  if (Stands(last)) given[static_cast<size_t>(last.position)] = running != -1 ? running + 1 : last.priority;
  return given;
}

}  // namespace stand_char
