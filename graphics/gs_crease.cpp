// Crease-angle smoothing of corner normals, vertex by vertex. Corners with equal normals are
// handled once; many distinct normals at one vertex (a fan's apex) are joined through a grid
// on the unit sphere instead of all pairs.
#include "graphics/gs_crease.h"

#include "graphics/gs_corner_views.h"
#include "graphics/gs_scratch.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <optional>
#include <utility>
#include <map>
#include <span>

namespace {

constexpr size_t kPairwiseLimit = 48;

struct Direction {
    double n[3];        // the given normal
    double square;      // its squared length
    double u[3];        // unit direction: worked out for crowded vertices only
    size_t first, end;  // its corners in the vertex's corner list
    double weight;      // their number
};

// Whether two directions lie less than the crease apart, that is n_a . n_b > cosc |n_a| |n_b|,
// compared in squares so that no direction needs a square root or a division. ccos is cosc
// squared; the products of float normals stay exact or nearly so in doubles.
bool within(const Direction &a, const Direction &b, double cosc, double ccos)
{
    const double d = a.n[0] * b.n[0] + a.n[1] * b.n[1] + a.n[2] * b.n[2];
    const double bound = ccos * a.square * b.square;
    return cosc >= 0.0 ? d > 0.0 && d * d > bound : d >= 0.0 || d * d < bound;
}

struct UnionFind {
    std::vector<int> parent;
    // Starts over with n separate members, keeping the storage.
    void reset(size_t n)
    {
        parent.resize(n);
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int i)
    {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(int a, int b) { parent[find(a)] = find(b); }
};

double dot(const Direction &a, const Direction &b)
{
    return a.u[0] * b.u[0] + a.u[1] * b.u[1] + a.u[2] * b.u[2];
}

// Some pair across two groups of directions with a dot product above cosc (closer than
// chord), or none.
// Each side is walked outwards from the other's centre, and the triangle inequality stops a
// walk once nothing further can be close: only the directions near the border are tried.
std::optional<std::pair<int, int>> close_pair(const std::vector<Direction> &dirs, const std::vector<int> &a,
                                              const std::vector<int> &b, double chord, double cosc)
{
    auto centre = [&](const std::vector<int> &g) {
        std::array<double, 3> c{};
        for (int i : g)
            for (int k = 0; k < 3; ++k) c[size_t(k)] += dirs[size_t(i)].u[k] / double(g.size());
        return c;
    };
    auto dist = [](const double *p, const double *q) {
        return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    };
    const std::array<double, 3> ca = centre(a), cb = centre(b);
    // Members with their distance to the other group's centre, nearest first.
    auto ordered = [&](const std::vector<int> &g, const std::array<double, 3> &c) {
        std::vector<std::pair<double, int>> r;
        r.reserve(g.size());
        for (int i : g) r.emplace_back(dist(dirs[size_t(i)].u, c.data()), i);
        std::sort(r.begin(), r.end());
        return r;
    };
    const auto oa = ordered(a, cb), ob = ordered(b, ca);
    const double slack = chord + 1e-9;  // lower bounds, kept safe from rounding
    double radius_b = 0.0;
    for (int i : b) radius_b = std::max(radius_b, dist(dirs[size_t(i)].u, cb.data()));
    for (const auto &[da, i] : oa) {
        if (da - radius_b >= slack) break;  // every later member of a is farther still
        const double to_ca = dist(dirs[size_t(i)].u, ca.data());
        for (const auto &[db, j] : ob) {
            if (db - to_ca >= slack) break;  // |b - ca| - |a - ca| bounds |a - b| from below
            if (dot(dirs[size_t(i)], dirs[size_t(j)]) > cosc) return std::pair{i, j};
        }
    }
    return std::nullopt;
}

// Labels every direction with the first direction of its group: the groups are those the
// relation "closer than the crease" joins transitively. Few directions are searched from
// each group's first outwards, which tests only pairs that can still join something: on a
// smooth surface one pass over the others gathers them all.
void label_few(const std::vector<Direction> &dirs, double cosc, std::vector<int> &group, std::vector<int> &stack)
{
    const double ccos = cosc * cosc;
    const size_t m = dirs.size();
    group.assign(m, -1);
    size_t left = m;  // directions without a group: once none are, the searches stop
    for (size_t i = 0; i < m && left > 0; ++i) {
        if (group[i] >= 0) continue;
        group[i] = int(i);
        --left;
        stack.assign(1, int(i));
        while (!stack.empty() && left > 0) {
            const Direction &a = dirs[size_t(stack.back())];
            stack.pop_back();
            for (size_t j = i + 1; j < m; ++j)
                if (group[j] < 0 && within(a, dirs[j], cosc, ccos)) {
                    group[j] = int(i);
                    --left;
                    stack.push_back(int(j));
                }
        }
    }
}

// Joins the directions of a crowded vertex through a grid of cells on the unit sphere.
void join_close(std::vector<Direction> &dirs, UnionFind &uf, double cosc, double crease)
{
    const size_t m = dirs.size();
    for (Direction &d : dirs) {
        const double len = std::sqrt(d.square);
        for (int k = 0; k < 3; ++k) d.u[k] = d.n[k] / len;
    }
    // Unit vectors less than crease apart lie closer than its chord. Cells whose diagonal is
    // shorter than the chord join all their members at once; two cells are joined as soon
    // as one pair across them is close enough, which leaves few pairs to test.
    const double chord = 2.0 * std::sin(std::min(crease, 180.0) * std::numbers::pi / 360.0);
    const double cell = std::max(0.999 * chord / std::sqrt(3.0), 1e-9);
    const int reach = static_cast<int>(std::ceil(chord / cell));
    auto coord = [cell](double u) { return static_cast<int64_t>(std::floor(u / cell)); };
    std::map<std::array<int64_t, 3>, std::vector<int>> cells;
    for (size_t i = 0; i < m; ++i) {
        std::vector<int> &members = cells[{coord(dirs[i].u[0]), coord(dirs[i].u[1]), coord(dirs[i].u[2])}];
        if (!members.empty()) uf.join(int(i), members.front());
        members.push_back(int(i));
    }
    for (const auto &[key, members] : cells)
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dz = -reach; dz <= reach; ++dz) {
                    const std::array<int64_t, 3> other = {key[0] + dx, key[1] + dy, key[2] + dz};
                    if (!(key < other)) continue;
                    const auto it = cells.find(other);
                    if (it == cells.end() || uf.find(members.front()) == uf.find(it->second.front())) continue;
                    if (const auto pair = close_pair(dirs, members, it->second, chord, cosc)) uf.join(pair->first, pair->second);
                }
}

// Each thread keeps its scratch arrays for the next mesh.
struct UsableTag;
struct RankTag;
struct StartTag;
struct BucketOfTag;
struct ByCornerTag;

template <class Corners>
void smooth(const Corners &corners, size_t nvertices, std::vector<float> &normals, float crease)
{
    const size_t nn = normals.size() / 3;
    // Whether each normal is a usable direction, decided in one pass over the table: the
    // corners then test a byte each instead of reading their normals twice.
    GSscratch<kiv::platform::ScratchVector<uint8_t>, UsableTag> usable;
    usable->resize(nn);
    for (size_t i = 0; i < nn; ++i) {
        const float *n = &normals[3 * i];
        (*usable)[i] = n[0] < GS_NO_NORMAL && std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]) &&
                       (n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f);
    }
    auto given = [&, &usable = *usable](const GScorner &c) {
        return c.normal >= 0 && size_t(c.normal) < nn && c.vertex >= 0 && size_t(c.vertex) < nvertices &&
               usable[size_t(c.normal)];
    };

    // Corners bucketed by vertex (counting sort). Buckets are laid out in order of each
    // vertex's first corner: corners that come close together in the list share vertices, so
    // filling the buckets, reading the corners' normals and handing the results back stay
    // within a small moving window of memory instead of reaching all over it. The order of
    // the buckets changes nothing but where new normals are appended. The counting pass notes
    // each corner's bucket, so that filling reads those in order instead of the corners again.
    constexpr uint32_t none = UINT32_MAX;
    GSscratch<kiv::platform::ScratchVector<int>, RankTag> rank_scratch;
    GSscratch<kiv::platform::ScratchVector<uint32_t>, StartTag> start_scratch;
    GSscratch<kiv::platform::ScratchVector<uint32_t>, BucketOfTag> bucket_of_scratch;
    kiv::platform::ScratchVector<int> &rank = *rank_scratch;
    kiv::platform::ScratchVector<uint32_t> &start = *start_scratch;
    kiv::platform::ScratchVector<uint32_t> &bucket_of = *bucket_of_scratch;
    rank.assign(nvertices, -1);
    start.reserve(nvertices + 1);
    start.push_back(0);
    bucket_of.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        const GScorner &c = corners[i];
        if (!given(c)) {
            bucket_of[i] = none;
            continue;
        }
        int &r = rank[size_t(c.vertex)];
        if (r < 0) {
            r = static_cast<int>(start.size() - 1);
            start.push_back(0);
        }
        ++start[size_t(r) + 1];
        bucket_of[i] = static_cast<uint32_t>(r);
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    GSscratch<kiv::platform::ScratchVector<uint32_t>, ByCornerTag> bycorner_scratch;
    kiv::platform::ScratchVector<uint32_t> &bycorner = *bycorner_scratch;  // corner numbers by bucket
    bycorner.resize(start.back());
    // Each bucket's start moves up as it fills, to where the next bucket starts.
    for (size_t i = 0; i < corners.size(); ++i)
        if (const uint32_t b = bucket_of[i]; b != none) bycorner[start[b]++] = static_cast<uint32_t>(i);
    const size_t buckets = start.size() - 1;

    const double cosc = std::cos(double(crease) * std::numbers::pi / 180.0);

    // Scratch space of one vertex, reused from vertex to vertex. Each corner's normal is
    // copied next to it once, so sorting and grouping read one compact array.
    struct Item {
        float n[3];
        uint32_t corner;
    };
    std::vector<Item> bucket;
    std::vector<Direction> dirs;
    UnionFind uf;
    // group[i] is the first direction of i's group; members, sums and newindex are kept at
    // those first directions only.
    std::vector<int> group, stack, members, newindex, firsts;
    std::vector<double> sums;
    // Room for one new normal per vertex, the usual outcome on smooth surfaces, so the table
    // is not copied while it grows.
    kiv::platform::reserve_large(normals, normals.size() + 3 * buckets);
    for (size_t b = 0; b < buckets; ++b) {
        const size_t first = b == 0 ? 0 : start[b - 1], end = start[b];
        if (end - first < 2) continue;
        bucket.clear();
        for (size_t i = first; i < end; ++i) {
            const float *n = &normals[3 * size_t(corners[bycorner[i]].normal)];
            bucket.push_back({{n[0], n[1], n[2]}, bycorner[i]});
        }
        std::sort(bucket.begin(), bucket.end(), [](const Item &a, const Item &b) {
            if (a.n[0] != b.n[0]) return a.n[0] < b.n[0];
            return a.n[1] != b.n[1] ? a.n[1] < b.n[1] : a.n[2] < b.n[2];
        });

        dirs.clear();
        for (size_t it = 0; it < bucket.size();) {
            const float *n = bucket[it].n;
            size_t next = it + 1;
            while (next < bucket.size() && bucket[next].n[0] == n[0] && bucket[next].n[1] == n[1] &&
                   bucket[next].n[2] == n[2])
                ++next;
            // Written field by field where it lies: a whole record built aside and copied
            // in would be read back before its parts are stored.
            Direction &d = dirs.emplace_back();
            for (int k = 0; k < 3; ++k) d.n[k] = n[k];
            d.square = d.n[0] * d.n[0] + d.n[1] * d.n[1] + d.n[2] * d.n[2];
            d.first = it;
            d.end = next;
            d.weight = double(uint32_t(next - it));  // a 32-bit count converts in one instruction
            it = next;
        }
        const size_t m = dirs.size();
        if (m < 2) continue;

        if (m <= kPairwiseLimit) {
            label_few(dirs, cosc, group, stack);
        } else {
            uf.reset(m);
            join_close(dirs, uf, cosc, crease);
            firsts.assign(m, -1);
            group.resize(m);
            for (size_t i = 0; i < m; ++i) {
                int &f = firsts[size_t(uf.find(int(i)))];
                if (f < 0) f = int(i);
                group[i] = f;
            }
        }

        // One new normal per group of two or more distinct normals, summed in direction order.
        auto add_normal = [&normals](const double s[3]) {
            double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
            if (len == 0.0) len = 0.00001;
            for (int k = 0; k < 3; ++k) normals.push_back(static_cast<float>(s[k] / len));
            return static_cast<int>(normals.size() / 3 - 1);
        };
        if (std::all_of(group.begin(), group.begin() + std::ptrdiff_t(m), [](int g) { return g == 0; })) {
            // One group, as on any smooth surface: the sum stays in registers.
            double s[3] = {0.0, 0.0, 0.0};
            for (const Direction &d : dirs)
                for (int k = 0; k < 3; ++k) s[k] += d.weight * d.n[k];
            const int index = add_normal(s);
            for (const Item &item : bucket) corners[item.corner].normal = index;
            continue;
        }
        sums.resize(3 * m);
        members.resize(m);
        newindex.resize(m);
        for (size_t i = 0; i < m; ++i) {
            const size_t g = size_t(group[i]);
            if (g == i) {
                members[g] = 0;
                newindex[g] = -1;
                std::fill_n(&sums[3 * g], 3, 0.0);
            }
            ++members[g];
            for (int k = 0; k < 3; ++k) sums[3 * g + size_t(k)] += dirs[i].weight * dirs[i].n[k];
        }
        for (size_t i = 0; i < m; ++i) {
            const size_t g = size_t(group[i]);
            if (members[g] < 2) continue;
            if (newindex[g] < 0) newindex[g] = add_normal(&sums[3 * g]);
            for (size_t c = dirs[i].first; c < dirs[i].end; ++c) corners[bucket[c].corner].normal = newindex[g];
        }
    }
}

}  // namespace

void gs_smooth_normals(std::span<GScorner *const> corners, size_t nvertices, std::vector<float> &normals, float crease)
{
    smooth(GSpointedCorners{corners}, nvertices, normals, crease);
}

void gs_smooth_normals(std::span<GScorner> corners, size_t nvertices, std::vector<float> &normals, float crease)
{
    smooth(GSpackedCorners{corners}, nvertices, normals, crease);
}
