// Building meshes through the API and closing them.
#include <kivctrl/gs_normal_code.h>
#include <kivctrl/gsobject.h>

#include "graphics/gs_crease.h"
#include "graphics/gs_mesh_crc.h"
#include "graphics/gs_object.h"
#include "graphics/gs_polygon_kinds.h"
#include "graphics/gs_vertex_merge.h"
#include "graphics/position_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

// The static_cast does no check, so obj must really be an ADT_Object. Tests use the returned mesh
// to read counts and to edit vertices and records directly, without going through the API.
GSmesh &mesh_of(GSobject *obj) { return *static_cast<ADT_Object *>(obj)->mesh; }

// Returns the new vertex's index, taken as the mesh's vertex count minus one. This is right only
// while each add appends one vertex; closing later welds the vertices, so indices taken here
// describe the mesh before close.
int add_vertex(GSobject *obj, float x, float y, float z, const float *n = nullptr)
{
    float p[3] = {x, y, z};
    GSvertex v = GSvertex_new(p);
    // A normal is set only when one is passed, so corners built without one report no normal after
    // close. The copy into nn is there because GSvertex_setnormal takes a non-const pointer.
    if (n) {
        float nn[3] = {n[0], n[1], n[2]};
        GSvertex_setnormal(&v, nn);
    }
    // EXPECT_TRUE records a failed add but lets the helper go on and still return an index.
    EXPECT_TRUE(GSobject_addvertex(obj, &v));
    return static_cast<int>(mesh_of(obj).vertexcount()) - 1;
}

// An axis-aligned box from lo to hi as six quads, four vertices of its own per face, each
// carrying the face normal.
GSobject *make_box(const float lo[3], const float hi[3])
{
    // 24 is the box's vertex count: six faces of four vertices each, none shared before close.
    GSobject *obj = GSobject_begin(24);
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // The normal points out of the face, along its axis: negative on the lo side and
            // positive on the hi side.
            float n[3] = {0, 0, 0};
            n[axis] = side ? 1.0f : -1.0f;
            // u and w are the other two axes in cyclic order, e.g. axis 0 gives u=1, w=2, and axis
            // 2 gives u=0, w=1.
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            // The index this face's four vertices start at, e.g. 8 for the third face (axis 1, lo
            // side).
            const int first = static_cast<int>(mesh_of(obj).vertexcount());
            // k walks the rectangle in order: (lo,lo), (hi,lo), (hi,hi), (lo,hi) in (u,w). The
            // quad's corners therefore go round its edge instead of crossing it.
            for (int k = 0; k < 4; ++k) {
                float p[3];
                p[axis] = side ? hi[axis] : lo[axis];
                p[u] = (k == 1 || k == 2) ? hi[u] : lo[u];
                p[w] = k >= 2 ? hi[w] : lo[w];
                add_vertex(obj, p[0], p[1], p[2], n);
            }
            // Each face is a separate polygon of the same kind and default colour. The first test
            // expects all six to land in one record.
            GSpoly *poly = GSpoly_begin(obj);
            for (int k = 0; k < 4; ++k) GSpoly_addvertex(poly, first + k);
            GSpoly_close(poly);
        }
    return obj;
}

// One corner as read back through the API: its local-frame position, its normal, and whether the
// vertex had a normal at all.
struct Corner {
    float p[3];
    float n[3];
    bool hasnormal;
};

// Walks every primitive with GSobject_firstpoly/GSpolygon_nextpoly, face children included, and
// keeps each primitive's corners in API order.
std::vector<std::vector<Corner>> primitives(GSobject *obj)
{
    std::vector<std::vector<Corner>> out;
    GSpolygon pg;
    for (bool ok = GSobject_firstpoly(obj, pg); ok; ok = GSpolygon_nextpoly(pg, pg)) {
        std::vector<Corner> prim;
        for (int c = 0; c < GSpolygon_nvertices(pg); ++c) {
            GSvertex v = GSpolygon_getvertex(pg, c);
            Corner k{};
            GSvertex_getposition(&v, k.p, GS_FRAME_LOCAL);
            // When GSvertex_getnormal returns false, n keeps the zeros from the value-initialised
            // Corner.
            k.hasnormal = GSvertex_getnormal(&v, k.n, GS_FRAME_LOCAL);
            prim.push_back(k);
        }
        out.push_back(prim);
    }
    return out;
}

TEST(GSmesh, BoxBoundsMidpointRadiusAndMerging)
{
    // Extents are 4, 2 and 1. The radius checked below is half the box diagonal, 0.5·sqrt(16+4+1).
    const float lo[3] = {-1, 2, 0}, hi[3] = {3, 4, 1};
    GSobject *box = make_box(lo, hi);
    EXPECT_EQ(mesh_of(box).polys.size(), 1u);  // six quads merged into one record
    EXPECT_TRUE(GSobject_close(box, 0.0f));

    // The count is of primitives, not records: one record holds all six quads.
    EXPECT_EQ(GSobject_npolys(box), 6);
    // Closing welds the 24 per-face vertices into the box's 8 corners.
    EXPECT_EQ(mesh_of(box).vertexcount(), 8u);
    // With crease 0 no faces are smoothed together, so each face's four corners share one normal,
    // giving six normals.
    EXPECT_EQ(mesh_of(box).normalcount(), 6u);
    float e[3], mid[3], pivot[3];
    GSobject_getextents(box, e);
    GSobject_getmidpoint(box, mid);
    GSobject_getpivot(box, pivot, GS_FRAME_LOCAL);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(e[i], hi[i] - lo[i]);
        EXPECT_FLOAT_EQ(mid[i], 0.5f * (hi[i] + lo[i]));
        // The pivot matches the midpoint here: (1, 3, 0.5) for this box.
        EXPECT_FLOAT_EQ(pivot[i], mid[i]);
    }
    EXPECT_FLOAT_EQ(GSobject_getradius(box), 0.5f * std::sqrt(16.0f + 4.0f + 1.0f));

    const auto prims = primitives(box);
    ASSERT_EQ(prims.size(), 6u);
    for (const auto &quad : prims) {
        ASSERT_EQ(quad.size(), 4u);
        for (const Corner &c : quad) {
            ASSERT_TRUE(c.hasnormal);
            // Face normals are axis directions; they survive quantisation exactly enough.
            EXPECT_NEAR(std::fabs(c.n[0]) + std::fabs(c.n[1]) + std::fabs(c.n[2]), 1.0f, 1e-3f);
        }
    }
    GSobject_delete(box);
}

TEST(GSmesh, CreaseAngleSmoothsAcrossSharpEdgesOnlyWhenWider)
{
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    struct Case {
        float crease;
        size_t normals;
        float component;  // |n.x| at every corner
    } cases[] = {{0.0f, 6, -1}, {80.0f, 6, -1}, {100.0f, 8, 1.0f / std::sqrt(3.0f)}};
    for (const Case &k : cases) {
        GSobject *box = make_box(lo, hi);
        GSobject_close(box, k.crease);
        EXPECT_EQ(mesh_of(box).normalcount(), k.normals) << k.crease;
        if (k.component > 0) {
            for (const auto &quad : primitives(box))
                for (const Corner &c : quad) EXPECT_NEAR(std::fabs(c.n[0]), k.component, 0.01f);
        }
        GSobject_delete(box);
    }
}

// Groups of corners by brute force: all pairs, transitive closure.
std::vector<int> brute_groups(const std::vector<float> &normals, double crease)
{
    const size_t n = normals.size() / 3;
    std::vector<int> group(n);
    for (size_t i = 0; i < n; ++i) group[i] = int(i);
    // Two normals are joined when the dot product of their unit vectors exceeds cos(crease), e.g.
    // 0.5 for a crease of 60 degrees.
    const double cosc = std::cos(crease * M_PI / 180.0);
    auto unit = [&](size_t i, int k) {
        const float *v = &normals[3 * i];
        return v[k] / std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    };
    // Passes repeat until one merges nothing. Chains therefore join: if a is near b and b is near
    // c, all three share a group even when a and c are farther apart than the crease.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (group[i] != group[j] && unit(i, 0) * unit(j, 0) + unit(i, 1) * unit(j, 1) + unit(i, 2) * unit(j, 2) > cosc) {
                    // Both corners take the smaller label. Only equality of labels matters to the
                    // test, not their values.
                    group[i] = group[j] = std::min(group[i], group[j]);
                    changed = true;
                }
    }
    return group;
}

TEST(GScrease, GroupsMatchAllPairsAtCrowdedVertices)
{
    // Up to 400 corners at one vertex, each with its own normal, in clusters of directions:
    // beyond a few dozen the grid path runs.
    std::mt19937 gen(8);
    std::normal_distribution<float> d;
    for (int round = 0; round < 12; ++round) {
        // Round 0 has 1 cluster, 20 corners and a crease of 5. Round 11 has 4 clusters, 405
        // corners and a crease of 20, since 11 % 5 is 1.
        const int clusters = 1 + round % 4, count = 20 + 35 * round;
        const double crease = 5.0 + 15.0 * (round % 5);
        std::vector<float> centres;
        for (int c = 0; c < clusters; ++c) centres.insert(centres.end(), {d(gen), d(gen), d(gen)});
        std::vector<float> normals;
        for (int i = 0; i < count; ++i) {
            // Corner i belongs to cluster i % clusters and gets a small random offset from that
            // cluster's centre. The centres are not unit length; brute_groups normalises each
            // normal itself.
            const float *c = &centres[3 * size_t(i % clusters)];
            normals.insert(normals.end(), {c[0] + 0.1f * d(gen), c[1] + 0.1f * d(gen), c[2] + 0.1f * d(gen)});
        }
        const std::vector<int> expect = brute_groups(normals, crease);
        std::vector<GScorner> corners;
        // Every corner sits on vertex 0 and starts with a normal index of its own, i, so all
        // grouping happens at that one vertex.
        for (int i = 0; i < count; ++i) corners.push_back({0, i});
        std::vector<GScorner *> ptrs;
        for (GScorner &c : corners) ptrs.push_back(&c);
        std::vector<float> out = normals;
        gs_smooth_normals(ptrs, 1, out, float(crease));
        // Only the partition is compared: two corners end with the same normal index exactly when
        // the brute force puts them in one group. Which index a group receives is not checked.
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j)
                ASSERT_EQ(expect[size_t(i)] == expect[size_t(j)], corners[size_t(i)].normal == corners[size_t(j)].normal)
                    << "round " << round << " corners " << i << " " << j;
    }
}

// Closing works on the corners in place when one record holds them all, and through a list
// of them otherwise; the thread's working arrays are reused from one mesh to the next.
TEST(GSmesh, OneRecordClosesAsTheSameCornersSpreadOverSeveral)
{
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> cell(0, 12), pick(0, 399), chance(0, 9);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<float> vertices, normals;
    // A 13×13×13 lattice with 0.1 spacing. About one vertex in ten is shifted 3e-5 in x, so some
    // duplicates are exact and some only near.
    for (int i = 0; i < 400; ++i) {
        // A lattice with near and exact duplicates, so that welding has work to do.
        const float jitter = chance(gen) == 0 ? 3e-5f : 0.0f;
        vertices.insert(vertices.end(), {cell(gen) * 0.1f + jitter, cell(gen) * 0.1f, cell(gen) * 0.1f});
    }
    std::vector<GScorner> corners;
    for (int t = 0; t < 3000; ++t) {
        int normal = -1;
        // Roughly eight triangles in ten get one normal shared by their three corners. The rest
        // use -1, meaning no normal. About one normal in ten has z exactly 0.
        if (chance(gen) > 1) {
            normal = static_cast<int>(normals.size() / 3);
            normals.insert(normals.end(), {unit(gen), unit(gen), chance(gen) == 0 ? 0.0f : unit(gen)});
        }
        for (int k = 0; k < 3; ++k) corners.push_back({pick(gen), normal});
    }
    struct Closed {
        std::vector<float> vertices, normals;
        std::vector<GScorner> corners;
    };
    // Builds the mesh by writing its arrays and records directly, bypassing the vertex and polygon
    // API, so each run starts from identical input.
    auto close = [&](size_t records) {
        GSobject *obj = GSobject_begin();
        GSmesh &m = mesh_of(obj);
        m.vertices = vertices;
        m.normals = normals;
        const size_t triangles = corners.size() / 3;
        for (size_t r = 0; r < records; ++r) {
            GSpoly *poly = m.append(GS_TRIANGLES, 0);
            // Record r takes triangles [T·r/R, T·(r+1)/R). With T=3000 and R=3 that is 0–1000,
            // 1000–2000 and 2000–3000, times three corners each.
            poly->corners.assign(corners.begin() + std::ptrdiff_t(3 * (triangles * r / records)),
                                 corners.begin() + std::ptrdiff_t(3 * (triangles * (r + 1) / records)));
            poly->color[0] = 1.0f - 0.1f * float(r);  // colours apart: the records stay apart
            m.reindex(poly);
        }
        GSobject_close(obj, 40.0f);
        // The closed state is copied out before GSobject_delete frees the object.
        Closed c{m.vertices, m.normals, {}};
        for (const GSpoly &p : m.polys) c.corners.insert(c.corners.end(), p.corners.begin(), p.corners.end());
        GSobject_delete(obj);
        return c;
    };
    // Closing a single record again after the three-record run checks that the reused working
    // arrays leave nothing behind between meshes.
    const Closed one = close(1), several = close(3), again = close(1);
    for (const Closed *c : {&several, &again}) {
        EXPECT_EQ(c->vertices, one.vertices);
        EXPECT_EQ(c->normals, one.normals);
        ASSERT_EQ(c->corners.size(), one.corners.size());
        for (size_t i = 0; i < one.corners.size(); ++i) {
            ASSERT_EQ(c->corners[i].vertex, one.corners[i].vertex) << i;
            ASSERT_EQ(c->corners[i].normal, one.corners[i].normal) << i;
        }
    }
    // Welding must remove vertices, or the comparison above would not exercise it.
    EXPECT_LT(one.vertices.size(), vertices.size());
}

TEST(GSmesh, NormalsOnlyWhereGivenAndIndicesAfterClose)
{
    GSobject *obj = GSobject_begin();
    const float up[3] = {0, 0, 2};  // not unit: quantised by direction
    add_vertex(obj, 0, 0, 0, up);
    add_vertex(obj, 1, 0, 0);
    add_vertex(obj, 0, 1, 0, up);
    GSpoly *tri = GSpoly_begintriangles(obj, 1);
    for (int i = 0; i < 3; ++i) GSpoly_addvertex(tri, i);
    GSpoly_close(tri);
    // With a crease of 30, corners 0 and 2 share one normal; corner 1 has none.
    GSobject_close(obj, 30.0f);

    const auto prims = primitives(obj);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_TRUE(prims[0][0].hasnormal);
    EXPECT_FALSE(prims[0][1].hasnormal);
    // The input normal (0,0,2) has length 2, yet it comes back as the unit direction (0,0,1).
    EXPECT_NEAR(prims[0][2].n[2], 1.0f, 1e-6f);
    // Both corners with a normal point the same way, so they share one stored normal.
    EXPECT_EQ(mesh_of(obj).normalcount(), 1u);
    GSobject_delete(obj);
}

TEST(GSmesh, EmptyMeshClosesToZeroBounds)
{
    GSobject *obj = GSobject_begin();
    GSobject_close(obj, 30.0f);
    float e[3], mid[3];
    GSobject_getextents(obj, e);
    GSobject_getmidpoint(obj, mid);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i], 0.0f);
        EXPECT_EQ(mid[i], 0.0f);
    }
    EXPECT_EQ(GSobject_getradius(obj), 0.0f);
    EXPECT_EQ(GSobject_npolys(obj), 0);
    GSpolygon pg;
    EXPECT_FALSE(GSobject_firstpoly(obj, pg));
    GSobject_delete(obj);
}

TEST(GSmesh, RecordsMergeOnlyWithTheSameKindAndColour)
{
    GSobject *obj = GSobject_begin();
    // The vertices are (0,0,0), (1,1,0), (2,4,0) and (3,9,0), so no three of them are collinear.
    for (int i = 0; i < 4; ++i) add_vertex(obj, float(i), float(i * i), 0);
    auto triangle = [&](float r, float g, float b) {
        GSpoly *p = GSpoly_begintriangles(obj, 1);
        GSpoly_setcolor(p, r, g, b);
        for (int i = 0; i < 3; ++i) GSpoly_addvertex(p, i);
        GSpoly_close(p);
    };
    triangle(1, 0, 0);
    triangle(1, 0, 0);  // merges into the first
    triangle(1, 0, 0.5f);
    triangle(1, 0.5f, 0);
    triangle(-0.0f, 0, 0);
    // Triangles with colours -0 and +0 merge because the colours compare equal.
    triangle(0, 0, 0);  // -0 and +0 are the same colour
    // A three-corner polygon becomes triangles and merges as well.
    GSpoly *poly = GSpoly_begin(obj);
    GSpoly_setcolor(poly, 1, 0, 0.5f);
    for (int i = 1; i < 4; ++i) GSpoly_addvertex(poly, i);
    GSpoly_close(poly);
    // Strips never merge.
    for (int k = 0; k < 2; ++k) {
        GSpoly *strip = GSpoly_begintristrip(obj, 4);
        for (int i = 0; i < 4; ++i) GSpoly_addvertex(strip, i);
        GSpoly_close(strip);
    }
    const auto &polys = mesh_of(obj).polys;
    ASSERT_EQ(polys.size(), 6u);
    std::vector<size_t> sizes;
    for (const GSpoly &p : polys) sizes.push_back(p.corners.size());
    // The record order is red (3+3), (1,0,0.5) with the later polygon joined (3+3), (1,0.5,0) (3),
    // black (3+3), and the two strips (4 each). The polygon joins an earlier record that is not
    // the last one.
    EXPECT_EQ(sizes, (std::vector<size_t>{6, 6, 3, 6, 4, 4}));
    GSobject_close(obj, 0.0f);
    // Each four-corner strip yields two triangles.
    EXPECT_EQ(GSobject_npolys(obj), 2 + 2 + 1 + 2 + 2 + 2);
    GSobject_delete(obj);
}

TEST(GSmesh, PrimitiveTable)
{
    struct Case {
        int kind, n, count, per;
        std::vector<std::vector<int>> corners;  // of the first primitives
    } cases[] = {
        {GS_POINTS, 3, 3, 1, {{0}, {1}, {2}}},
        {GS_LINES, 5, 2, 2, {{0, 1}, {2, 3}}},
        {GS_LINE_LOOP, 3, 3, 2, {{0, 1}, {1, 2}, {2, 0}}},
        {GS_LINE_STRIP, 3, 2, 2, {{0, 1}, {1, 2}}},
        {GS_TRIANGLES, 7, 2, 3, {{0, 1, 2}, {3, 4, 5}}},
        {GS_TRIANGLE_STRIP, 5, 3, 3, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {GS_TRIANGLE_FAN, 5, 3, 3, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {GS_QUADS, 8, 2, 4, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {GS_QUAD_STRIP, 6, 2, 4, {{0, 1, 3, 2}, {2, 3, 5, 4}}},
        {GS_POLYGON, 5, 1, 5, {{0, 1, 2, 3, 4}}},
        {GS_TRIANGLE_STRIP, 1, 0, 3, {}},
        {GS_QUAD_STRIP, 0, 0, 4, {}},
    };
    // SCOPED_TRACE tags each failure with the kind's keyword.
    for (const Case &c : cases) {
        SCOPED_TRACE(gs_kind_keyword(c.kind));
        // Examples from the table: five corners of lines give two, and the odd one is dropped. A
        // three-corner loop gives three lines, the last closing 2→0. Strips too short for one
        // primitive count 0, while the corners per primitive stay 3 or 4.
        EXPECT_EQ(gs_primitive_count(c.kind, c.n), c.count);
        EXPECT_EQ(gs_corners_per_primitive(c.kind, c.n), c.per);
        for (size_t a = 0; a < c.corners.size(); ++a)
            for (size_t v = 0; v < c.corners[a].size(); ++v)
                EXPECT_EQ(gs_corner_index(c.kind, c.n, int(a), int(v)), c.corners[a][v]);
    }
}

TEST(GSmesh, StripIterationThroughTheApi)
{
    GSobject *obj = GSobject_begin();
    // Each vertex's x equals its index, so p[0] below shows which vertex a corner uses. Strip
    // triangles alternate order, e.g. {2,1,3}.
    for (int i = 0; i < 5; ++i) add_vertex(obj, float(i), float(i % 2), 0);
    GSpoly *strip = GSpoly_begintristrip(obj, 5);
    for (int i = 0; i < 5; ++i) GSpoly_addvertex(strip, i);
    GSpoly_close(strip);
    GSobject_close(obj, 0.0f);
    const auto prims = primitives(obj);
    const int expected[3][3] = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}};
    ASSERT_EQ(prims.size(), 3u);
    for (int a = 0; a < 3; ++a)
        for (int v = 0; v < 3; ++v) EXPECT_EQ(prims[a][v].p[0], float(expected[a][v]));
    GSobject_delete(obj);
}

TEST(GSmesh, FaceGroupsIterateAfterTheObjectsOwnPolygons)
{
    GSobject *obj = GSobject_begin();
    for (int i = 0; i < 6; ++i) add_vertex(obj, float(i), float(i % 3), float(i / 3));
    GSpoly *own = GSpoly_begintriangles(obj, 1);
    for (int i = 0; i < 3; ++i) GSpoly_addvertex(own, i);
    GSpoly_close(own);

    // An empty face is attached first; it contributes no primitives to the iteration.
    GSobject *empty = GSface_begin();
    GSobject *face = GSface_begin();
    GSface_attach(obj, empty);
    GSface_attach(obj, face);
    GSpoly *fp = GSpoly_begin(face);
    for (int i = 3; i < 6; ++i) GSpoly_addvertex(fp, i);
    GSpoly_close(fp);
    GSobject_close(obj, 0.0f);

    // The object's count includes the face's primitive as well as its own one.
    EXPECT_EQ(GSobject_npolys(obj), 2);
    EXPECT_EQ(GSobject_npolys(face), 1);
    const auto prims = primitives(obj);
    ASSERT_EQ(prims.size(), 2u);
    // The second primitive comes from the face; its first corner is vertex 3, at x=3.
    EXPECT_EQ(prims[1][0].p[0], 3.0f);
    // Local iteration stays with the object's own records.
    GSpolygon pg, next;
    ASSERT_TRUE(GSobject_firstpoly(obj, pg));
    // nextlocalpoly stops at the object's own records, which hold only the first triangle.
    EXPECT_FALSE(GSpolygon_nextlocalpoly(pg, next));
    // The face measures its own sub-mesh.
    float e[3];
    GSobject_getextents(face, e);
    // The face's vertices 3–5 span x 3..5 and all sit at z=1, giving extents 2 and 0.
    EXPECT_FLOAT_EQ(e[0], 2.0f);
    EXPECT_FLOAT_EQ(e[2], 0.0f);
    EXPECT_EQ(primitives(face).size(), 1u);
    // Expected 1; the object has exactly one primitive of its own ahead of the face.
    EXPECT_EQ(GSface_calculate_offset(face), 1);
    GSobject_delete(obj);
}

TEST(GSnormalCode, EveryCodeRoundTrips)
{
    // Codes 1 and 2 are single directions (b at or past the ends in code_by_arc_tangents). Codes
    // from 256 up are 256·b + d. Codes 3–255 are not checked.
    std::vector<int> codes = {1, 2};
    for (int c = 256; c < 65536; ++c) codes.push_back(c);
    for (int c : codes) {
        const float *n = GSnormal_decode(uint16_t(c));
        const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        ASSERT_NEAR(len, 1.0, 1e-6) << c;
        ASSERT_EQ(GSnormal_encode(n), c) << c;
    }
    const float zero[3] = {0, 0, 0}, nan[3] = {NAN, 0, 0};
    // A zero or non-number direction encodes to 0.
    EXPECT_EQ(GSnormal_encode(zero), 0);
    EXPECT_EQ(GSnormal_encode(nan), 0);
}

// The codes rounding each angle as the arc tangent gives it: the encoder reaches them
// without one.
uint16_t code_by_arc_tangents(const float n[3])
{
    const double x = n[0], y = n[1], z = n[2];
    // The length in the x-z plane. Together with y it gives the angle from +y.
    const double horizontal = std::sqrt(x * x + z * z);
    // Zero and non-finite input map to 0, as GSnormal_encode does for these inputs.
    if (!std::isfinite(horizontal) || !std::isfinite(y) || (horizontal == 0.0 && y == 0.0)) return 0;
    // The angle from +y in 256 steps across π. For example, (1,0,0) gives atan2(1,0) = π/2, so b =
    // 128.
    const long b = std::lround(std::atan2(horizontal, y) * 256.0 / M_PI);
    if (b <= 0) return 1;
    if (b >= 256) return 2;
    // The angle around y, in 256 steps per turn, with negative steps moved up by 256. For example,
    // (0,0,-1) gives d = -64 → 192, so the code is 256·128 + 192 = 32960.
    long d = std::lround(std::atan2(z, x) * 128.0 / M_PI) % 256;
    return static_cast<uint16_t>(256 * b + (d < 0 ? d + 256 : d));
}

TEST(GSnormalCode, AnglesRoundAsTheArcTangentsRoundThem)
{
    std::mt19937 gen(12);
    std::normal_distribution<float> d;
    std::uniform_real_distribution<float> scale(-6.0f, 6.0f);
    std::vector<std::array<float, 3>> normals;
    for (int i = 0; i < 200000; ++i) {
        // Lengths far from one, some components zero or negative zero.
        const float s = std::pow(10.0f, scale(gen));
        std::array<float, 3> n = {s * d(gen), s * d(gen), s * d(gen)};
        // Every seventh vector has one component zeroed: the axis rotates and the sign alternates
        // between +0 and -0.
        if (i % 7 == 0) n[size_t(i / 7 % 3)] = i % 2 ? 0.0f : -0.0f;
        normals.push_back(n);
    }
    // Directions just either side of the borders between steps, and on the axes.
    for (int k = 0; k <= 512; ++k)
        for (const double off : {-1e-6, 0.0, 1e-6}) {
            // The offsets of ±1e-6 place directions just off the half steps in both angles.
            const double t = (k - 0.5) * M_PI / 512 + off, f = (k - 0.5) * M_PI / 128 + off;
            normals.push_back({float(std::sin(t) * std::cos(f)), float(std::cos(t)), float(std::sin(t) * std::sin(f))});
            normals.push_back({float(std::cos(f)), float(std::sin(t)), float(std::sin(f))});
        }
    // All 64 combinations of ±1 and ±0 per axis, the all-zero ones among them.
    for (float a : {1.0f, -1.0f, 0.0f, -0.0f})
        for (float b : {1.0f, -1.0f, 0.0f, -0.0f})
            for (float c : {1.0f, -1.0f, 0.0f, -0.0f}) normals.push_back({a, b, c});
    for (const auto &n : normals) ASSERT_EQ(GSnormal_encode(n.data()), code_by_arc_tangents(n.data())) << n[0] << " " << n[1] << " " << n[2];
}

TEST(GSnormalCode, QuantisationErrorIsBounded)
{
    std::mt19937 gen(11);
    std::normal_distribution<float> d;
    for (int i = 0; i < 20000; ++i) {
        float n[3] = {d(gen), d(gen), d(gen)};
        // Normalising first makes the dot product below the cosine of the angle between input and
        // decoded normal.
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float &c : n) c /= len;
        const float *q = GSnormal_decode(GSnormal_encode(n));
        // Half a step in each angle: at most about 1/256 of a turn.
        EXPECT_GT(n[0] * q[0] + n[1] * q[1] + n[2] * q[2], std::cos(0.02f));
    }
}

TEST(GSvertexMerge, KeepsOnlyVerticesOutOfReachOfEachOther)
{
    std::mt19937 gen(2);
    std::uniform_int_distribution<int> cluster(0, 200);
    std::uniform_real_distribution<float> jitter(-6e-5f, 6e-5f);
    std::vector<float> xyz;
    for (int i = 0; i < 5000; ++i) {
        const int c = cluster(gen);
        // There are 201 cluster ids. x steps 0.01 with ±6e-5 jitter, y steps 1.5e-4, and z is
        // jitter alone. Two members of one cluster can be up to 1.2e-4 apart in x, so clusters do
        // not simply collapse into one vertex.
        xyz.insert(xyz.end(), {float(c % 7) * 0.01f + jitter(gen), float(c / 7) * 0.00015f, jitter(gen)});
    }
    const std::vector<float> original = xyz;
    // The positions are compacted in place. The returned array gives, for each original vertex,
    // the index of the kept vertex it maps to.
    const std::vector<int> remap = gs_merge_vertices(xyz);
    const size_t kept = xyz.size() / 3;
    auto reach = [](const float *a, const float *b) {
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        // In reach means x differs by less than 1e-4 and the distance is below 1e-4 (squared,
        // 1e-8).
        return std::fabs(a[0] - b[0]) < 1e-4f && dx * dx + dy * dy + dz * dz < 1e-8;
    };
    for (size_t i = 0; i < remap.size(); ++i) {
        ASSERT_LT(size_t(remap[i]), kept);
        EXPECT_TRUE(reach(&original[3 * i], &xyz[3 * size_t(remap[i])]) ||
                    std::equal(&original[3 * i], &original[3 * i + 3], &xyz[3 * size_t(remap[i])]));
    }
    for (size_t i = 0; i < kept; ++i) {
        if (i > 0) {
            EXPECT_LE(xyz[3 * (i - 1)], xyz[3 * i]);  // sorted by x
        }
        // No two kept vertices may be in reach of each other.
        for (size_t j = i + 1; j < kept; ++j) ASSERT_FALSE(reach(&xyz[3 * i], &xyz[3 * j])) << i << " " << j;
    }
}

// Against a direct search (every kept vertex tried, the earliest in reach wins), both where
// few vertices share an x range and where a plane of thousands does.
TEST(GSvertexMerge, MatchesDirectSearch)
{
    auto reference = [](const std::vector<float> &xyz) {
        const size_t n = xyz.size() / 3;
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        // Order is lexicographic by position, ties by original index, so equal positions keep
        // their input order.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return std::lexicographical_compare(&xyz[3 * size_t(a)], &xyz[3 * size_t(a) + 3], &xyz[3 * size_t(b)],
                                                &xyz[3 * size_t(b) + 3]) ||
                   (std::equal(&xyz[3 * size_t(a)], &xyz[3 * size_t(a) + 3], &xyz[3 * size_t(b)]) && a < b);
        });
        std::vector<float> kept;
        std::vector<int> remap(n);
        for (int v : order) {
            const float *p = &xyz[3 * size_t(v)];
            int target = -1;
            for (size_t k = 0; k < kept.size() / 3 && target < 0; ++k) {
                const float *q = &kept[3 * k];
                const double dx = double(q[0]) - p[0], dy = double(q[1]) - p[1], dz = double(q[2]) - p[2];
                // Exact equality also covers positions the distance test cannot, such as
                // infinities, where a difference gives a non-number.
                if (std::equal(q, q + 3, p) || (std::fabs(q[0] - p[0]) < 1e-4f && dx * dx + dy * dy + dz * dz < 1e-8))
                    target = static_cast<int>(k);
            }
            if (target < 0) {
                target = static_cast<int>(kept.size() / 3);
                kept.insert(kept.end(), p, p + 3);
            }
            remap[size_t(v)] = target;
        }
        return std::pair{kept, remap};
    };
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> wide(-1.0f, 1.0f), step(0.0f, 2.2e-4f);
    for (const float plane : {0.0f, 1.0f}) {  // 1: every vertex on x = 0.5
        std::vector<float> xyz;
        for (int i = 0; i < 3000; ++i) {
            // In the second pass every x is 0.5, so only y and z separate the vertices.
            const float x = plane > 0 ? 0.5f : wide(gen);
            // Rows 1.5e-4 apart plus a random step of up to 2.2e-4 make neighbouring rows overlap,
            // so chains of near vertices form. z has three layers 1e-4 apart.
            const float y = float(i % 40) * 1.5e-4f + step(gen), z = float(i / 40 % 3) * 1e-4f;
            xyz.insert(xyz.end(), {x, y, z});
            // Every fifth vertex gets a twin 3e-5 higher in y, and also 2e-5 further in x on the
            // plane pass.
            if (i % 5 == 0) xyz.insert(xyz.end(), {x + 2e-5f * plane, y + 3e-5f, z});
        }
        const auto [kept, remap] = reference(xyz);
        std::vector<float> merged = xyz;
        // Both the mapping and the kept positions, in order, must match the direct search exactly.
        EXPECT_EQ(gs_merge_vertices(merged), remap) << plane;
        EXPECT_EQ(merged, kept) << plane;
    }
}

TEST(GSvertexMerge, SpecialValues)
{
    std::vector<float> xyz = {0.0f, 1, 2,  -0.0f, 1, 2,  1e20f, 5, 5,  1e20f, 5, 5,
                              NAN,  0, 0,  NAN,   0, 0,  3,     3, 3,  3.00005f, 3, 3};
    const std::vector<int> remap = gs_merge_vertices(xyz);
    // +0 and -0 merge as equal.
    EXPECT_EQ(remap[0], remap[1]);
    EXPECT_EQ(remap[2], remap[3]);
    EXPECT_NE(remap[4], remap[5]);  // a non-number equals nothing
    EXPECT_EQ(remap[6], remap[7]);
    // Eight vertices become five: the ±0 pair, the 1e20 pair, the 3 and 3.00005 pair (5e-5 apart),
    // and the two non-numbers apart.
    EXPECT_EQ(xyz.size() / 3, 5u);
}

// Against a comparison sort on the keys: random points, points sharing x (whole planes and
// many short runs), signed zeros, infinities and non-numbers.
TEST(GSpositionSort, MatchesAComparisonSort)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> wide(-3.0f, 3.0f);
    std::uniform_int_distribution<int> few(0, 3);
    const float specials[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, -NAN, 1e-40f, -1e-40f};
    for (int shape = 0; shape < 4; ++shape) {
        std::vector<float> xyz;
        for (int i = 0; i < 5000; ++i) {
            // Shape 0 is random, 1 is a single x plane, 2 has x in 0..3 (many runs), and 3 cycles
            // through the special values for x and z.
            const float x = shape == 1 ? 0.5f : shape == 2 ? float(few(gen)) : shape == 3 ? specials[i % 8] : wide(gen);
            xyz.insert(xyz.end(), {x, float(few(gen)), shape == 3 ? specials[(i / 8) % 8] : wide(gen)});
        }
        const size_t n = xyz.size() / 3;
        std::vector<uint32_t> expect(n);
        std::iota(expect.begin(), expect.end(), 0u);
        // Keys, not floats, decide the order, so non-numbers and signed zeros compare by
        // gs_order_key.
        auto key = [&](uint32_t i, int k) { return gs_order_key(xyz[3 * i + size_t(k)]); };
        std::sort(expect.begin(), expect.end(), [&](uint32_t a, uint32_t b) {
            for (int k = 0; k < 3; ++k)
                if (key(a, k) != key(b, k)) return key(a, k) < key(b, k);
            // Ties fall back to the index, so the expected order is the stable one.
            return a < b;
        });
        const auto sorted = gs_position_sort(xyz.data(), n);
        ASSERT_EQ(sorted.size(), n);
        for (size_t s = 0; s < n; ++s) {
            ASSERT_EQ(sorted[s].index, expect[s]) << "shape " << shape << " at " << s;
            // The byte comparison checks that each stored position is the input's exact bits, sign
            // of zero and non-number bits included.
            ASSERT_EQ(std::memcmp(sorted[s].p, &xyz[3 * size_t(expect[s])], sizeof sorted[s].p), 0);
        }
    }
    EXPECT_EQ(gs_order_key(-0.0f), gs_order_key(0.0f));
    // The key keeps -1 below the tiny negative subnormal, and that positive subnormal below
    // infinity.
    EXPECT_LT(gs_order_key(-1.0f), gs_order_key(-1e-40f));
    EXPECT_LT(gs_order_key(1e-40f), gs_order_key(INFINITY));
}

TEST(GSmeshCrc, ArcCheckValueAndMeshCoverage)
{
    EXPECT_EQ(gs_crc16(0, "123456789", 9), 0xBB3D);
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
    GSobject *a = make_box(lo, hi), *b = make_box(lo, hi);
    GSobject_close(a, 0.0f);
    GSobject_close(b, 0.0f);
    // Two boxes built the same way give the same CRC.
    EXPECT_EQ(gs_mesh_crc16(mesh_of(a), 0), gs_mesh_crc16(mesh_of(b), 0));
    // vertices[4] is the y of the second welded vertex. Changing it must change the CRC, showing
    // positions are part of the sum.
    mesh_of(b).vertices[4] += 1.0f;
    EXPECT_NE(gs_mesh_crc16(mesh_of(a), 0), gs_mesh_crc16(mesh_of(b), 0));
    GSobject_delete(a);
    GSobject_delete(b);
}

}  // namespace
