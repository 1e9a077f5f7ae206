// Reading one compressed block and handing its text on as it is recovered.
#include <kivctrl/dcl.h>
#include <kivctrl/qel_block_stream.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Stored text is taken from the source in pieces of this size, so a damaged size field cannot
// make the sink hold more than the source really has.
constexpr std::size_t kPiece = 4096;
// The most text a reservation ahead may claim, and what is claimed beyond the bound that
// the stored size gives.
constexpr std::size_t kReserveCap = std::size_t{64} << 20;
constexpr std::size_t kReserveSlack = 65536;

std::int32_t little_endian_i32(const unsigned char *p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

struct ExplodeIo {
    QelFileReader &source;
    BlockTextSink &sink;
    std::size_t limit;  // bytes the block may take from the source
    std::size_t taken = 0;
    std::size_t wanted;  // declared text size
    std::size_t produced = 0;
};

unsigned int read_compressed(char *buf, unsigned int *size, void *param)
{
    auto &io = *static_cast<ExplodeIo *>(param);
    const std::size_t n = std::min<std::size_t>(*size, io.limit - io.taken);
    const unsigned long got = n ? io.source.readb(buf, n) : 0;
    io.taken += got;
    return static_cast<unsigned int>(got);
}

// Text beyond the declared size is only counted.
void write_text(char *buf, unsigned int *size, void *param)
{
    auto &io = *static_cast<ExplodeIo *>(param);
    const std::size_t keep = std::min<std::size_t>(*size, io.wanted - std::min(io.wanted, io.produced));
    if (keep)
        io.sink.take(buf, keep);
    io.produced += *size;
}

bool copy_stored(QelFileReader &source, BlockTextSink &sink, std::size_t size)
{
    sink.expect(size, std::min(size, kPiece));
    char piece[kPiece];
    for (std::size_t done = 0; done < size;) {
        const unsigned long n = std::min(kPiece, size - done);
        const unsigned long got = source.readb(piece, n);
        if (got)
            sink.take(piece, got);
        done += got;
        if (got < n)
            return false;
    }
    return true;
}

bool explode(QelFileReader &source, BlockTextSink &sink, std::size_t text, std::size_t stored)
{
    // Both sizes come from the file, so the room worth reserving is bounded by what the
    // stored size can yield (under 256 bytes per stored byte) and by kReserveCap.
    sink.expect(text, std::min({text, 256 * stored + kReserveSlack, kReserveCap}));
    std::vector<char> work(DCL_EXPLODE_WORK_SIZE);
    ExplodeIo io{source, sink, stored, 0, text};
    const unsigned int status = dcl_explode(read_compressed, write_text, work.data(), &io);
    // The decompressor may stop before the last stored byte; the next block starts after it.
    char skip[kPiece];
    while (io.taken < io.limit) {
        const unsigned long n = std::min(kPiece, io.limit - io.taken);
        const unsigned long got = source.readb(skip, n);
        io.taken += got;
        if (got < n)
            break;
    }
    return status == 0 && io.produced == io.wanted;
}

} // namespace

bool read_block(QelFileReader *source, BlockTextSink &sink)
{
    unsigned char sizes[8];
    if (!source || source->readb(reinterpret_cast<char *>(sizes), 8) != 8)
        return false;
    const std::int32_t text = little_endian_i32(sizes), stored = little_endian_i32(sizes + 4);
    if (text < 0 || stored < 0)
        return false;
    if (text < stored)
        return copy_stored(*source, sink, static_cast<std::size_t>(text));
    if (text == 0)
        return true;
    return explode(*source, sink, static_cast<std::size_t>(text), static_cast<std::size_t>(stored));
}
