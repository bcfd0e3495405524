#include "effects/twirl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace twirl {

// The vector forms, in twirl_avx2.cpp; false when the processor lacks AVX2 (for the turns, AVX2 and
// FMA) or, for the turns, the strength is beyond the range they are made for.
bool TurnsFromAvx2(int32_t k, int32_t qy, int32_t from, uint32_t* row);
bool TwirlRowAvx2(const RowJob& job);

namespace {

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

void ScalarTurnsFrom(int32_t k, int32_t qy, int32_t from, uint32_t* row) {
  for (int32_t qx = from; qx < kTurnColumns; ++qx) row[qx] = Pack(TurnAt(k, qx, qy));
}

// Fills the quarter's table a row at a time, each row from the given filler for qx from a multiple
// of 8 at or below qy on; left of that the turns are those of the mirrored pixels (qy, qx), already
// in the rows above, which saves nearly a third of the sines and cosines.
template <typename Filler>
void FillQuarter(uint32_t* table, Filler fill) {
  for (int32_t qy = 0; qy < kTurnRows; ++qy) {
    uint32_t* row = table + static_cast<size_t>(qy) * kTurnStride;
    const int32_t from = qy / 8 * 8;
    for (int32_t qx = 0; qx < from; ++qx) row[qx] = table[static_cast<size_t>(qx) * kTurnStride + qy];
    fill(qy, from, row);
  }
}

}  // namespace

Turn TurnAt(int32_t k, int32_t qx, int32_t qy) {
  const double distance = std::sqrt(static_cast<double>(qx) * qx + static_cast<double>(qy) * qy);
  const double angle = k / (distance + 0.000001);
  return Turn{static_cast<int32_t>(std::sin(angle) * 256), static_cast<int32_t>(std::cos(angle) * 256)};
}

uint32_t Pack(Turn turn) {
  return static_cast<uint32_t>(turn.s) << 16 | (static_cast<uint32_t>(turn.c) & 0xFFFFu);
}

Turn Unpack(uint32_t packed) {
  return Turn{static_cast<int16_t>(packed >> 16), static_cast<int16_t>(packed & 0xFFFFu)};
}

void QuarterTurnsScalar(int32_t k, uint32_t* table) {
  FillQuarter(table, [k](int32_t qy, int32_t from, uint32_t* row) { ScalarTurnsFrom(k, qy, from, row); });
}

void QuarterTurns(int32_t k, uint32_t* table) {
  FillQuarter(table, [k](int32_t qy, int32_t from, uint32_t* row) {
    if (!TurnsFromAvx2(k, qy, from, row)) ScalarTurnsFrom(k, qy, from, row);
  });
}

void TwirlRowScalar(const RowJob& job, int32_t from) {
  for (int32_t x = from; x < job.width; ++x) {
    const int32_t dx = x - kCentreX;
    const Turn turn = Unpack(job.turns[std::abs(dx)]);
    const int32_t fromX = std::clamp(kCentreX + ((dx * turn.c + job.dy * turn.s) >> 8), 0, job.right);
    const int32_t fromY = std::clamp(kCentreY + ((job.dy * turn.c - dx * turn.s) >> 8), 0, job.bottom);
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
  // Kept from one draw to the next: the effect draws every frame, and a fresh megabyte would cost
  // its page faults each time.
  thread_local std::vector<uint32_t> turns(kTurnTableSize);
  QuarterTurns(4 * strength, turns.data());
  // The rows in the output's memory order, which the processor's prefetcher follows best.
  const bool upward = output->GetPitch() < 0;
  for (int32_t i = 0; i < height; ++i) {
    const int32_t y = upward ? height - 1 - i : i;
    const int32_t dy = y - kCentreY;
    TwirlRow(RowJob{turns.data() + static_cast<size_t>(std::abs(dy)) * kTurnStride, dy, width, right, bottom, first,
                    pitch, outputRow(y)});
  }
}

}  // namespace twirl
