// Reading the text form of facet lists.
#include "formats/stl_text.h"

#include "formats/facet_file.h"

#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace kiv::formats {

namespace {

// Character classes as bits of one table entry, so that the lexer looks each byte up once.
enum CharClass : uint8_t {
    space = 1,      // white space other than a line break
    control = 2,    // makes the input something other than text
    letter = 4,     // begins a word
    word_char = 8,  // continues a word: letters, digits and '_'
    digit = 16,
    number_start = 32,  // digits, signs and the point
};

constexpr std::array<uint8_t, 256> char_classes = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[size_t(c)] = control;
    t[0x7f] = control;
    for (const char c : {' ', '\t', '\r', '\v', '\f'})
        t[uint8_t(c)] = space;
    t['\n'] = 0;  // counted by the lexer itself
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = letter | word_char;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] = letter | word_char;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = word_char | digit | number_start;
    t['_'] = word_char;
    t['.'] = t['+'] = t['-'] = number_start;
    return t;
}();

uint8_t char_class(char c)
{
    return char_classes[static_cast<unsigned char>(c)];
}

bool is_digit(char c)
{
    return char_class(c) & digit;
}

// A word of up to eight characters as one integer, first character lowest, with letters
// folded to lower case (setting bit 5 folds no other word character onto a letter).
constexpr uint64_t fold(std::string_view w)
{
    uint64_t v = 0;
    for (size_t i = 0; i < w.size(); ++i)
        v |= uint64_t(static_cast<unsigned char>(w[i]) | 0x20) << (8 * i);
    return v;
}

// "infinite" stands for the words read as an infinite number: nan, inf and infinity.
enum class Keyword {
    solid,
    color,
    facet,
    normal,
    outer,
    vertex,
    end,
    endloop,
    endfacet,
    endsolid,
    loop,
    infinite,
    other
};

// The keywords by a perfect hash of their folded form: one multiplication and one comparison
// tell a word.
constexpr uint64_t keyword_hash = 0x585d23f95d9ad91ull;

constexpr size_t keyword_slot(uint64_t folded)
{
    return size_t((folded * keyword_hash) >> 60);
}

struct KeywordSlot {
    uint64_t folded = 0;
    Keyword keyword = Keyword::other;
};

constexpr std::array<KeywordSlot, 16> keyword_slots = [] {
    const std::pair<std::string_view, Keyword> words[] = {
        {"solid", Keyword::solid},       {"color", Keyword::color},
        {"facet", Keyword::facet},       {"normal", Keyword::normal},
        {"outer", Keyword::outer},       {"vertex", Keyword::vertex},
        {"end", Keyword::end},           {"endloop", Keyword::endloop},
        {"endfacet", Keyword::endfacet}, {"endsolid", Keyword::endsolid},
        {"loop", Keyword::loop},         {"nan", Keyword::infinite},
        {"inf", Keyword::infinite},      {"infinity", Keyword::infinite},
    };
    std::array<KeywordSlot, 16> t{};
    for (const auto &[w, k] : words) {
        KeywordSlot &s = t[keyword_slot(fold(w))];
        if (s.keyword != Keyword::other)
            throw "two keywords share a slot";
        s = {fold(w), k};
    }
    return t;
}();

Keyword classify(uint64_t folded)
{
    const KeywordSlot &s = keyword_slots[keyword_slot(folded)];
    return s.folded == folded ? s.keyword : Keyword::other;
}

// The word of the given length at w, read eight bytes at once where the text allows.
Keyword classify(const char *w, size_t length, const char *end)
{
    if (length > 8)
        return Keyword::other;
    if (std::endian::native != std::endian::little || end - w < 8)
        return classify(fold(std::string_view(w, length)));
    uint64_t v = 0;
    std::memcpy(&v, w, 8);
    const uint64_t mask = (uint64_t{1} << (8 * length - 1) << 1) - 1;
    return classify((v | 0x2020202020202020ull) & mask);
}

// The number of digits ('0' to '9') that begin the eight bytes v (first byte lowest), and
// their value.
std::pair<int, uint64_t> leading_digits(uint64_t v)
{
    // A byte is a digit when x = byte ^ '0' is 0 to 9: then neither x nor x + 0x76 (which
    // cannot carry out of the byte) reaches 0x80.
    const uint64_t x = v ^ 0x3030303030303030ull;
    const uint64_t other =
        (((x & 0x7f7f7f7f7f7f7f7full) + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
    const int n = other ? std::countr_zero(other) / 8 : 8;
    if (n == 0)
        return {0, 0};
    // The digits moved to the top, so that the bytes below read as leading zeros, then
    // joined in pairs, fours and eights.
    const uint64_t top = x << (8 * (8 - n));
    uint64_t d = top * 10 + (top >> 8);
    d = (d & 0x00ff00ff00ff00ffull) * 6553601 >> 16;
    d = (d & 0x0000ffff0000ffffull) * 42949672960001ull >> 32;
    return {n, d};
}

struct Scanned {
    const char *end = nullptr;  // just past the number; null when there is none
    float value = 0.0f;
};

// The usual forms of a number (digits, a fraction, an exponent) with at most 19 digits, whose
// significand fits in 53 bits and whose power of ten lies within 22 either way. The
// significand is a double exactly and one multiplication by a power of ten (itself exact or
// rounded once) comes within two units in the last place of the value, so rounding that to a
// float gives what a full conversion gives unless it lies about as close to half way between
// two floats. None for those and for anything else, including forms a full conversion reads
// differently.
[[gnu::always_inline]] inline Scanned scan_short_number(const char *p, const char *end)
{
    static constexpr double powers[] = {
        1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
        1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
        1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
        1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
    static constexpr uint64_t scale_by[] = {1,      10,      100,      1000,     10000,
                                            100000, 1000000, 10000000, 100000000};
    // Digits beyond 19 may overflow m: the count refuses those numbers in the end.
    auto digits = [end](const char *&i, uint64_t &m) {
        for (; i < end && is_digit(*i); ++i)
            m = 10 * m + uint64_t(*i - '0');
    };
    const char *i = p;
    uint64_t m = 0;
    digits(i, m);
    size_t count = size_t(i - p), fraction = 0;
    if (i < end && *i == '.') {
        const char *first = ++i;
        if (std::endian::native == std::endian::little && end - i >= 8) {
            // Fractions mostly have up to eight digits: those at once.
            uint64_t v = 0;
            std::memcpy(&v, i, 8);
            const auto [n, d] = leading_digits(v);
            m = m * scale_by[n] + d;
            i += n;
            if (n == 8)
                digits(i, m);
        } else {
            digits(i, m);
        }
        fraction = size_t(i - first);
        count += fraction;
    }
    if (count == 0 || count > 19)
        return {};
    int scale = -static_cast<int>(fraction);
    if (i < end && (*i | 0x20) == 'e') {
        const char *j = i + 1;
        const bool negative = j < end && *j == '-';
        if (j < end && (*j == '+' || *j == '-'))
            ++j;
        // Up to three digits; longer exponents take the full conversion.
        int exponent = 0, n = 0;
        for (; j < end && is_digit(*j) && n < 4; ++j, ++n)
            exponent = 10 * exponent + (*j - '0');
        if (n == 0 || n > 3)
            return {};
        scale += negative ? -exponent : exponent;
        i = j;
    }
    if (m > uint64_t{1} << 53 || scale < -22 || scale > 22)
        return {};
    const double d = double(m) * powers[scale + 22];
    // The low 29 bits are what rounding to a float drops: half way is 0x10000000.
    if ((std::bit_cast<uint64_t>(d) & 0x1fffffff) - 0x0ffffffc < 9)
        return {};
    return {i, static_cast<float>(d)};
}

// Any number from first on, as a full conversion reads it. Values beyond the float range
// become infinite, values below it zero or denormal. Kept out of line: it is seldom needed,
// and the lexer's loop stays small enough to take in the short path.
[[gnu::noinline]] Scanned scan_full_number(const char *first, const char *end)
{
    float value = 0.0f;
    auto [last, ec] = std::from_chars(first, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        double wide = 0.0;
        const auto r = std::from_chars(first, end, wide, std::chars_format::general);
        last = r.ptr;
        if (r.ec == std::errc()) {
            value = static_cast<float>(wide);
        } else {
            // Beyond even a double: tiny when its exponent is negative, else huge.
            const std::string_view text(first, size_t(last - first));
            const size_t e = text.find_first_of("eE");
            value = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-'
                        ? 0.0f
                        : HUGE_VALF;
        }
        ec = std::errc();
    }
    if (ec != std::errc())
        return {};
    return {last, value};
}

// The number at p (after an optional sign), if any. The short path is taken into the lexer's
// loop: a call per number costs about as much as reading a short one.
[[gnu::always_inline]] inline Scanned scan_number(const char *p, const char *end)
{
    const char *first = p + (*p == '+' || *p == '-');
    if (first >= end || !(is_digit(*first) || *first == '.'))
        return {};
    Scanned s = scan_short_number(first, end);
    if (!s.end)
        s = scan_full_number(first, end);
    // The sign bit set without a branch: signs come at random.
    const uint32_t sign = uint32_t(*p == '-') << 31;
    s.value = std::bit_cast<float>(std::bit_cast<uint32_t>(s.value) ^ sign);
    return s;
}

}  // namespace

// Splits text into words and numbers and hands them to a sink with the methods
// word(Keyword), number(float), malformed() and control(); each returns false to stop.
// The sink may ask for the rest of the current line to be skipped.
class FacetLexer {
public:
    bool skip_line = false;
    size_t line = 1;

    template <class Sink>
    bool run(std::string_view s, Sink &sink)
    {
        const char *p = s.data();
        const char *const end = p + s.size();
        while (p < end) {
            const uint8_t k = char_class(*p);
            if (k & space) {
                do
                    ++p;
                while (p < end && (char_class(*p) & space));
            } else if (*p == '\n') {
                ++line;
                skip_line = false;
                ++p;
            } else if (k & control) {
                return sink.control();
            } else if (skip_line) {
                ++p;
            } else if (k & letter) {
                const char *w = p++;
                while (p < end && (char_class(*p) & word_char))
                    ++p;
                const Keyword word = classify(w, size_t(p - w), end);
                if (!(word == Keyword::infinite ? sink.number(HUGE_VALF) : sink.word(word)))
                    return false;
            } else if (k & number_start) {
                const auto [next, value] = scan_number(p, end);
                if (!next) {
                    ++p;  // a lone sign or point: skipped like any other character
                    continue;
                }
                p = next;
                // A number runs into a letter, digit or point: the token is broken.
                if (p < end && ((char_class(*p) & word_char) || *p == '.')) {
                    while (p < end && ((char_class(*p) & word_char) || *p == '.'))
                        ++p;
                    if (!sink.malformed()) return false;
                } else if (!sink.number(value)) {
                    return false;
                }
            } else {
                ++p;
            }
        }
        return true;
    }
};

// Facets wait here until a batch is complete, so that the mesh looks their vertices up all at
// once and the scattered reads of its table overlap. The mesh then gets the same calls in the
// same order as one facet at a time would give it.
class FacetBatch {
public:
    static constexpr size_t facets_per_batch = 1024;

    // A normal of the open facet (of unit length, or zero).
    void normal(const float unit[3])
    {
        normals_.push_back(unit[0]);
        normals_.push_back(unit[1]);
        normals_.push_back(unit[2]);
        ++open_normals_;
    }
    size_t open_normals() const { return open_normals_; }
    size_t open_corners() const { return open_corners_; }
    // A corner of the open facet taking the open facet's normal number `normal` (-1: none).
    void corner(const float p[3], int normal)
    {
        xyz_.push_back(p[0]);
        xyz_.push_back(p[1]);
        xyz_.push_back(p[2]);
        normal_of_.push_back(normal);
        ++open_corners_;
    }
    // Closes the open facet; true when the batch is complete.
    bool close_facet(const float color[3])
    {
        facets_.push_back({open_corners_, open_normals_, {color[0], color[1], color[2]}});
        open_corners_ = open_normals_ = 0;
        return facets_.size() >= facets_per_batch;
    }

    // Hands the facets to the mesh (none may be open); the reason when the mesh has no room
    // for them, which is then told at the end of the batch rather than at the record.
    std::optional<std::string_view> flush(FacetMesh &mesh)
    {
        const size_t corners = normal_of_.size();
        indices_.resize(corners);
        const size_t limit = INT_MAX - 2;  // the mesh's room for vertex indices
        if (vertices_ + corners < limit) {
            mesh.vertices(xyz_, indices_);
        } else {
            for (size_t i = 0; i < corners; ++i) {
                if (mesh.full())
                    return "too many vertices";
                indices_[i] = mesh.vertex(&xyz_[3 * i]);
            }
        }
        for (const int i : indices_)
            vertices_ = std::max(vertices_, size_t(i) + 1);
        size_t corner = 0, normal = 0;
        for (const Facet &f : facets_) {
            ids_.clear();
            for (size_t k = 0; k < f.normals; ++k, ++normal) {
                if (mesh.full())
                    return "too many normals";
                ids_.push_back(mesh.normal(&normals_[3 * normal]));
            }
            corners_.clear();
            for (size_t k = 0; k < f.corners; ++k, ++corner) {
                const int n = normal_of_[corner];
                corners_.push_back({indices_[corner], n < 0 ? -1 : ids_[size_t(n)]});
            }
            mesh.facet(corners_, f.color);
        }
        facets_.clear();
        xyz_.clear();
        normal_of_.clear();
        normals_.clear();
        return std::nullopt;
    }

private:
    struct Facet {
        size_t corners, normals;
        float color[3];
    };
    std::vector<Facet> facets_;
    std::vector<float> xyz_;      // the corners' positions
    std::vector<int> normal_of_;  // the corners' normals among their facet's
    std::vector<float> normals_;
    size_t open_corners_ = 0, open_normals_ = 0;
    size_t vertices_ = 0;  // distinct vertices handed to the mesh
    std::vector<int> indices_, ids_;
    std::vector<GScorner> corners_;
};

class FacetTextParser {
public:
    explicit FacetTextParser(FacetDialect dialect) : dialect_(dialect) {}

    bool feed(std::string_view piece) { return error_.empty() && lexer_.run(piece, *this); }

    // A facet takes at least about a hundred bytes and usually twice that; a closed surface
    // has about half as many vertices as facets.
    void expect(size_t bytes) { mesh_.reserve(bytes / 512, bytes / 128); }

    FacetRead finish()
    {
        if (error_.empty()) {
            if (expect_ == Expect::numbers || expect_ == Expect::loop) fail("the file ends inside a record");
            else if (in_facet_) fail("the file ends inside a facet");
            else if (in_solid_) fail("the file ends inside a solid (no \"endsolid\")");
            else if (!completed_) fail("no solid");
        }
        if (error_.empty()) {
            if (const auto full = batch_.flush(mesh_))
                fail(std::string(*full));
        }
        if (!error_.empty()) return {nullptr, error_};
        return {mesh_.finish(last_facet_normals_ == 1 ? 40.0f : 0.0f), {}};
    }

    bool word(Keyword k)
    {
        switch (expect_) {
        case Expect::numbers:
            return fail("three numbers expected after \"" + std::string(name(collecting_)) + "\"");
        case Expect::loop:
            if (k != Keyword::loop) return fail("\"loop\" expected after \"outer\"");
            expect_ = Expect::token;
            return true;
        case Expect::after_end:
            expect_ = Expect::token;
            if (k == Keyword::facet) return end_facet();
            if (k == Keyword::solid) return end_solid();
            break;
        case Expect::token:
            break;
        }
        switch (k) {
        case Keyword::solid:
            if (in_solid_) return fail("\"solid\" inside a solid");
            in_solid_ = true;
            lexer_.skip_line = true;  // the solid's name
            return true;
        case Keyword::color:
            return collect(k);
        case Keyword::facet:
            if (!in_solid_) return fail("\"facet\" outside a solid");
            if (in_facet_) return fail("\"facet\" inside a facet");
            in_facet_ = true;
            next_normal_ = 0;
            return true;
        case Keyword::normal:
            if (!in_facet_) return fail("\"normal\" outside a facet");
            return collect(k);
        case Keyword::vertex:
            if (!in_facet_) return fail("\"vertex\" outside a facet");
            return collect(k);
        case Keyword::outer:
            expect_ = Expect::loop;
            next_normal_ = 0;
            return true;
        case Keyword::end:
            expect_ = Expect::after_end;
            return true;
        case Keyword::endfacet:
            return end_facet();
        case Keyword::endsolid:
            return end_solid();
        case Keyword::endloop:
        case Keyword::loop:
        case Keyword::infinite:
        case Keyword::other:
            return true;
        }
        return true;
    }

    bool number(float v)
    {
        if (expect_ == Expect::loop) return fail("\"loop\" expected after \"outer\"");
        if (expect_ == Expect::after_end) expect_ = Expect::token;
        if (expect_ != Expect::numbers) return true;
        values_[count_++] = v;
        return count_ < 3 || apply();
    }

    bool malformed()
    {
        if (expect_ == Expect::numbers) return fail("malformed number after \"" + std::string(name(collecting_)) + "\"");
        return true;
    }

    bool control() { return fail("a control character: not a text file"); }

private:
    enum class Expect { token, numbers, loop, after_end };

    static std::string_view name(Keyword k)
    {
        return k == Keyword::vertex ? "vertex" : k == Keyword::normal ? "normal" : "color";
    }

    bool fail(std::string why)
    {
        error_ = "line " + std::to_string(lexer_.line) + ": " + why;
        return false;
    }

    bool collect(Keyword k)
    {
        expect_ = Expect::numbers;
        collecting_ = k;
        count_ = 0;
        return true;
    }

    bool apply()
    {
        expect_ = Expect::token;
        const bool finite = std::isfinite(values_[0]) && std::isfinite(values_[1]) && std::isfinite(values_[2]);
        switch (collecting_) {
        case Keyword::color:
            if (!finite) return fail("colour out of range");
            std::copy(values_, values_ + 3, color_);
            return true;
        case Keyword::normal: {
            // A normal without a direction (zero, or out of range) stays zero.
            double n[3] = {values_[0], values_[1], values_[2]};
            const double length = finite ? std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) : 0.0;
            const float unit[3] = {
                length > 0.0 ? static_cast<float>(n[0] / length) : 0.0f,
                length > 0.0 ? static_cast<float>(n[1] / length) : 0.0f,
                length > 0.0 ? static_cast<float>(n[2] / length) : 0.0f,
            };
            batch_.normal(unit);
            return true;
        }
        default: {
            if (!finite) return fail("vertex coordinates out of range");
            const size_t normals = batch_.open_normals();
            batch_.corner(values_, normals ? int(std::min(next_normal_++, normals - 1)) : -1);
            return true;
        }
        }
    }

    bool end_facet()
    {
        if (!in_facet_) return fail("\"endfacet\" outside a facet");
        const size_t corners = batch_.open_corners();
        if (corners < 3)
            return fail("a facet with fewer than three vertices");
        if (dialect_ == FacetDialect::stl && corners != 3)
            return fail("a facet with more than three vertices");
        last_facet_normals_ = batch_.open_normals();
        in_facet_ = false;
        if (!batch_.close_facet(color_))
            return true;
        const auto full = batch_.flush(mesh_);
        return !full || fail(std::string(*full));
    }

    bool end_solid()
    {
        if (!in_solid_) return fail("\"endsolid\" outside a solid");
        if (in_facet_) return fail("\"endsolid\" inside a facet");
        in_solid_ = false;
        completed_ = true;
        lexer_.skip_line = true;
        return true;
    }

    FacetDialect dialect_;
    FacetLexer lexer_;
    FacetMesh mesh_;
    std::string error_;
    Expect expect_ = Expect::token;
    Keyword collecting_ = Keyword::other;
    float values_[3] = {0.0f, 0.0f, 0.0f};
    int count_ = 0;
    float color_[3] = {1.0f, 1.0f, 1.0f};
    bool in_solid_ = false, in_facet_ = false, completed_ = false;
    FacetBatch batch_;
    size_t next_normal_ = 0;  // the open facet's normals go to its vertices in turn
    size_t last_facet_normals_ = 0;
};

FacetTextReader::FacetTextReader(FacetDialect dialect) : parser_(std::make_unique<FacetTextParser>(dialect)) {}

FacetTextReader::~FacetTextReader() = default;

void FacetTextReader::expect(size_t bytes)
{
    parser_->expect(bytes);
}

bool FacetTextReader::feed(std::string_view piece)
{
    return parser_->feed(piece);
}

FacetRead FacetTextReader::finish()
{
    return parser_->finish();
}

FacetRead read_facet_text(std::string_view text, FacetDialect dialect)
{
    FacetTextReader reader(dialect);
    reader.feed(text);
    return reader.finish();
}

FacetRead read_facet_text_file(const std::string &path, FacetDialect dialect, size_t chunk)
{
    const FilePtr f = open_facet_file(path);
    if (!f) return {nullptr, "cannot open the file", true};
    FacetTextReader reader(dialect);
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
        if (const long size = std::ftell(f.get()); size > 0) reader.expect(size_t(size));
        std::rewind(f.get());
    }
    if (!read_pieces(f.get(), chunk, [&reader](std::string_view piece) { return reader.feed(piece); }))
        return {nullptr, "read error"};
    return reader.finish();
}

namespace {

// Looks for the word "solid"; stops at a control character.
struct SolidFinder {
    bool found = false;
    bool word(Keyword k) { return !(found = k == Keyword::solid); }
    bool number(float) { return true; }
    bool malformed() { return true; }
    bool control() { return false; }
};

}  // namespace

bool facet_text_legal(const std::string &path)
{
    const FilePtr f = open_facet_file(path);
    if (!f) return false;
    FacetLexer lexer;
    SolidFinder finder;
    if (!read_pieces(f.get(), size_t{1} << 16, [&](std::string_view piece) { return lexer.run(piece, finder); }))
        return false;
    if (!finder.found) return false;
    unsigned char tail[2];
    if (std::fseek(f.get(), -2, SEEK_END) != 0 || std::fread(tail, 1, 2, f.get()) != 2) return false;
    return tail[0] != 0 || tail[1] != 0;
}

}  // namespace kiv::formats
