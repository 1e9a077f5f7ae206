// Points sorted by position, for welding: by x, then y, then z, equal positions by index.
#pragma once

#include "platform/large_pages.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// A point with its index in the input. The coordinates are the input's, bit for bit.
struct GSsortedpoint {
    float p[3];
    uint32_t index;
};

// Total order on floats (non-numbers at the ends), with -0 equal to +0.
inline uint32_t gs_order_key(float f)
{
    const uint32_t bits = std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// The points (x, y, z floats, three per point; fewer than 2^32 of them) in order of
// (gs_order_key(x), gs_order_key(y), gs_order_key(z), index).
kiv::platform::ScratchVector<GSsortedpoint> gs_position_sort(const float *xyz, size_t count);
// The same into out, with scratch for working space: for callers that keep both arrays.
void gs_position_sort(const float *xyz, size_t count, kiv::platform::ScratchVector<GSsortedpoint> &out,
                      kiv::platform::ScratchVector<GSsortedpoint> &scratch);
