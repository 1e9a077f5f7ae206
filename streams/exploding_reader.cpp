#include <kivctrl/qel_block_stream.h>

#include "platform/large_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Room kept beyond the text (a stored or damaged block may leave more) before the buffer is
// trimmed to it.
constexpr std::size_t kSpareLimit = 65536;

// Collects a block's text in a buffer.
class BufferSink final : public BlockTextSink {
public:
    explicit BufferSink(std::vector<char> &buffer) : buffer_(buffer) {}

    // Untouched room costs no memory; when even that much address space is refused, less
    // is taken and the buffer grows.
    void expect(std::size_t, std::size_t room) override
    {
        for (; room > 0; room /= 2) {
            try {
                buffer_.reserve(room);
                kiv::platform::advise_large(buffer_.data(), buffer_.capacity());
                return;
            } catch (const std::bad_alloc &) {
            }
        }
    }

    void take(const char *text, std::size_t n) override { buffer_.insert(buffer_.end(), text, text + n); }

private:
    std::vector<char> &buffer_;
};

} // namespace

ExplodingReader::ExplodingReader(QelFileReader *source)
{
    try {
        BufferSink sink(buffer_);
        if (!read_block(source, sink))
            fail();
        if (buffer_.capacity() > buffer_.size() + kSpareLimit)
            buffer_.shrink_to_fit();
    } catch (const std::bad_alloc &) {
        fail();
    }
}

int ExplodingReader::readch()
{
    if (static_cast<std::size_t>(position_) >= buffer_.size()) {
        err_ = 1;
        return -1;
    }
    if (!damaged_)
        err_ = 0;
    return static_cast<unsigned char>(buffer_[position_++]);
}

int ExplodingReader::unreadch(int c)
{
    if (c < 0 || position_ == 0)
        return -1;
    --position_;
    return c;
}

unsigned long ExplodingReader::readb(char *buf, unsigned long n)
{
    if (!buf)
        return 0;
    std::size_t count = std::min<std::size_t>(n, buffer_.size() - static_cast<std::size_t>(position_));
    if (count)
        std::memcpy(buf, buffer_.data() + position_, count);
    position_ += static_cast<int>(count);
    if (count < n)
        err_ = 1;
    else if (!damaged_)
        err_ = 0;
    return count;
}

bool ExplodingReader::iseof()
{
    return static_cast<std::size_t>(position_) >= buffer_.size();
}

int ExplodingReader::seek(long, Origin)
{
    return -1;
}

long ExplodingReader::tell()
{
    return -1;
}
