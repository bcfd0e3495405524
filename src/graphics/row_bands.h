// Large blits split into bands of rows that run side by side: a full stage of standing characters
// cross-fading mixes some hundred thousand pixels a character each tick. Small areas, a call made
// while another split is running and a call from inside a band stay on the calling thread.
#pragma once
#include <cstdint>
#include <functional>

namespace blit {

// The least number of pixels worth handing to other threads.
constexpr int64_t kSplitPixels = 1 << 16;

// Calls work(firstRow, endRow) over bands that together cover rows 0..rows-1 once each, and
// returns when every band is done. The bands run on the calling thread and the helpers; work must
// touch only its own rows.
void ForRowBands(int32_t rows, int32_t rowPixels, const std::function<void(int32_t, int32_t)>& work);

// How many threads (the caller included) the bands run on: 1 on a single core.
int RowBandThreads();

}  // namespace blit
