// Finishing a mesh: counts, bounds, vertex merging, crease smoothing and normal quantisation.
#include "graphics/gs_object.h"

#include "graphics/gs_corner_views.h"
#include "graphics/gs_crease.h"
#include "graphics/gs_scratch.h"
#include "graphics/gs_vertex_merge.h"
#include "platform/large_pages.h"

#include <kivctrl/gs_normal_code.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

void measure_vertices(GSmesh &m)
{
    m.clear_bounds();
    for (size_t i = 0; i < m.vertices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            m.bounds[k] = std::min(m.bounds[k], m.vertices[i + k]);
            m.bounds[k + 3] = std::max(m.bounds[k + 3], m.vertices[i + k]);
        }
    m.set_measures_from_bounds();
}

// Below this many corners the codes in use are sorted; above it a table of all 65,535 codes
// is cheaper than sorting, while for a small part filling it would cost more than the rest of
// closing the mesh.
constexpr size_t kSortedCodesBelow = 4096;

// Each thread keeps its scratch arrays for the next mesh.
struct CodeTag;
struct SlotTag;
struct RemapTag;

// Replaces the normals by the distinct table directions the corners use, in code order.
// Only normals some corner uses are encoded: smoothing leaves many given ones unused.
template <class Corners>
void quantise(const Corners &corners, std::vector<float> &normals)
{
    const size_t nn = normals.size() / 3;
    GSscratch<kiv::platform::ScratchVector<int>, CodeTag> codes;
    kiv::platform::ScratchVector<int> &codeof = *codes;
    codeof.assign(nn, -1);  // -1 until encoded
    auto code = [&](int normal) {
        if (normal < 0 || size_t(normal) >= nn) return 0;
        int &c = codeof[size_t(normal)];
        if (c < 0) {
            const float *n = &normals[3 * size_t(normal)];
            c = n[0] < GS_NO_NORMAL ? GSnormal_encode(n) : 0;
        }
        return c;
    };
    std::vector<float> table;
    auto append = [&table](int k) {
        const float *v = GSnormal_decode(static_cast<uint16_t>(k));
        table.insert(table.end(), v, v + 3);
    };
    if (corners.size() < kSortedCodesBelow) {
        std::vector<int> used;
        used.reserve(corners.size());
        for (size_t i = 0; i < corners.size(); ++i)
            if (const int k = code(corners[i].normal); k > 0) used.push_back(k);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (int k : used) append(k);
        for (size_t i = 0; i < corners.size(); ++i) {
            const int k = code(corners[i].normal);
            corners[i].normal = k > 0 ? int(std::lower_bound(used.begin(), used.end(), k) - used.begin()) : -1;
        }
    } else {
        GSscratch<kiv::platform::ScratchVector<int>, SlotTag> slots;
        kiv::platform::ScratchVector<int> &slot = *slots;
        slot.assign(65536, -1);
        for (size_t i = 0; i < corners.size(); ++i)
            if (const int k = code(corners[i].normal); k > 0) slot[size_t(k)] = 0;
        for (int k = 1; k < 65536; ++k)
            if (slot[size_t(k)] == 0) {
                slot[size_t(k)] = static_cast<int>(table.size() / 3);
                append(k);
            }
        for (size_t i = 0; i < corners.size(); ++i) {
            const int k = code(corners[i].normal);
            corners[i].normal = k > 0 ? slot[size_t(k)] : -1;
        }
    }
    normals.swap(table);
    GSnormalsScratch::give(std::move(table));
}

}  // namespace

void GSmesh::close(float creaseangle)
{
    recount();
    int polygons = polygoncount, primitives = primitivecount;
    for (GSsubmesh *sub : facegroups) {
        sub->recount();
        polygons += sub->polygoncount;
        primitives += sub->primitivecount;
    }
    polygoncount = polygons;
    primitivecount = primitives;

    measure_vertices(*this);

    const size_t before = vertexcount();
    GSscratch<std::vector<int>, RemapTag> remap_scratch;
    const std::vector<int> &remap = *remap_scratch;
    gs_merge_vertices(vertices, *remap_scratch);
    auto renumber = [&](GScorner &c) {
        if (c.vertex >= 0 && size_t(c.vertex) < before) c.vertex = remap[size_t(c.vertex)];
    };
    auto finish = [&](const auto &corners) {
        if (creaseangle > 0.0f) gs_smooth_normals(corners.c, vertexcount(), normals, creaseangle);
        quantise(corners, normals);
    };

    // Most meshes keep all their corners in one record (one colour of triangles): those are
    // worked on where they lie. Otherwise a list of them all is gathered, tens of megabytes
    // for big meshes, filled at once: large pages spare most page faults.
    std::vector<GSpoly *> filled;
    auto find_filled = [&filled](GSpolylist &list) {
        for (GSpoly &p : list.polys)
            if (!p.corners.empty()) filled.push_back(&p);
    };
    find_filled(*this);
    for (GSsubmesh *sub : facegroups) find_filled(*sub);
    if (filled.size() == 1) {
        for (GScorner &c : filled.front()->corners) renumber(c);
        finish(GSpackedCorners{filled.front()->corners});
    } else {
        size_t ncorners = 0;
        for (const GSpoly *p : filled) ncorners += p->corners.size();
        kiv::platform::LargeVector<GScorner *> corners;
        corners.reserve(ncorners);
        for (GSpoly *p : filled)
            for (GScorner &c : p->corners) {
                renumber(c);
                corners.push_back(&c);
            }
        finish(GSpointedCorners{corners});
    }

    // Face groups measure the vertices their corners use, now that they are final.
    for (GSsubmesh *sub : facegroups) sub->measure_corners();
}
