// Generated sample contents for tests and benchmarks of the data formats: prose-like text,
// picture-like 32-bit pixels (flat cells with borders, gradients with a little noise) and noise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using SampleBytes = std::vector<uint8_t>;

SampleBytes TextLike(size_t size, uint32_t seed);
SampleBytes PictureLike(size_t width, size_t height, uint32_t seed);
SampleBytes RandomBytes(size_t size, uint32_t seed);
