// Reading the text part format into a fresh object.
#include "formats/kvg_lexer.h"
#include "formats/part_file.h"

#include "graphics/gs_polygon_kinds.h"

#include <algorithm>
#include <climits>
#include <strings.h>

namespace {

// Room reserved ahead from a count in the file: the file may lie about its size.
constexpr long long kReserveLimit = 1 << 16;

// Reads six numbers, the minimum corner then the maximum corner, which is the order
// part_set_bounds compares them in.
void read_bounds(KvgLexer &in, GSpolylist &list)
{
    float b[6];
    for (float &v : b)
        v = in.real("bounds");
    part_set_bounds(list, b);
}

// Reads a count and then three numbers per item into out, so a count of 2 reads six numbers. The
// reservation is capped at kReserveLimit items, so a huge stated count grows the vector only as
// numbers actually arrive.
void read_triples(KvgLexer &in, std::vector<float> &out, const char *count_name, const char *item)
{
    const long long n = in.integer(count_name, 0, INT_MAX);
    out.clear();
    out.reserve(3 * static_cast<size_t>(std::min(n, kReserveLimit)));
    for (long long i = 0; i < 3 * n; ++i)
        out.push_back(in.real(item));
}

// Compares keyword against every kind from GS_POINTS to GS_POLYGON, ignoring case, and reports an
// unmatched word through in.fail.
int kind_of(KvgLexer &in, const std::string &keyword)
{
    for (int kind = GS_POINTS; kind <= GS_POLYGON; ++kind)
        if (strcasecmp(keyword.c_str(), gs_kind_keyword(kind)) == 0)
            return kind;
    in.fail(KvgLexer::shown(keyword) + " is not a polygon keyword");
}

// nv and nn are the mesh's vertex and normal counts, and every corner's indices are checked
// against them before it is stored. The corner count must suit the kind: 7 corners for triangles
// fail because 7 is not a multiple of 3.
void read_polygon(KvgLexer &in, GSsubmesh &group, size_t nv, size_t nn)
{
    const int kind = kind_of(in, in.keyword_line("polygon keyword"));
    float color[3];
    for (float &c : color)
        c = in.real("colour");
    const long long n = in.integer("corner count", 0, INT_MAX);
    if (const std::string fault = part_record_fault(kind, static_cast<size_t>(n)); !fault.empty())
        in.fail(fault);
    GSpoly *poly = group.append(kind, static_cast<size_t>(std::min(n, kReserveLimit)));
    std::copy(color, color + 3, poly->color);
    group.reindex(poly);
    for (long long i = 0; i < n; ++i) {
        GScorner c;
        c.vertex = static_cast<int>(in.integer("vertex index", INT_MIN, INT_MAX));
        c.normal = static_cast<int>(in.integer("normal index", INT_MIN, INT_MAX));
        if (const std::string fault = part_corner_fault(c, nv, nn); !fault.empty())
            in.fail(fault);
        poly->corners.push_back(c);
    }
    GSpoly_close(poly);
}

void read_face_group(KvgLexer &in, ADT_Object &obj)
{
    GSsubmesh &group = part_add_face_group(obj);
    read_bounds(in, group);
    const long long records = in.integer("polygon record count", 0, INT_MAX);
    // The stored primitive count is read and discarded, because recount rebuilds the group's
    // counts from its polygons.
    in.integer("primitive count", LLONG_MIN, LLONG_MAX);
    // Vertices and normals are read before any face group, so these counts are final when the
    // corners are checked.
    const GSmesh &mesh = *obj.mesh;
    for (long long i = 0; i < records; ++i)
        read_polygon(in, group, mesh.vertexcount(), mesh.normalcount());
    group.recount();
}

} // namespace

void kvg_read(ADT_Object &obj, QelFileReader &reader)
{
    KvgLexer in(reader);
    in.header();
    GSmesh &mesh = *obj.mesh;
    read_bounds(in, mesh);
    // The mesh keeps its midpoint at the centre of its bounds, so the stored one is passed over.
    for (int i = 0; i < 3; ++i)
        in.real("midpoint");
    read_triples(in, mesh.vertices, "vertex count", "vertex");
    read_triples(in, mesh.normals, "normal count", "normal");
    // The file's total record and primitive counts are skipped, because finish in part_file.cpp
    // sums them from the face groups.
    const long long groups = in.integer("face group count", 0, INT_MAX);
    in.integer("polygon record count", LLONG_MIN, LLONG_MAX);
    in.integer("primitive count", LLONG_MIN, LLONG_MAX);
    for (long long i = 0; i < groups; ++i)
        read_face_group(in, obj);
    in.end();
}
