/*
 * Implements the string forms of token quoting over a character buffer. Quoting encodes and then
 * stores the result. Unquoting skips leading whitespace, then either scans a bare token in place
 * or runs the shared decoder over a TextSource. Through rest it reports where reading stopped.
 */
#include <kivctrl/qel_token.h>

#include "foundation/token_codec.h"

#include <kivctrl/qel_string.h>

#include <cstring>
#include <string_view>

namespace {

std::string_view text_of(const char *s, int len)
{
    if (!s)
        return {};
    // A len of zero or less means s is NUL-terminated.
    return {s, len > 0 ? static_cast<std::size_t>(len) : std::strlen(s)};
}

class TextSource : public kiv::token::Source {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    int get() override
    {
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1;
    }
    void unget(int) override
    {
        // Steps back one byte whatever the argument, since the decoder only ever pushes back the
        // byte it just read.
        if (pos_ > 0)
            --pos_;
    }
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A bare token read in place, as decode() reads it: up to a delimiter or the end, trailing
// whitespace left unread. Parameter lists are mostly bare tokens, read by the thousand.
int unquote_bare(char *out, int size, const char **rest, const char *delims, const char *s,
                 std::string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() &&
           !kiv::token::is_delim(static_cast<unsigned char>(text[end]), delims))
        ++end;
    // Trailing whitespace is trimmed from the token but left unread, which matches what decode
    // reports as trailing_space.
    while (end > start && qel_isspace(static_cast<int>(static_cast<unsigned char>(text[end - 1]))))
        --end;
    if (rest)
        *rest = end < text.size() ? s + end : nullptr;
    return kiv::token::store(text.substr(start, end - start), out, size);
}

}  // namespace

int qel_quotestring(char *out, int size, const char *s, int len)
{
    return kiv::token::store(kiv::token::encode(text_of(s, len)), out, size);
}

int qel_unquotestring(char *out, int size, const char **rest, const char *delims, const char *s,
                      int len)
{
    const std::string_view text = text_of(s, len);
    std::size_t start = 0;
    while (start < text.size() &&
           qel_isspace(static_cast<int>(static_cast<unsigned char>(text[start]))))
        ++start;
    // Only a token that starts with a quote needs the decoder. When nothing but whitespace
    // remains, the bare path is taken and yields an empty token.
    if (start == text.size() || text[start] != '"')
        return unquote_bare(out, size, rest, delims, s, text, start);
    TextSource src(text);
    const kiv::token::Decoded token = kiv::token::decode(src, delims);
    if (rest) {
        // Subtracting trailing_space keeps this consistent with the bare path. After a quoted
        // token it is zero, so rest points just past the closing quote.
        const std::size_t end = src.position() - token.trailing_space;
        *rest = end < text.size() ? s + end : nullptr;
    }
    return kiv::token::store(token.text, out, size);
}
