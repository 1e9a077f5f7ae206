// A stable radix sort on x in three passes, then the runs of equal x sorted by y, z and index:
// meshes mostly hold few vertices of exactly equal x, so the comparison sort sees short runs.
#include "graphics/position_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

uint32_t gs_order_key(float f)
{
    const uint32_t bits = std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

kiv::platform::ScratchVector<GSsortedpoint> gs_position_sort(const float *xyz, size_t count)
{
    kiv::platform::ScratchVector<GSsortedpoint> a(count), b(count);
    for (size_t i = 0; i < count; ++i)
        a[i] = {{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]}, static_cast<uint32_t>(i)};

    constexpr int kDigits[3][2] = {{0, 11}, {11, 11}, {22, 10}};  // shift, bits
    for (const auto &[shift, bits] : kDigits) {
        const uint32_t mask = (1u << bits) - 1;
        auto digit = [shift, mask](const GSsortedpoint &e) { return (gs_order_key(e.p[0]) >> shift) & mask; };
        std::array<size_t, 2048> start{};
        for (const GSsortedpoint &e : a) ++start[digit(e)];
        if (count > 0 && start[digit(a[0])] == count) continue;  // one digit value: order kept
        size_t sum = 0;
        for (size_t &s : start) sum += std::exchange(s, sum);
        for (const GSsortedpoint &e : a) b[start[digit(e)]++] = e;
        a.swap(b);
    }

    auto rest_less = [](const GSsortedpoint &l, const GSsortedpoint &r) {
        const uint32_t ly = gs_order_key(l.p[1]), ry = gs_order_key(r.p[1]);
        if (ly != ry) return ly < ry;
        const uint32_t lz = gs_order_key(l.p[2]), rz = gs_order_key(r.p[2]);
        if (lz != rz) return lz < rz;
        return l.index < r.index;
    };
    for (size_t first = 0; first < count;) {
        const uint32_t x = gs_order_key(a[first].p[0]);
        size_t end = first + 1;
        while (end < count && gs_order_key(a[end].p[0]) == x) ++end;
        if (end - first > 1) std::sort(a.begin() + std::ptrdiff_t(first), a.begin() + std::ptrdiff_t(end), rest_less);
        first = end;
    }
    return a;
}
