// Reading the binary part format, versions 1 and 2, into a fresh object.
//
// No count in the file sizes anything on its word: a block's records are converted as it is
// decompressed, with room taken ahead only as far as its stored bytes can yield, a block must
// hold exactly what its counts say, and loops end at the end of the data, so a damaged file
// fails instead of allocating or looping on its word.
#include "formats/kvb_format.h"
#include "formats/part_file.h"
#include "platform/large_pages.h"

#include <kivctrl/gs_normal_code.h>
#include <kivctrl/qel_block_stream.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

namespace {

static_assert(std::endian::native == std::endian::little, "coordinates are copied as they are stored");

// Room reserved ahead from a count in a version-1 file, which has no block sizes to check.
constexpr size_t kReserveLimit = 1 << 16;

[[noreturn]] void fail(const std::string &why)
{
    throw PartFileError(why);
}

// Exactly n bytes from in, or the read fails naming what was cut short.
void take(QelFileReader &in, unsigned char *to, unsigned long n, const char *what)
{
    if (n && in.readb(reinterpret_cast<char *>(to), n) != n)
        fail(std::string("the file ends in the ") + what);
}

std::uint32_t u32(QelFileReader &in, const char *what)
{
    unsigned char b[4];
    take(in, b, 4, what);
    return kvb::get_u32(b);
}

float finite(double v, const char *what)
{
    if (!std::isfinite(v) || std::fabs(v) > 3.4028234e38)
        fail(std::string("a number in the ") + what + " is not finite");
    return static_cast<float>(v);
}

float f32(QelFileReader &in, const char *what)
{
    unsigned char b[4];
    take(in, b, 4, what);
    return finite(kvb::get_f32(b), what);
}

float f64(QelFileReader &in, const char *what)
{
    unsigned char b[8];
    take(in, b, 8, what);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | b[i];
    double v;
    std::memcpy(&v, &bits, 8);
    return finite(v, what);
}

std::uint32_t little(const unsigned char *p, unsigned width)
{
    std::uint32_t v = 0;
    for (unsigned i = width; i-- > 0;)
        v = v << 8 | p[i];
    return v;
}

// Hands the text of one block on in whole records of `width` bytes, joining those split
// between pieces, when the block declares exactly `expected` bytes; counts what it gets.
template <class Records>
class RecordSink final : public BlockTextSink {
public:
    RecordSink(unsigned width, unsigned long long expected, Records &records)
        : records_(records), expected_(expected), width_(width)
    {
    }

    void expect(std::size_t declared, std::size_t room) override
    {
        active_ = declared == expected_;
        if (active_)
            records_.reserve(room / width_);
    }

    void take(const char *text, std::size_t n) override
    {
        received_ += n;
        if (!active_)
            return;
        const auto *p = reinterpret_cast<const unsigned char *>(text);
        const unsigned char *const end = p + n;
        if (partial_ > 0) {
            const auto fill = std::min<std::size_t>(width_ - partial_, n);
            std::copy_n(p, fill, carry_ + partial_);
            partial_ += static_cast<unsigned>(fill);
            p += fill;
            if (partial_ < width_)
                return;
            records_.add(carry_, 1);
            partial_ = 0;
        }
        const std::size_t whole = static_cast<std::size_t>(end - p) / width_;
        records_.add(p, whole);
        p += whole * width_;
        partial_ = static_cast<unsigned>(end - p);
        std::copy(p, end, carry_);
    }

    unsigned long long received() const { return received_; }

private:
    Records &records_;
    unsigned long long expected_;
    unsigned long long received_ = 0;
    unsigned width_;
    unsigned partial_ = 0;  // bytes of a split record in carry_
    unsigned char carry_[8];  // records are at most 8 bytes
    bool active_ = false;
};

// Reads one compressed block of records, which must hold exactly `expected` bytes.
template <class Records>
void read_records(QelFileReader &in, unsigned width, unsigned long long expected, const char *what, Records &records)
{
    RecordSink<Records> sink(width, expected, records);
    if (!read_block(&in, sink))
        fail(std::string("the ") + what + " block is damaged");
    if (sink.received() != expected)
        fail(std::string("the ") + what + " block holds " + std::to_string(sink.received()) + " bytes instead of " +
             std::to_string(expected));
}

// Coordinates, one record each, stored as they are held: little-endian singles.
struct VertexRecords {
    std::vector<float> &out;

    void reserve(std::size_t n) { kiv::platform::reserve_large(out, n); }
    void add(const unsigned char *p, std::size_t n)
    {
        const std::size_t at = out.size();
        out.resize(at + n);
        std::memcpy(&out[at], p, 4 * n);
    }
};

// Each 16-bit code gives a unit normal; the first code 0, which is no direction, is noted.
struct NormalRecords {
    std::vector<float> &out;
    std::size_t first_zero = SIZE_MAX;

    void reserve(std::size_t n) { kiv::platform::reserve_large(out, 3 * n); }
    void add(const unsigned char *p, std::size_t n)
    {
        std::size_t at = out.size();
        out.resize(at + 3 * n);
        for (const unsigned char *end = p + 2 * n; p != end; p += 2, at += 3) {
            const auto code = static_cast<std::uint16_t>(p[0] | p[1] << 8);
            if (code == 0 && first_zero == SIZE_MAX)
                first_zero = at / 3;
            std::copy_n(GSnormal_decode(code), 3, &out[at]);
        }
    }
};

// Vertex and normal indices in the fewest bytes that hold them; the normal index with every
// bit set means none.
struct CornerRecords {
    std::vector<GScorner> &out;
    unsigned wv, wn;
    std::uint32_t none;

    void reserve(std::size_t n) { kiv::platform::reserve_large(out, n); }
    void add(const unsigned char *p, std::size_t n)
    {
        const unsigned width = wv + wn;
        const unsigned char *const end = p + width * n;
        auto add = [this](std::uint32_t vertex, std::uint32_t normal) {
            out.push_back({static_cast<int>(vertex), normal == none ? -1 : static_cast<int>(normal)});
        };
        // While a whole word can be read, both indices come out of one load.
        const std::uint64_t vertex_mask = ~std::uint64_t{0} >> (64 - 8 * wv);
        for (; end - p >= 8; p += width) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            add(static_cast<std::uint32_t>(word & vertex_mask), static_cast<std::uint32_t>(word >> (8 * wv)) & none);
        }
        for (; p != end; p += width)
            add(little(p, wv), little(p + wv, wn));
    }
};

void read_bounds(QelFileReader &in, GSpolylist &list, bool doubles)
{
    float b[6];
    for (float &v : b)
        v = doubles ? f64(in, "bounds") : f32(in, "bounds");
    part_set_bounds(list, b);
}

// Kind, colour and corners go into a record of the group, which closes and may merge.
void add_record(GSsubmesh &group, const GSmesh &mesh, std::uint32_t kind, const float color[3],
                std::vector<GScorner> &&corners)
{
    if (kind > GS_POLYGON)
        fail("polygon kind " + std::to_string(kind) + " is not one of 0 to 9");
    if (const std::string fault = part_record_fault(static_cast<int>(kind), corners.size()); !fault.empty())
        fail(fault);
    const long long nv = static_cast<long long>(mesh.vertexcount()), nn = static_cast<long long>(mesh.normalcount());
    for (const GScorner &c : corners)
        if (c.vertex < 0 || c.vertex >= nv || c.normal < -1 || c.normal >= nn)
            fail(part_corner_fault(c, mesh.vertexcount(), mesh.normalcount()));
    GSpoly *poly = group.append(static_cast<int>(kind), 0);
    std::copy(color, color + 3, poly->color);
    group.reindex(poly);
    poly->corners = std::move(corners);
    GSpoly_close(poly);
}

void read_group_v2(QelFileReader &in, ADT_Object &obj)
{
    const GSmesh &mesh = *obj.mesh;
    GSsubmesh &group = part_add_face_group(obj);
    read_bounds(in, group, false);
    const std::uint32_t records = u32(in, "polygon record count");
    u32(in, "primitive count");
    const unsigned wv = kvb::index_width(mesh.vertexcount()), wn = kvb::index_width(mesh.normalcount());
    const std::uint32_t none = wn == 4 ? 0xFFFFFFFFu : (1u << (8 * wn)) - 1;
    for (std::uint32_t r = 0; r < records; ++r) {
        unsigned char head[4];
        take(in, head, 4, "polygon record");
        const float color[3] = {head[1] / 255.0f, head[2] / 255.0f, head[3] / 255.0f};
        const std::uint32_t n = u32(in, "corner count");
        std::vector<GScorner> corners;
        CornerRecords records{corners, wv, wn, none};
        read_records(in, wv + wn, static_cast<unsigned long long>(n) * (wv + wn), "corner", records);
        add_record(group, mesh, head[0], color, std::move(corners));
    }
    group.recount();
}

void read_body_v2(QelFileReader &file, ADT_Object &obj)
{
    ExplodingReader in(&file);
    if (in.error())
        fail("the body block is damaged");
    GSmesh &mesh = *obj.mesh;
    read_bounds(in, mesh, false);
    // The mesh keeps its midpoint at the centre of its bounds, so the stored one is passed over.
    for (int i = 0; i < 3; ++i)
        f32(in, "midpoint");
    const std::uint32_t nv = u32(in, "vertex count");
    if (nv > 0) {
        VertexRecords records{mesh.vertices};
        read_records(in, 4, 12ull * nv, "vertex", records);
        for (const float v : mesh.vertices)
            finite(v, "vertices");
    }
    const std::uint32_t nn = u32(in, "normal count");
    NormalRecords normals{mesh.normals};
    read_records(in, 2, 2ull * nn, "normal code", normals);
    if (normals.first_zero != SIZE_MAX)
        fail("normal " + std::to_string(normals.first_zero) + " has code 0, which is no direction");
    const std::uint32_t groups = u32(in, "face group count");
    u32(in, "polygon record count");
    u32(in, "primitive count");
    for (std::uint32_t g = 0; g < groups; ++g)
        read_group_v2(in, obj);
    if (!in.iseof())
        fail("unexpected data after the last face group");
}

void read_triples_v1(QelFileReader &in, std::vector<float> &out, const char *count_name, const char *item)
{
    const std::uint32_t n = u32(in, count_name);
    out.clear();
    out.reserve(3 * std::min<size_t>(n, kReserveLimit));
    for (unsigned long long i = 0; i < 3ull * n; ++i)
        out.push_back(f64(in, item));
}

void read_group_v1(QelFileReader &in, ADT_Object &obj)
{
    const GSmesh &mesh = *obj.mesh;
    GSsubmesh &group = part_add_face_group(obj);
    read_bounds(in, group, true);
    const std::uint32_t records = u32(in, "polygon record count");
    u32(in, "primitive count");
    for (std::uint32_t r = 0; r < records; ++r) {
        const std::uint32_t kind = u32(in, "polygon kind");
        unsigned char rgb[12];
        take(in, rgb, 12, "colour");
        const float color[3] = {finite(kvb::get_f32(rgb), "colour"), finite(kvb::get_f32(rgb + 4), "colour"),
                                finite(kvb::get_f32(rgb + 8), "colour")};
        const std::uint32_t n = u32(in, "corner count");
        std::vector<GScorner> corners;
        corners.reserve(std::min<size_t>(n, kReserveLimit));
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t v = u32(in, "corners");
            const std::uint32_t normal = u32(in, "corners");
            corners.push_back({static_cast<int>(v), normal == 0xFFFFFFFFu ? -1 : static_cast<int>(normal)});
        }
        add_record(group, mesh, kind, color, std::move(corners));
    }
    group.recount();
}

void read_body_v1(QelFileReader &in, ADT_Object &obj)
{
    GSmesh &mesh = *obj.mesh;
    read_bounds(in, mesh, true);
    for (int i = 0; i < 3; ++i)
        f64(in, "midpoint");
    read_triples_v1(in, mesh.vertices, "vertex count", "vertices");
    read_triples_v1(in, mesh.normals, "normal count", "normals");
    const std::uint32_t groups = u32(in, "face group count");
    u32(in, "polygon record count");
    u32(in, "primitive count");
    for (std::uint32_t g = 0; g < groups; ++g)
        read_group_v1(in, obj);
}

} // namespace

void kvb_read(ADT_Object &obj, QelFileReader &in)
{
    unsigned char head[4];
    if (in.readb(reinterpret_cast<char *>(head), 4) != 4 || !std::equal(kvb::kTag, kvb::kTag + 3, head + 1) ||
        (head[0] != kvb::kVersion1 && head[0] != kvb::kVersion2))
        fail("not a KVG binary part file");
    unsigned char word[4];
    take(in, word, 4, "header");
    if (head[0] == kvb::kVersion2)
        read_body_v2(in, obj);
    else
        read_body_v1(in, obj);
}
