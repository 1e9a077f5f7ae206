// A stable radix sort on x in three passes, then the runs of equal x ordered by y, z and
// index: short runs by comparisons, long ones (grid-like parts, where whole planes share an
// x) by stable radix passes on z and then y.
#include "graphics/position_sort.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Points = kiv::platform::ScratchVector<GSsortedpoint>;

constexpr size_t kRadixRun = 64;  // runs longer than this are radix sorted

// Stable sort of a[first, end) by gs_order_key of coordinate k, through b (same size as a),
// in digits of the given width: wide digits for many points, narrow ones for a run of a few
// hundred, where clearing and summing the counts would cost more than the points.
template <int Bits>
void radix_by(Points &a, Points &b, size_t first, size_t end, int k)
{
    constexpr uint32_t mask = (1u << Bits) - 1;
    for (int shift = 0; shift < 32; shift += Bits) {
        auto digit = [shift, k](const GSsortedpoint &e) { return (gs_order_key(e.p[k]) >> shift) & mask; };
        std::array<size_t, mask + 1> start{};
        for (size_t i = first; i < end; ++i) ++start[digit(a[i])];
        if (start[digit(a[first])] == end - first) continue;  // one digit value: order kept
        size_t sum = first;
        for (size_t &s : start) sum += std::exchange(s, sum);
        for (size_t i = first; i < end; ++i) b[start[digit(a[i])]++] = a[i];
        if (end - first == a.size())
            a.swap(b);
        else
            std::copy(b.begin() + std::ptrdiff_t(first), b.begin() + std::ptrdiff_t(end), a.begin() + std::ptrdiff_t(first));
    }
}

}  // namespace

kiv::platform::ScratchVector<GSsortedpoint> gs_position_sort(const float *xyz, size_t count)
{
    Points a, b;
    gs_position_sort(xyz, count, a, b);
    return a;
}

void gs_position_sort(const float *xyz, size_t count, Points &a, Points &b)
{
    a.resize(count);
    b.resize(count);
    for (size_t i = 0; i < count; ++i)
        a[i] = {{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]}, static_cast<uint32_t>(i)};
    if (count == 0) return;
    radix_by<11>(a, b, 0, count, 0);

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
        if (end - first > kRadixRun) {
            // Stable passes keep the index order the x pass left among equal positions.
            radix_by<8>(a, b, first, end, 2);
            radix_by<8>(a, b, first, end, 1);
        } else if (end - first > 1) {
            std::sort(a.begin() + std::ptrdiff_t(first), a.begin() + std::ptrdiff_t(end), rest_less);
        }
        first = end;
    }
}
