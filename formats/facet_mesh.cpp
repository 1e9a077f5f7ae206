// Assembling facets into one closed graphics object.
#include "formats/facet_mesh.h"

#include "graphics/gs_winding.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

namespace kiv::formats {

namespace {

// Positions are hashed and compared by these bit patterns, so two coordinates match only when
// their bits are equal once the zero sign is folded. The slots store these folded bits, and
// rehash() rehashes from them, which gives the same hash as hash_of() on the original floats.
uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f);  // -0 is the same position as +0
}

// A full-avalanche mix of the three coordinates' bits: the table takes its low bits.
uint64_t mix(uint32_t x, uint32_t y, uint32_t z)
{
    // x and y fill the two halves of one word, and z is spread by a multiplication before it is
    // folded in. The shift-and-multiply rounds that follow carry every coordinate into the low
    // bits that the mask keeps.
    uint64_t h = (uint64_t(x) << 32 | y) ^ (uint64_t(z) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// This is the full 64-bit hash, not a slot index. Callers mask it with the table size at the time
// of use, so a hash computed before a rehash still finds its point afterwards.
uint64_t hash_of(const float p[3])
{
    return mix(bits(p[0]), bits(p[1]), bits(p[2]));
}

// Five or more corners give GS_POLYGON, and record_for() gives each such facet a record of its
// own.
int poly_kind(size_t corners)
{
    return corners == 3 ? GS_TRIANGLES : corners == 4 ? GS_QUADS : GS_POLYGON;
}

}  // namespace

FacetMesh::FacetMesh() : normals_(GSnormalsScratch::take())
{
    // Probes wrap with size - 1 as a mask, so the table size must stay a power of two from this
    // start onward.
    slots_.assign(1024, Slot{});
}

void FacetMesh::reserve(size_t vertices, size_t facets)
{
    kiv::platform::reserve_large(vertices_, 3 * vertices);
    // Closing the mesh adds about one smoothed normal per vertex: room for those too spares
    // copying the table then.
    kiv::platform::reserve_large(normals_, 3 * (facets + vertices));
    // This sizes the first shared record as if every facet were a triangle. record_for() hands it
    // to that record alone.
    corner_hint_ = 3 * facets;
    // This keeps the load at most half and only ever grows the table. For example, 3000 vertices
    // need 6000 slots, which bit_ceil rounds up to 8192.
    if (slots_.size() < 2 * vertices) rehash(std::bit_ceil(2 * vertices));
}

void FacetMesh::rehash(size_t slots)
{
    // With no vertices stored, no entry needs keeping, so the table is just reset to empty.
    if (vertices_.empty()) {
        slots_.assign(slots, Slot{});  // in the storage the thread kept, when big enough
        return;
    }
    // The empty new table is swapped in, and every occupied old slot is reinserted by linear
    // probing.
    SlotTable old(slots, Slot{});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot &s : old) {
        if (s.index == 0) continue;
        size_t i = mix(s.x, s.y, s.z) & mask;
        while (slots_[i].index != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

// h must be hash_of(p). The probe runs from h & mask until it reaches an empty slot; a slot whose
// three bit patterns all match gives its stored index - 1.
int FacetMesh::vertex(const float p[3], uint64_t h)
{
    const uint32_t x = bits(p[0]), y = bits(p[1]), z = bits(p[2]);
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    for (; slots_[i].index != 0; i = (i + 1) & mask) {
        const Slot &s = slots_[i];
        if (s.x == x && s.y == y && s.z == z) return static_cast<int>(s.index - 1);
    }
    // A new vertex takes the next index, and the empty slot where the probe stopped receives it.
    const size_t index = vertices_.size() / 3;
    vertices_.push_back(p[0]);
    vertices_.push_back(p[1]);
    vertices_.push_back(p[2]);
    slots_[i] = {x, y, z, static_cast<uint32_t>(index + 1)};
    // This grows the table once it is more than half full, so probes always meet an empty slot.
    // With 1024 slots, adding index 512 gives 2 * 513 = 1026 > 1024, and the table grows to 2048.
    if (2 * (index + 1) > slots_.size()) rehash(2 * slots_.size());
    return static_cast<int>(index);
}

int FacetMesh::vertex(const float p[3])
{
    return vertex(p, hash_of(p));
}

// xyz must hold three floats per entry of out. Each batch of up to 1024 points is hashed first.
// Lookups then prefetch the slot of the point 24 places ahead.
void FacetMesh::vertices(std::span<const float> xyz, std::span<int> out)
{
    // Far enough ahead for the fetches to overlap, near enough for the slots to stay cached.
    constexpr size_t ahead = 24, batch = 1024;
    uint64_t hashes[batch];
    for (size_t first = 0; first < out.size(); first += batch) {
        const size_t n = std::min(batch, out.size() - first);
        const float *p = xyz.data() + 3 * first;
        for (size_t i = 0; i < n; ++i) hashes[i] = hash_of(p + 3 * i);
        for (size_t i = 0; i < n; ++i) {
            if (i + ahead < n) __builtin_prefetch(&slots_[hashes[i + ahead] & (slots_.size() - 1)]);
            out[first + i] = vertex(p + 3 * i, hashes[i]);
        }
    }
}

bool FacetMesh::full() const
{
    // Indices are returned as int, and slots store index + 1, so counts are capped just below
    // INT_MAX.
    const size_t limit = INT_MAX - 1;
    return vertices_.size() / 3 >= limit || normals_.size() / 3 >= limit;
}

// Each accepted normal is appended, and equal normals are not merged.
int FacetMesh::normal(const float n[3])
{
    if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]) ||
        (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f))
        return -1;
    normals_.push_back(n[0]);
    normals_.push_back(n[1]);
    normals_.push_back(n[2]);
    return static_cast<int>(normals_.size() / 3 - 1);
}

FacetMesh::Record &FacetMesh::record_for(int kind, const float color[3])
{
    // A polygon always gets a fresh record, which enters neither shared_ nor last_.
    if (kind == GS_POLYGON) return records_.emplace_back(Record{kind, {color[0], color[1], color[2]}, {}});
    const Key key{kind, bits(color[0]), bits(color[1]), bits(color[2])};
    // Consecutive facets of one kind and colour skip the map lookup.
    if (last_ && last_->first == key) return records_[last_->second];
    // A new key maps to records_.size(), which is the index the record appended below will get.
    const auto [it, fresh] = shared_.try_emplace(key, records_.size());
    last_.emplace(key, it->second);
    if (!fresh) return records_[it->second];
    Record &r = records_.emplace_back(Record{kind, {color[0], color[1], color[2]}, {}});
    // Only the first new shared record receives the hint, because the exchange leaves 0 for later
    // ones.
    kiv::platform::reserve_large(r.corners, std::exchange(corner_hint_, 0));
    return r;
}

void FacetMesh::facet(std::span<const GScorner> corners, const float color[3])
{
    Record &r = record_for(poly_kind(corners.size()), color);
    // Only the corners just appended are visited, not those of earlier facets in a shared record.
    const size_t first = r.corners.size();
    r.corners.insert(r.corners.end(), corners.begin(), corners.end());
    ++facets_;
    int winding = -1;  // -2 once the facet is known to enclose no area
    for (size_t i = first; i < r.corners.size(); ++i) {
        GScorner &c = r.corners[i];
        if (c.normal >= 0) continue;
        if (winding == -1) {
            float n[3];
            // The winding normal is computed at most once per facet, and only when some corner
            // lacks a normal.
            winding = gs_winding_normal(vertices_.data(), corners, n) ? normal(n) : -2;
        }
        if (winding >= 0) c.normal = winding;
    }
}

void FacetMesh::triangles(std::span<const int> vertices, std::span<const float> normals, const float color[3])
{
    const size_t n = vertices.size() / 3;
    // An empty input returns early, so no empty record is created.
    if (n == 0) return;
    std::vector<GScorner> &corners = record_for(GS_TRIANGLES, color).corners;
    for (size_t t = 0; t < n; ++t) {
        for (int k = 0; k < 3; ++k) corners.push_back({vertices[3 * t + size_t(k)], -1});
        // The pointer is taken after the three push_backs, because they may reallocate.
        GScorner *c = &corners[corners.size() - 3];
        int facet_normal = normal(&normals[3 * t]);
        if (facet_normal < 0) {
            float w[3];
            // When the given normal is rejected, the winding normal is tried instead. If that also
            // fails, all three corners keep -1.
            facet_normal = gs_winding_normal(vertices_.data(), std::span<const GScorner>(c, 3), w) ? normal(w) : -1;
        }
        for (int k = 0; k < 3; ++k) c[k].normal = facet_normal;
    }
    facets_ += n;
}

GSobjectPtr FacetMesh::finish(float creaseangle)
{
    GSobjectPtr obj(GSobject_begin());
    GSmesh &mesh = *static_cast<ADT_Object *>(obj.get())->mesh;
    // The vertex and normal arrays move into the mesh, and each record becomes one poly in order
    // of first appearance.
    mesh.vertices = std::move(vertices_);
    mesh.normals = std::move(normals_);
    for (Record &r : records_) {
        GSpoly *poly = mesh.append(r.kind, 0);
        poly->corners = std::move(r.corners);
        std::copy(r.color, r.color + 3, poly->color);
        mesh.reindex(poly);
    }
    // The record state is cleared together, so that last_ and shared_ never index records that are
    // gone.
    records_.clear();
    shared_.clear();
    last_.reset();
    GSobject_close(obj.get(), creaseangle);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    GSobject_setpivot(obj.get(), origin, GS_FRAME_LOCAL);
    return obj;
}

}  // namespace kiv::formats
