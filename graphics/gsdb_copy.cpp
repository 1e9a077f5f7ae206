// Copying a graphics object's polygons into a GSDB_Geometry: every primitive of three or more
// corners is cut into fan triangles, one run of equal colour per list, one group for the
// object's own polygons and one per face child.
#include "graphics/gsdb_records.h"

#include "graphics/gs_object.h"
#include "graphics/gs_polygon_kinds.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// The unit counter-clockwise normal of a triangle, or false when it has no area.
bool face_normal(const float p0[3], const float p1[3], const float p2[3], float out[3])
{
    const double a[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
    const double b[3] = {double(p2[0]) - p0[0], double(p2[1]) - p0[1], double(p2[2]) - p0[2]};
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(n[k] / len);
    return true;
}

void finish_list(GSDB_Group &group, std::unique_ptr<GSDB_PrimitiveList> &list, const float color[3])
{
    std::copy_n(color, 3, list->color);
    list->group = &group;
    gsdb_complete_list(*list);
    group.lists.push_back(std::move(list));
    list = std::make_unique<GSDB_PrimitiveList>();
}

// Positions and normals taken over from the graphics meshes, each mesh entry once. Finishing
// sorts and welds them, which costs by their number: a closed mesh has about a sixth as many
// vertices as fan corners. Exactly equal values weld anyway, so sharing them changes nothing;
// non-finite positions are never welded and so are never shared either.
class Taken {
public:
    explicit Taken(GSDB_Geometry &g) : g_(g) {}

    int position(const GSmesh &mesh, int v)
    {
        const float *p = &mesh.vertices[3 * size_t(v)];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return loose(p);
        int &at = slot(positions_, mesh, mesh.vertexcount(), v);
        if (at < 0)
            at = add(g_.vertices, p);
        return at;
    }

    int normal(const GSmesh &mesh, int n)
    {
        int &at = slot(normals_, mesh, mesh.normalcount(), n);
        if (at < 0)
            at = add(g_.normals, &mesh.normals[3 * size_t(n)]);
        return at;
    }

    int face_normal(const float n[3]) { return add(g_.normals, n); }
    int loose(const float p[3]) { return add(g_.vertices, p); }

private:
    using Slots = std::unordered_map<const GSmesh *, std::vector<int>>;

    static int &slot(Slots &slots, const GSmesh &mesh, size_t count, int i)
    {
        std::vector<int> &s = slots[&mesh];
        if (s.empty())
            s.assign(count, -1);
        return s[size_t(i)];
    }

    static int add(std::vector<float> &to, const float *v)
    {
        const int i = static_cast<int>(to.size() / 3);
        to.insert(to.end(), v, v + 3);
        return i;
    }

    GSDB_Geometry &g_;
    Slots positions_, normals_;
};

// One group from the primitives that first and its local successors yield (none when empty).
void add_group(GSDB_Geometry &g, Taken &taken, const GSpolygon &first, bool empty)
{
    GSDB_Group &group = *gsdb_add_group(g);
    auto list = std::make_unique<GSDB_PrimitiveList>();
    float running[3] = {-1.0f, 1.0f, 1.0f};
    GSpolygon cur = first;
    for (bool more = !empty; more; more = GSpolygon_nextlocalpoly(GSpolygon(cur), cur)) {
        float c[3] = {running[0], running[1], running[2]};
        GSpolygon_getcolor(cur, c[0], c[1], c[2]);
        if (c[0] != running[0] || c[1] != running[1] || c[2] != running[2]) {
            if (running[0] != -1.0f)
                finish_list(group, list, running);
            std::copy_n(c, 3, running);
        }
        const GSpoly &poly = *cur.poly;
        const GSmesh &mesh = *poly.owner->vertexmesh();
        const int ncorners = static_cast<int>(poly.corners.size());
        const int n = GSpolygon_nvertices(cur);
        for (int k = 2; k < n; ++k) {
            const int at[3] = {gs_corner_index(poly.kind, ncorners, cur.primitive, 0),
                               gs_corner_index(poly.kind, ncorners, cur.primitive, k - 1),
                               gs_corner_index(poly.kind, ncorners, cur.primitive, k)};
            // A corner out of range reads as the origin without a normal.
            static constexpr float origin[3] = {0.0f, 0.0f, 0.0f};
            GScorner corner[3];
            const float *p[3];
            for (int i = 0; i < 3; ++i) {
                corner[i] =
                    at[i] >= 0 && at[i] < ncorners ? poly.corners[size_t(at[i])] : GScorner{-1, -1};
                const bool known =
                    corner[i].vertex >= 0 && size_t(corner[i].vertex) < mesh.vertexcount();
                if (!known)
                    corner[i].vertex = -1;
                p[i] = known ? &mesh.vertices[3 * size_t(corner[i].vertex)] : origin;
            }
            float fallback[3];
            int face = -2;  // -2: not yet worked out
            for (int i = 0; i < 3; ++i) {
                const int nc = corner[i].vertex < 0 ? -1 : corner[i].normal;
                int normal = -1;
                if (nc >= 0 && size_t(nc) < mesh.normalcount() &&
                    mesh.normals[3 * size_t(nc)] < GS_NO_NORMAL) {
                    normal = taken.normal(mesh, nc);
                } else {
                    if (face == -2)
                        face = face_normal(p[0], p[1], p[2], fallback) ? taken.face_normal(fallback)
                                                                       : -1;
                    normal = face;
                }
                const int position = corner[i].vertex < 0 ? taken.loose(origin)
                                                          : taken.position(mesh, corner[i].vertex);
                list->corners.push_back({position, normal});
            }
        }
    }
    finish_list(group, list, running);
    gsdb_complete_group(group);
}

}  // namespace

GSDB_Geometry *createGSDB_Geometry(GSobject *obj)
{
    if (!obj)
        return nullptr;
    auto g = std::make_unique<GSDB_Geometry>();

    // Own polygons only: on an object the iterator goes on into the face groups, which are
    // copied from the face children below.
    GSpolygon first;
    const bool any = GSpolygon_initpoly(obj, first);
    Taken taken(*g);
    if (any && (!first.facegroup || obj->kind() == GS_KIND_FACE))
        add_group(*g, taken, first, false);
    if (obj->kind() == GS_KIND_OBJECT)
        for (void *link = GSFirstChild(obj); link; link = GSNextChild(link)) {
            GSobject *child = GSGetChildObject(link);
            constexpr int kFaceGroup = 7;  // the type every face reads back as
            if (GSobject_getobjecttype(child) != kFaceGroup)
                continue;
            const bool some = GSpolygon_initpoly(child, first);
            add_group(*g, taken, first, !some);
        }
    if (g->vertexcount() == 0) {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        gsdb_add_vertex(*g, origin, nullptr);
    }
    gsdb_finish(*g, 0.0f);
    return g.release();
}
