#include "game/twirl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace twirl {

// The vector forms, in twirl_avx2.cpp; false when the processor lacks AVX2.
bool TurnsOfRowAvx2(int32_t k, int32_t qy, int32_t first, int32_t count, int32_t* sines, int32_t* cosines);
bool TwirlRowAvx2(const RowJob& job);

namespace {

// Turns whose angle is larger than this are worked out one by one: the vector form reduces the
// angle with a three-part pi / 2, exact to well past this (only the centre pixel, at distance 0,
// has a larger angle: k / 0.000001).
constexpr double kLargestVectorAngle = 1.0e5;

struct LayerHold {
  explicit LayerHold(ILayer* layer) : layer_(layer), held_(layer && layer->Lock() == 0) {}
  ~LayerHold() {
    if (held_) layer_->Unlock();
  }
  LayerHold(const LayerHold&) = delete;
  LayerHold& operator=(const LayerHold&) = delete;
  bool Held() const { return held_; }

 private:
  ILayer* layer_;
  bool held_;
};

}  // namespace

Turn TurnAt(int32_t k, int32_t qx, int32_t qy) {
  const double distance = std::sqrt(static_cast<double>(qx) * qx + static_cast<double>(qy) * qy);
  const double angle = k / (distance + 0.000001);
  return Turn{static_cast<int32_t>(std::sin(angle) * 256), static_cast<int32_t>(std::cos(angle) * 256)};
}

namespace {

// TurnAt for qx = from .. count - 1, into sines[qx] and cosines[qx].
void ScalarTurns(int32_t k, int32_t qy, int32_t from, int32_t count, int32_t* sines, int32_t* cosines) {
  for (int32_t qx = from; qx < count; ++qx) {
    const Turn turn = TurnAt(k, qx, qy);
    sines[qx] = turn.s;
    cosines[qx] = turn.c;
  }
}

}  // namespace

void TurnsOfRowScalar(int32_t k, int32_t qy, int32_t count, int32_t* sines, int32_t* cosines) {
  ScalarTurns(k, qy, 0, count, sines, cosines);
}

void TurnsOfRow(int32_t k, int32_t qy, int32_t count, int32_t* sines, int32_t* cosines) {
  if (count <= 0) return;
  // The centre pixel's angle is beyond the vector form: it is worked out alone.
  const int32_t first = qy == 0 ? 1 : 0;
  ScalarTurns(k, qy, 0, first, sines, cosines);
  // The point of the row nearest the centre has the largest angle.
  const double nearest = std::max(qy, first);
  if (first < count && k / (nearest + 0.000001) < kLargestVectorAngle &&
      TurnsOfRowAvx2(k, qy, first, count - first, sines + first, cosines + first)) {
    return;
  }
  ScalarTurns(k, qy, first, count, sines, cosines);
}

void TwirlRowScalar(const RowJob& job, int32_t from) {
  for (int32_t x = from; x < job.width; ++x) {
    const int32_t dx = x - kCentreX;
    const auto q = static_cast<size_t>(std::abs(dx));
    const int32_t s = job.sines[q], c = job.cosines[q];
    const int32_t fromX = std::clamp(kCentreX + ((dx * c + job.dy * s) >> 8), 0, job.right);
    const int32_t fromY = std::clamp(kCentreY + ((job.dy * c - dx * s) >> 8), 0, job.bottom);
    const uint32_t colour = job.first[fromY * job.pitch + fromX];
    job.out[x] = (job.out[x] & 0xFF000000u) | (colour & 0x00FFFFFFu);
  }
}

void TwirlRow(const RowJob& job) {
  if (!TwirlRowAvx2(job)) TwirlRowScalar(job);
}

void Draw(ILayer* source, ILayer* output, int32_t strength) {
  if (!source || !output || output == source) return;
  LayerHold sourceHold(source);
  LayerHold outputHold(output);
  if (!sourceHold.Held() || !outputHold.Held()) return;
  if (!source->GetBits() || !output->GetBits()) return;
  source->LimitChange(0, 0, 0, 0);
  // What is written lies inside the output; what is read, inside the source.
  const int32_t width = std::min(kWidth, output->GetWidth());
  const int32_t height = std::min(kHeight, output->GetHeight());
  const int32_t right = std::min(kWidth, source->GetWidth()) - 1;
  const int32_t bottom = std::min(kHeight, source->GetHeight()) - 1;
  if (width <= 0 || height <= 0 || right < 0 || bottom < 0) return;
  output->LimitChange(0, 0, width, height);
  const auto* first = reinterpret_cast<const uint32_t*>(source->GetPixelAddress(0, 0));
  const intptr_t pitch = source->GetPitch() / 4;  // negative for a picture stored bottom row first
  auto outputRow = [&](int32_t y) { return reinterpret_cast<uint32_t*>(output->GetPixelAddress(0, y)); };
  if (strength == 0) {
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* from = first + std::min(y, bottom) * pitch;
      uint32_t* row = outputRow(y);
      for (int32_t x = 0; x < width; ++x) row[x] = from[std::min(x, right)];
    }
    return;
  }
  const int32_t k = 4 * strength;
  // Offsets from the centre run from -640 to 639 and from -360 to 359. The turns of the distances
  // at one qy serve the rows 360 - qy and 360 + qy.
  std::vector<int32_t> sines(kCentreX + 1), cosines(kCentreX + 1);
  for (int32_t qy = 0; qy <= kCentreY; ++qy) {
    TurnsOfRow(k, qy, kCentreX + 1, sines.data(), cosines.data());
    const int32_t dys[2] = {-qy, qy};
    for (int32_t side = 0; side < (qy == 0 ? 1 : 2); ++side) {
      const int32_t y = kCentreY + dys[side];
      if (y >= height) continue;
      TwirlRow(RowJob{sines.data(), cosines.data(), dys[side], width, right, bottom, first, pitch, outputRow(y)});
    }
  }
}

}  // namespace twirl
