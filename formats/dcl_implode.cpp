// Compressor producing the DCL implode stream.
//
// Matches are found through hash chains over three-byte prefixes; the short matches only a
// length of 2 can use come from chains over hashed pairs that reach the 256 bytes such a
// match can span (binary data needs every one of them).
// Parsing is optimal per block of input: the codes are fixed, so the exact bit cost of every
// literal and match is known, and the cheapest sequence of steps through the block is found
// as a shortest path over its positions. Each match found offers every length up to its
// own at its distance, the nearest candidate of each length being the cheapest.
#include <kivctrl/dcl.h>

#include "formats/dcl_ascii_codes.h"
#include "formats/dcl_codes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

using namespace kiv::dcl;

using ReadFn = unsigned int (*)(char *, unsigned int *, void *);
using WriteFn = void (*)(char *, unsigned int *, void *);

static_assert(std::endian::native == std::endian::little, "words are stored little-endian");

constexpr unsigned kOutputChunk = 2048;
// Positions one shortest-path search covers; its costs fit 16 bits.
constexpr unsigned kBlock = 512;
// Positions at the end of a block whose coding is left to the next block.
constexpr unsigned kUnsettled = 16;
// Bytes that must follow a block start before it is parsed: a full match from its last
// position.
constexpr unsigned kLookahead = kBlock + kMaxMatch;
constexpr unsigned kWindowSize = 2 * kMaxDictionary + kLookahead;
constexpr unsigned kHashBits = 12;
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kPairHashBits = 10;
// Pair chain links kept: the reach of a length-2 match.
constexpr unsigned kPairLinks = kMaxShortDistance;
// After a search whose longest match is shorter than this the next position is searched
// too, as a literal is likely to be sent there.
constexpr unsigned kShortMatch = 3;
// A search whose longest match is shorter than this is followed by one at the next position,
// as a lazy parse would look there; longer matches are seldom bettered by starting later.
constexpr unsigned kLazyLimit = 8;
// A match at least this long ends the block and is taken as it stands: little can be
// gained around it, and weighing every length of it at every position is slow on long
// repeats.
constexpr unsigned kNiceLength = 32;
// Candidates kept per position: each longer and farther than the one before.
constexpr unsigned kMaxCandidates = 16;
constexpr std::uint16_t kUnreached = 0xFFFF;

// The parse is compiled for each dictionary size, so that its size and the low distance
// bits are constants in the loops.
constexpr unsigned lowBitsOf(unsigned dictionary)
{
    return static_cast<unsigned>(std::countr_zero(dictionary)) - 6;
}
// Which positions of a block are searched for matches: those where a lazy parse would look
// (the block start, the end of each longest match found, the position after a literal, and
// the one after each of those when its match is short); the others take the matches of the
// last position searched, shortened.
enum Search : std::uint8_t { kNo, kSecond, kFirst };

// Flag bit, length code and extra bits of each length 2..519, as one code.
constexpr std::array<Code, kEndLength + 1> makeLengthEncoder()
{
    std::array<Code, kEndLength + 1> table{};
    for (unsigned i = 0; i < 16; ++i)
        for (unsigned extra = 0; extra < (1u << kLengthExtra[i]); ++extra) {
            unsigned length = kLengthBase[i] + kMinMatch + extra;
            if (length <= kEndLength)
                table[length] = {
                    static_cast<std::uint8_t>(1 + kLengthCodes[i].bits + kLengthExtra[i]),
                    static_cast<std::uint16_t>(1 | kLengthCodes[i].value << 1 |
                                               extra << (1 + kLengthCodes[i].bits))};
        }
    return table;
}
constexpr auto kLengthEncoder = makeLengthEncoder();

// For each shift, the most bits a length code can grow by when its match starts that many
// bytes earlier and ends at the same place, over matches shorter than kNiceLength. The
// positions after a searched one weigh its matches again, shortened; where reaching such a
// position cost at least this much more than reaching the searched one, the whole matches
// reached every node as cheaply already, so the shortened ones are passed over.
constexpr std::array<std::uint8_t, kNiceLength> makeShiftGain()
{
    std::array<std::uint8_t, kNiceLength> table{};
    for (unsigned shift = 1; shift < kNiceLength; ++shift)
        for (unsigned length = kMinMatch + 1; length + shift < kNiceLength; ++length)
            table[shift] = std::max<std::uint8_t>(
                table[shift], static_cast<std::uint8_t>(kLengthEncoder[length + shift].bits -
                                                        kLengthEncoder[length].bits));
    return table;
}
constexpr auto kShiftGain = makeShiftGain();

struct Match {
    unsigned length = 0;
    unsigned distance = 0;
};

// The cheapest way found to reach a position of the block, as one word: its cost in bits
// from the block start above the last step, a literal (length 1) or a match, so that a
// cheaper way replaces it by a conditional move. Once the block is searched the steps of
// the chosen path are turned around to lead forward.
using Node = std::uint64_t;
constexpr Node kCostMask = ~Node{0xFFFFFFFF};

Node makeNode(unsigned cost, unsigned length, unsigned distance)
{
    return Node{cost} << 32 | length << 16 | distance;
}
unsigned nodeCost(Node node)
{
    return static_cast<unsigned>(node >> 32);
}
unsigned nodeLength(Node node)
{
    return static_cast<unsigned>(node >> 16) & 0xFFFF;
}
unsigned nodeDistance(Node node)
{
    return static_cast<unsigned>(node) & 0xFFFF;
}

// Cost and length of each length's code as a node, to be added to the cost and distance
// of a match.
constexpr std::array<Node, kNiceLength + 1> makeLengthSteps()
{
    std::array<Node, kNiceLength + 1> table{};
    for (unsigned length = kMinMatch; length <= kNiceLength; ++length)
        table[length] = Node{kLengthEncoder[length].bits} << 32 | length << 16;
    return table;
}
constexpr auto kLengthSteps = makeLengthSteps();

// Pending output bits: the imploder's copy is taken into a local while a path is sent, so
// that it stays in registers.
struct Bits {
    std::uint64_t acc;
    unsigned count;
    unsigned length;  // bytes in the output buffer
};

struct Imploder {
    // Eight bytes more, so that words can be read at any position.
    std::uint8_t window[kWindowSize + 8];
    // Most recent position of each hashed 3-byte prefix, and per position (modulo the largest
    // dictionary) the previous one with the same hash. Chains hold only positions before the
    // one searched; a link that does not lead further back, or beyond the dictionary, ends one.
    std::uint16_t head3[kHashSize];
    std::uint16_t prev[kMaxDictionary];
    // Most recent position of each hashed 2-byte prefix, and per position (modulo kPairLinks)
    // the previous one with the same hash.
    std::uint16_t head2[1u << kPairHashBits];
    std::uint16_t prev2[kPairLinks];
    Node nodes[kBlock + 1];
    std::uint8_t search[kBlock + 1];  // Search values
    // Room for a whole word stored at the last byte of a chunk.
    std::uint8_t out[kOutputChunk + 8];
    Code literals[256];  // flag bit and code of each literal
    ReadFn read;
    WriteFn write;
    void *param;
    Bits bits;
    unsigned pos;       // next position to code
    unsigned end;       // bytes in the window
    unsigned inserted;  // positions below this are in the hash tables
    unsigned lowBits;
    bool ascii;
    bool exhausted;
};

static_assert(sizeof(Imploder) + alignof(Imploder) - 1 <= DCL_IMPLODE_WORK_SIZE);

// Writes a full chunk and keeps the bytes past it.
void flushChunk(Imploder &s, Bits &b)
{
    unsigned size = kOutputChunk;
    s.write(reinterpret_cast<char *>(s.out), &size, s.param);
    b.length -= kOutputChunk;
    std::memcpy(s.out, s.out + kOutputChunk, 8);
}

// Appends `count` bits (at most 30). The pending bits are stored as a whole word every time
// and the output advances by the bytes completed, which costs no branch per call.
[[gnu::always_inline]] inline void put(Imploder &s, Bits &b, std::uint32_t value, unsigned count)
{
    b.acc |= std::uint64_t{value} << b.count;
    b.count += count;
    std::memcpy(s.out + b.length, &b.acc, 8);
    const unsigned bytes = b.count / 8;
    b.length += bytes;
    b.acc >>= 8 * bytes;
    b.count %= 8;
    if (b.length >= kOutputChunk)
        flushChunk(s, b);
}

void finish(Imploder &s)
{
    Bits &b = s.bits;
    std::memcpy(s.out + b.length, &b.acc, 8);
    b.length += (b.count + 7) / 8;
    if (b.length >= kOutputChunk)
        flushChunk(s, b);
    unsigned size = b.length;
    if (size > 0)
        s.write(reinterpret_cast<char *>(s.out), &size, s.param);
}

Code literalCode(const Imploder &s, std::uint8_t byte)
{
    if (s.ascii) {
        Code code = kAsciiLiteralCodes[byte];
        return {static_cast<std::uint8_t>(code.bits + 1),
                static_cast<std::uint16_t>(code.value << 1)};
    }
    return {9, static_cast<std::uint16_t>(byte << 1)};
}

Code distanceCode(const Imploder &s, const Match &m)
{
    unsigned low = m.length == 2 ? 2 : s.lowBits;
    unsigned d = m.distance - 1;
    Code high = kDistanceCodes[d >> low];
    return {static_cast<std::uint8_t>(high.bits + low),
            static_cast<std::uint16_t>(high.value | (d & ((1u << low) - 1)) << high.bits)};
}

void putMatch(Imploder &s, Bits &b, const Match &m)
{
    Code length = kLengthEncoder[m.length];
    Code distance = distanceCode(s, m);
    put(s, b, length.value | std::uint32_t{distance.value} << length.bits,
        length.bits + distance.bits);
}

unsigned distanceBits(unsigned lowBits, unsigned distance)
{
    return kDistanceCodes[(distance - 1) >> lowBits].bits + lowBits;
}

std::uint32_t load32(const std::uint8_t *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

unsigned hash3(std::uint32_t bytes)
{
    return ((bytes & 0xFFFFFF) * 2654435761u) >> (32 - kHashBits);
}

unsigned hash2(std::uint32_t bytes)
{
    return ((bytes & 0xFFFF) * 2654435761u) >> (32 - kPairHashBits);
}

// Whether the first three of `bytes` are equal.
bool startsRun(std::uint32_t bytes)
{
    return ((bytes ^ bytes >> 8) & 0xFFFF) == 0;
}

// Whether position p lies inside a run: it and the bytes either side are equal.
bool insideRun(const Imploder &s, unsigned p)
{
    return p > 0 && startsRun(load32(s.window + p - 1)) && startsRun(load32(s.window + p));
}

// The first bytes of a position and their hashes. Bytes past the window's end only make
// the hashes wrong; no match found through them can reach past the end.
struct Prefix {
    std::uint32_t bytes;
    unsigned hash3;
    unsigned hash2;
};

Prefix prefixAt(const Imploder &s, unsigned p)
{
    const std::uint32_t bytes = load32(s.window + p);
    return {bytes, hash3(bytes), hash2(bytes)};
}

// Puts position p, whose prefix is `key`, into the hash tables; `inside` tells whether it
// lies inside a run. The caller moves s.inserted past it.
[[gnu::always_inline]] inline void insert(Imploder &s, unsigned p, const Prefix &key, bool inside)
{
    std::uint16_t &pair = s.head2[key.hash2];
    s.prev2[p % kPairLinks] = pair;
    pair = static_cast<std::uint16_t>(p);
    // Inside a run only its first position goes into the chains: the run's other positions
    // would crowd out everything older, and the parse reaches them through matches from
    // the run itself.
    std::uint16_t &head = s.head3[key.hash3];
    s.prev[p % kMaxDictionary] = head;
    head = static_cast<std::uint16_t>(inside ? head : p);
}

// Takes positions from `from` on out of the hash tables again, newest first, so that the
// chains lead back from where the parse goes on.
void removeFrom(Imploder &s, unsigned from)
{
    while (s.inserted > from) {
        const unsigned p = --s.inserted;
        const Prefix key = prefixAt(s, p);
        s.head2[key.hash2] = s.prev2[p % kPairLinks];
        if (!insideRun(s, p))
            s.head3[key.hash3] = s.prev[p % kMaxDictionary];
    }
}

unsigned commonLength(const std::uint8_t *a, const std::uint8_t *b, unsigned limit)
{
    unsigned n = 0;
    for (; n + 8 <= limit; n += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + static_cast<unsigned>(std::countr_zero(x ^ y)) / 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// Nearest length-2 match for position p, whose prefix is `key`, up to `reach` back.
Match findPair(const Imploder &s, unsigned p, unsigned reach, const Prefix &key)
{
    const std::uint32_t bytes = key.bytes;
    unsigned candidate = s.head2[key.hash2];
    while (p - candidate - 1 < reach) {
        if (((load32(s.window + candidate) ^ bytes) & 0xFFFF) == 0)
            return {2, p - candidate};
        const unsigned next = s.prev2[candidate % kPairLinks];
        if (next >= candidate)
            break;
        candidate = next;
    }
    return {};
}

// Adds to `found` the matches from the chain starting at `candidate` longer than `best`
// (and each longer than the one before), nearest first. Returns the new count.
template <unsigned Dictionary>
unsigned findInChain(const Imploder &s, unsigned p, unsigned candidate, unsigned best,
                     Match (&found)[kMaxCandidates], unsigned count)
{
    const unsigned limit = std::min(kMaxMatch, s.end - p);
    const std::uint8_t *here = s.window + p;
    // A candidate can only be longer when the four bytes ending at the last matched one plus
    // one agree (the first three while only a pair is matched); most are turned away there.
    unsigned at = 0;
    std::uint32_t mask = 0xFFFFFF;
    std::uint32_t key = load32(here) & mask;
    // Each link must lead further back but stay at or above `lowest`: one unsigned compare.
    const unsigned lowest = p - std::min(p, Dictionary);
    if (p - candidate - 1 >= Dictionary)
        return count;
    // Every link in reach is visited: on data of few distinct prefixes a bounded walk misses
    // the long matches far down the chain, and the stream comes out longer than one coded by
    // an exhaustive search.
    for (;;) {
        const std::uint8_t *there = s.window + candidate;
        if ((load32(there + at) & mask) == key) {
            const unsigned length = commonLength(there, here, limit);
            if (length > best) {
                best = length;
                // When the list is full the farther, longer match stands in for the last one.
                found[count < kMaxCandidates ? count++ : count - 1] = {length, p - candidate};
                if (length == limit)
                    break;
                at = best - 3;
                mask = 0xFFFFFFFF;
                key = load32(here + at);
            }
        }
        const unsigned next = s.prev[candidate % kMaxDictionary];
        if (next - lowest >= candidate - lowest)
            break;
        candidate = next;
    }
    return count;
}

// As findInChain for a position in a run of `run` equal bytes. The chains hold only the
// first position of each run, so a candidate run at least as long is aligned with this one
// at its end, where the match that goes on past the run starts.
template <unsigned Dictionary>
unsigned findAfterRun(const Imploder &s, unsigned p, unsigned candidate, unsigned run,
                      unsigned best, Match (&found)[kMaxCandidates], unsigned count)
{
    const unsigned limit = std::min(kMaxMatch, s.end - p);
    const std::uint8_t *here = s.window + p;
    while (p - candidate - 1 < Dictionary) {
        const std::uint8_t *there = s.window + candidate;
        const unsigned other = there[0] == here[0] && there[1] == here[0] && there[2] == here[0]
                                   ? 1 + commonLength(there, there + 1, p + run - candidate - 1)
                                   : 0;
        const unsigned from = candidate + (other - run);
        if (other >= run && from < p) {
            const unsigned length = commonLength(s.window + from, here, limit);
            if (length > best) {
                best = length;
                found[count < kMaxCandidates ? count++ : count - 1] = {length, p - from};
                if (length == limit)
                    break;
            }
        }
        const unsigned next = s.prev[candidate % kMaxDictionary];
        if (next >= candidate)
            break;
        candidate = next;
    }
    return count;
}

// Whether position p, whose prefix is `key`, has no match: neither chain's first link
// agrees with it nor leads to a second one in reach, and it is not in a run. Most positions
// of data that does not compress are settled so, without a branch on each link. With the
// largest dictionary most hash buckets hold a position in reach, so there the second link
// of the 3-byte chain is compared too, and only a third one in reach sends the search on.
template <unsigned Dictionary>
bool unmatched(const Imploder &s, unsigned p, const Prefix &key)
{
    const unsigned first3 = s.head3[key.hash3], first2 = s.head2[key.hash2];
    const unsigned second3 = s.prev[first3 % kMaxDictionary];
    const unsigned second2 = s.prev2[first2 % kPairLinks];
    const std::uint32_t bytes = key.bytes;
    const bool near3 = p - first3 - 1 < Dictionary;
    const bool near2 = p - first2 - 1 < kMaxShortDistance;
    const bool same3 = ((load32(s.window + first3) ^ bytes) & 0xFFFFFF) == 0;
    const bool same2 = ((load32(s.window + first2) ^ bytes) & 0xFFFF) == 0;
    bool more3 = (p - second3 - 1 < Dictionary) & (second3 < first3);
    const bool more2 = (p - second2 - 1 < kMaxShortDistance) & (second2 < first2);
    if constexpr (Dictionary == kMaxDictionary) {
        const unsigned third3 = s.prev[second3 % kMaxDictionary];
        const bool sameSecond = ((load32(s.window + second3) ^ bytes) & 0xFFFFFF) == 0;
        const bool moreThird = (p - third3 - 1 < Dictionary) & (third3 < second3);
        more3 = more3 & (sameSecond | moreThird);
    }
    return !((near3 & (same3 | more3)) | (near2 & (same2 | more2)) | startsRun(bytes));
}

// Matches for position p, whose prefix is `key`, nearest first, each longer than the one
// before: together they give the nearest match of every length up to the longest found.
// Every position below p, and none above, is in the hash tables. Returns how many there
// are; they start at found[0] when a pair is among them, else at found[1].
template <unsigned Dictionary>
unsigned find(const Imploder &s, unsigned p, const Prefix &key, Match (&found)[kMaxCandidates])
{
    const unsigned limit = std::min(kMaxMatch, s.end - p);
    found[0] = {};
    if (limit < kMinMatch || unmatched<Dictionary>(s, p, key))
        return 0;
    const std::uint8_t *here = s.window + p;
    const std::uint32_t bytes = key.bytes;
    // The pair goes first; it is looked for only nearer than the first longer match, which
    // serves for it when near enough.
    unsigned count = 1;
    if (limit >= 3) {
        unsigned best = 2;
        unsigned candidate = s.head3[key.hash3];
        if (!startsRun(bytes))
            count = findInChain<Dictionary>(s, p, candidate, best, found, count);
        else {
            const unsigned run = 1 + commonLength(here, here + 1, limit - 1);
            // In a run the run itself gives the match at distance 1.
            if (p > 0 && here[-1] == here[0]) {
                best = run;
                found[count++] = {best, 1};
            }
            if (best < limit)
                count = findAfterRun<Dictionary>(s, p, candidate, run, best, found, count);
        }
    }
    const unsigned nearest = count > 1 ? found[1].distance : kMaxShortDistance + 1;
    found[0] = findPair(s, p, std::min(nearest - 1, kMaxShortDistance), key);
    if (found[0].length == 0 && nearest <= kMaxShortDistance)
        found[0] = {2, nearest};
    return count - (found[0].length == 0);
}

// Drops the oldest 4096 bytes of the window and tops it up from the input.
void refillWindow(Imploder &s)
{
    if (s.end == kWindowSize) {
        constexpr unsigned shift = kMaxDictionary;
        std::memmove(s.window, s.window + shift, s.end - shift);
        s.end -= shift;
        s.pos -= shift;
        s.inserted -= shift;
        // Positions that drop out become 0, which is beyond every dictionary from where the
        // parse goes on, or leads nowhere further back.
        auto rebase = [](std::uint16_t &v) {
            v = static_cast<std::uint16_t>(v >= shift ? v - shift : 0);
        };
        std::for_each(std::begin(s.head3), std::end(s.head3), rebase);
        std::for_each(std::begin(s.head2), std::end(s.head2), rebase);
        std::for_each(std::begin(s.prev2), std::end(s.prev2), rebase);
        std::for_each(std::begin(s.prev), std::end(s.prev), rebase);
    }
    while (s.end < kWindowSize) {
        unsigned size = kWindowSize - s.end;
        unsigned got =
            std::min(s.read(reinterpret_cast<char *>(s.window + s.end), &size, s.param), size);
        if (got == 0) {
            s.exhausted = true;
            return;
        }
        s.end += got;
    }
}

// Takes `way` for node when it is cheaper.
void relax(Node &node, Node way)
{
    node = way < (node & kCostMask) ? way : node;
}

void mark(std::uint8_t &search, Search value)
{
    search = std::max(search, static_cast<std::uint8_t>(value));
}

// Codes the cheapest path from the block start to node `last` as far as node `stop`, which
// is on it, and moves s.pos there. Runs of literals are walked one node at a time, so that
// the next node is known before the step into it is read.
void putPath(Imploder &s, unsigned last, unsigned stop)
{
    Node *nodes = s.nodes;
    // Turn the path around: each node on it gets the step leaving it.
    Node step = nodes[last];
    for (unsigned at = last; at > 0;) {
        while (at > 0 && nodeLength(step) == 1) {
            const Node before = nodes[at - 1];
            nodes[at - 1] = step;
            --at;
            step = before;
        }
        if (at == 0)
            break;
        const unsigned from = at - nodeLength(step);
        const Node before = nodes[from];
        nodes[from] = step;
        at = from;
        step = before;
    }
    Bits b = s.bits;
    const std::uint8_t *bytes = s.window + s.pos;
    for (unsigned j = 0; j < stop;) {
        for (; j < stop && nodeLength(nodes[j]) == 1; ++j) {
            const Code code = s.literals[bytes[j]];
            put(s, b, code.value, code.bits);
        }
        if (j < stop) {
            const unsigned length = nodeLength(nodes[j]);
            putMatch(s, b, {length, nodeDistance(nodes[j])});
            j += length;
        }
    }
    s.bits = b;
    s.pos += stop;
}

// The last node at or before `limit` on the cheapest path to node `last`.
unsigned settledNode(const Imploder &s, unsigned last, unsigned limit)
{
    unsigned at = last;
    while (at > limit)
        at -= nodeLength(s.nodes[at]);
    return at;
}

// Finds the cheapest coding of the block starting at s.pos and sends it.
template <unsigned Dictionary>
void parseBlock(Imploder &s)
{
    const unsigned n = std::min(kBlock, s.end - s.pos);
    Node *nodes = s.nodes;
    std::uint8_t *search = s.search;
    // Steps reach less than kNiceLength ahead, so nodes are made ready that far ahead as the
    // parse goes: a block that a long match ends early costs no more.
    const Node unreached = makeNode(kUnreached, 0, 0);
    const unsigned ready = std::min(n, kNiceLength);
    nodes[0] = 0;
    std::fill(nodes + 1, nodes + ready + 1, unreached);
    search[0] = kFirst;
    std::fill(search + 1, search + ready + 1, kNo);
    // Positions a long match stepped over.
    for (; s.inserted < s.pos; ++s.inserted)
        insert(s, s.inserted, prefixAt(s, s.inserted), insideRun(s, s.inserted));
    Match found[kMaxCandidates];
    // The matches in use: those of the last position searched that, shortened by the
    // distance come, are still 3 long; they are the longest ones, so they end the list.
    const Match *matches = found;
    unsigned count = 0, searched = 0, searchedCost = 0;
    bool previousRun = s.pos > 0 && startsRun(load32(s.window + s.pos - 1));
    for (unsigned j = 0; j < n; ++j) {
        if (j + kNiceLength <= n) {
            nodes[j + kNiceLength] = unreached;
            search[j + kNiceLength] = kNo;
        }
        const unsigned p = s.pos + j;
        const Prefix key = prefixAt(s, p);
        const unsigned base = nodeCost(nodes[j]);
        relax(nodes[j + 1], makeNode(base + s.literals[key.bytes & 0xFF].bits, 1, 0));
        // Going on at the distance of the match that reached this node is never cheaper than
        // that match made longer, which is weighed already.
        unsigned shift = j - searched, skipped = 0;
        if (search[j] != kNo) {
            count = find<Dictionary>(s, p, key, found);
            matches = found + (found[0].length == 0);
            searched = j;
            searchedCost = base;
            shift = 0;
            const unsigned longest = count > 0 ? matches[count - 1].length : 0;
            if (longest >= kNiceLength) {
                putPath(s, j, j);
                Bits b = s.bits;
                putMatch(s, b, matches[count - 1]);
                s.bits = b;
                s.pos += longest;
                return;
            }
            if (longest < kShortMatch)
                mark(search[j + 1], kFirst);
            else {
                if (j + longest <= n)
                    mark(search[j + longest], kFirst);
                if (search[j] == kFirst && longest < kLazyLimit)
                    mark(search[j + 1], kSecond);
            }
        } else {
            while (count > 0 && matches->length < shift + 3)
                ++matches, --count;
            if (nodeLength(nodes[j]) > 1)
                skipped = nodeDistance(nodes[j]);
        }
        const bool run = startsRun(key.bytes);
        insert(s, p, key, run && previousRun);
        s.inserted = p + 1;
        previousRun = run;
        if (shift > 0 && (count == 0 || base >= searchedCost + kShiftGain[shift]))
            continue;
        // Lengths past the block end are cut short; the next block goes on from there.
        const unsigned room = n - j;
        unsigned covered = 1;
        for (unsigned k = 0; k < count && covered < room; ++k) {
            const Match &m = matches[k];
            const unsigned length = m.length - shift;
            if (m.distance == skipped) {
                covered = length;
                continue;
            }
            const unsigned low = length == 2 ? 2 : lowBitsOf(Dictionary);
            const unsigned first = length == 2 ? 2 : std::max(covered + 1, 3u);
            const unsigned last = std::min(length, room);
            const Node reach = makeNode(base + distanceBits(low, m.distance), 0, m.distance);
            for (unsigned l = first; l <= last; ++l)
                relax(nodes[j + l], reach + kLengthSteps[l]);
            covered = length;
        }
    }
    // Unless the input ends here, the path near the block end would change with what
    // follows, so only the part before that is sent and the rest is parsed again.
    const bool ends = s.exhausted && n == s.end - s.pos;
    putPath(s, n, ends ? n : settledNode(s, n, n - kUnsettled));
    removeFrom(s, s.pos);
}

template <unsigned Dictionary>
void compress(Imploder &s)
{
    put(s, s.bits, s.ascii ? DCL_ASCII : DCL_BINARY, 8);
    put(s, s.bits, s.lowBits, 8);
    for (;;) {
        if (!s.exhausted && s.end - s.pos < kLookahead)
            refillWindow(s);
        if (s.pos >= s.end)
            break;
        parseBlock<Dictionary>(s);
    }
    Code endMarker = kLengthEncoder[kEndLength];
    put(s, s.bits, endMarker.value, endMarker.bits);
    finish(s);
}

}  // namespace

unsigned int dcl_implode(unsigned int (*read)(char *buf, unsigned int *size, void *param),
                         void (*write)(char *buf, unsigned int *size, void *param), char *work,
                         void *param, unsigned int literal_mode, unsigned int dict_size)
{
    if (dict_size != 1024 && dict_size != 2048 && dict_size != 4096)
        return 1;
    if (literal_mode != DCL_BINARY && literal_mode != DCL_ASCII)
        return 2;
    void *place = work;
    std::size_t space = DCL_IMPLODE_WORK_SIZE;
    std::align(alignof(Imploder), sizeof(Imploder), place, space);
    Imploder &s = *new (place) Imploder;
    // Position 0 stands for "none" until the first position is in: its chain link leads
    // nowhere further back.
    std::fill(std::begin(s.head3), std::end(s.head3), 0);
    std::fill(std::begin(s.head2), std::end(s.head2), 0);
    std::fill(std::begin(s.prev), std::end(s.prev), 0);
    std::fill(std::begin(s.prev2), std::end(s.prev2), 0);
    // Words read at the last positions take in bytes past the input; they must not vary.
    std::fill(std::begin(s.window), std::end(s.window), 0);
    s.read = read;
    s.write = write;
    s.param = param;
    s.bits = {};
    s.pos = 0;
    s.end = 0;
    s.inserted = 0;
    s.lowBits = lowBitsOf(dict_size);
    s.ascii = literal_mode == DCL_ASCII;
    s.exhausted = false;
    for (unsigned byte = 0; byte < 256; ++byte)
        s.literals[byte] = literalCode(s, static_cast<std::uint8_t>(byte));
    if (dict_size == 1024)
        compress<1024>(s);
    else if (dict_size == 2048)
        compress<2048>(s);
    else
        compress<kMaxDictionary>(s);
    return 0;
}
