// Reading binary STL.
#include "formats/stl_binary.h"

#include "formats/facet_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace kiv::formats {

namespace {

// Decodes little-endian byte by byte, so the result is the same on any host.
uint32_t load_u32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float load_float(const uint8_t *p)
{
    // Gives the float with those bits; NaN and infinities pass through for the caller to test.
    return std::bit_cast<float>(load_u32(p));
}

// Adds records to the mesh; false at a vertex that is not finite.
class RecordReader {
public:
    // The first reservation is half the facet count plus 16 and the second is the facet count
    // itself.
    explicit RecordReader(uint32_t count) { mesh_.reserve(size_t(count) / 2 + 16, count); }

    // Splits the records into chunks of at most chunk records, so 10000 records become 4096, 4096
    // and 1808. It stops at the first chunk holding a non-finite vertex, by which time the earlier
    // chunks' facets are already in the mesh.
    bool add(std::span<const uint8_t> records)
    {
        for (size_t first = 0; first < records.size(); first += chunk * stl_record_bytes)
            if (!add_chunk(records.subspan(first, std::min(chunk * stl_record_bytes, records.size() - first))))
                return false;
        return true;
    }

    FacetRead finish() { return {mesh_.finish(40.0f), {}}; }
    // Returns the message set by fail; finish instead hands the mesh over with no message.
    FacetRead error() const { return {nullptr, error_}; }

private:
    static constexpr size_t chunk = 4096;  // records decoded before their vertices are looked up

    // Decodes the records first and looks their vertices up together, so that the lookups'
    // memory fetches overlap; then adds the facets in file order.
    bool add_chunk(std::span<const uint8_t> records)
    {
        // A chunk never exceeds chunk records, which is the size the scratch vectors were created
        // with.
        const size_t n = records.size() / stl_record_bytes;
        for (size_t r = 0; r < n; ++r) {
            const uint8_t *p = records.data() + r * stl_record_bytes;
            float *normal = &normals_[3 * r], *points = &points_[9 * r];
            for (int i = 0; i < 3; ++i) normal[i] = load_float(p + 4 * i);
            for (int i = 0; i < 9; ++i) {
                points[i] = load_float(p + 12 + 4 * i);
                // A non-finite vertex stops the chunk before any of its facets reach the mesh.
                if (!std::isfinite(points[i])) return fail(r);
            }
        }
        // All 3n corners are looked up in one call, which fills indices_ with each corner's vertex
        // number.
        mesh_.vertices(std::span(points_.data(), 9 * n), std::span(indices_.data(), 3 * n));
        for (size_t r = 0; r < n; ++r) {
            float *v = &normals_[3 * r];
            // The length is computed in double, so squaring large float components cannot
            // overflow. For example, (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8); a zero, NaN
            // or infinite length leaves a zero normal.
            const double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
            const bool usable = std::isfinite(length) && length > 0.0;
            for (int i = 0; i < 3; ++i) v[i] = usable ? static_cast<float>(v[i] / length) : 0.0f;
        }
        mesh_.triangles(std::span(indices_.data(), 3 * n), std::span(normals_.data(), 3 * n), white_);
        read_ += n;
        return true;
    }

    bool fail(size_t record)
    {
        // Facets are numbered from 1 across chunks, so record 9 of the second chunk is facet 4096
        // + 9 + 1 = 4106.
        error_ = "facet " + std::to_string(read_ + record + 1) + ": vertex coordinates out of range";
        return false;
    }

    FacetMesh mesh_;
    // Scratch space for one chunk, overwritten by each chunk in turn.
    std::vector<float> normals_ = std::vector<float>(3 * chunk), points_ = std::vector<float>(9 * chunk);
    std::vector<int> indices_ = std::vector<int>(3 * chunk);
    const float white_[3] = {1.0f, 1.0f, 1.0f};
    size_t read_ = 0;
    std::string error_;
};

// Three vertices per facet must stay countable in an int.
constexpr uint32_t max_facets = (uint32_t(INT32_MAX) - 1) / 3;

}  // namespace

bool stl_binary_size_matches(uint32_t count, uint64_t size)
{
    // count must be nonzero, and the bytes after the header must be exactly count whole records.
    // Both the quotient and a zero remainder are checked, so a file one byte short or one byte
    // long fails.
    return count > 0 && size >= stl_header_bytes && (size - stl_header_bytes) / stl_record_bytes == count &&
           (size - stl_header_bytes) % stl_record_bytes == 0;
}

bool stl_binary_legal(const std::string &path)
{
    const FilePtr f = open_facet_file(path);
    uint8_t header[stl_header_bytes];
    if (!f || std::fread(header, 1, sizeof header, f.get()) != sizeof header) return false;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(f.get());
    // The facet count is the four bytes at offset 80 of the header.
    return size >= 0 && stl_binary_size_matches(load_u32(header + 80), uint64_t(size));
}

FacetRead read_stl_binary(std::span<const uint8_t> bytes)
{
    // The size is checked before the count limit, and matching the size also ties count to the
    // bytes actually present.
    if (bytes.size() < stl_header_bytes) return {nullptr, "shorter than the header"};
    const uint32_t count = load_u32(bytes.data() + 80);
    if (!stl_binary_size_matches(count, bytes.size())) return {nullptr, "the size does not match the facet count"};
    // Counts above max_facets, which is 715827882, are refused, keeping 3 * count at 2147483646 or
    // less.
    if (count > max_facets) return {nullptr, "too many facets"};
    RecordReader reader(count);
    if (!reader.add(bytes.subspan(stl_header_bytes))) return reader.error();
    return reader.finish();
}

FacetRead read_stl_binary_file(const std::string &path)
{
    const FilePtr f = open_facet_file(path);
    if (!f) return {nullptr, "cannot open the file", true};
    uint8_t header[stl_header_bytes];
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header) return {nullptr, "shorter than the header"};
    const uint32_t count = load_u32(header + 80);
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return {nullptr, "cannot measure the file"};
    const long size = std::ftell(f.get());
    if (size < 0 || !stl_binary_size_matches(count, uint64_t(size)))
        return {nullptr, "the size does not match the facet count"};
    if (count > max_facets) return {nullptr, "too many facets"};
    // Returns to the first record after measuring the file at its end.
    if (std::fseek(f.get(), long(stl_header_bytes), SEEK_SET) != 0) return {nullptr, "cannot seek"};

    RecordReader reader(count);
    constexpr size_t block = 4096;
    std::vector<uint8_t> buffer(block * stl_record_bytes);
    // Reads block records at a time, with the last block taking whatever remains, and checks each
    // block as it is added.
    for (uint32_t done = 0; done < count;) {
        const size_t n = std::min<size_t>(block, count - done);
        const size_t bytes = n * stl_record_bytes;
        // A block that cannot be read whole means the file changed or failed: nothing is
        // handed back with facets missing.
        if (std::fread(buffer.data(), 1, bytes, f.get()) != bytes) return {nullptr, "read error"};
        if (!reader.add(std::span(buffer.data(), bytes))) return reader.error();
        done += static_cast<uint32_t>(n);
    }
    return reader.finish();
}

}  // namespace kiv::formats
