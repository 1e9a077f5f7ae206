/*
 * Tests a byte-stream compressor and its decoder (ourImplode/ourExplode and the raw
 * dcl_implode/dcl_explode calls) against a second implementation reached through
 * peerImplode/peerExplode. Streams made by either side must decode to the input on both sides. The
 * code tables are checked for shape and against a text list, and the shared samples() inputs run
 * through every dictionary size and both literal modes. Each stream begins with a mode byte (0 for
 * binary, 1 for ascii here) and a dictionary byte, and the tests compare the decoders' status
 * numbers one to one. Other tests pin down chunked reading and writing, unaligned work areas,
 * truncated and corrupt streams, and that our streams are never longer than the peer's.
 */
#include "formats/dcl_ascii_codes.h"
#include "formats/dcl_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using dcltest::Bytes;

// The directory comes from the KIV_TESTDATA_DIR build macro; tests that need a file there skip
// themselves when it is absent.
const std::filesystem::path kDataDir = std::filesystem::path(KIV_TESTDATA_DIR) / "dcl";
// The three dictionary sizes the header can name; the interop tests expect header byte 1 to be
// log2 of the size minus 6, so 1024, 2048 and 4096 write 4, 5 and 6.
constexpr unsigned kDictionaries[] = {1024, 2048, 4096};

// Reads a whole file as raw bytes with no newline translation; a file that cannot be opened yields
// an empty vector, so callers check that it exists first.
Bytes readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Copies the characters into a byte vector with no terminating zero.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct Sample {
  const char *name;
  Bytes data;
};

// Built once on the first call and reused by every test; several tests pick samples by position
// (8, 9, 10 and 12), so inserting or reordering entries changes what those tests compress.
const std::vector<Sample> &samples() {
  static const std::vector<Sample> all = [] {
    Bytes mixed = dcltest::cSource(40000, 7);
    Bytes noise = dcltest::randomBytes(3000, 9);
    // Splices 3000 random bytes into the source text at offset 20000, so the compressor meets
    // incompressible data between two compressible stretches.
    mixed.insert(mixed.begin() + 20000, noise.begin(), noise.end());
    Bytes periodic;
    // Repeats a six-character pattern that includes a zero byte; the literal is indexed, not read
    // as a C string, so the embedded zero takes part.
    for (int i = 0; i < 5000; ++i)
      periodic.push_back(static_cast<std::uint8_t>("ab\0xyz"[i % 6]));
    // The entries cover the edges: one and two bytes, a long run, a zero run, random data, every
    // byte value, text, meshes and a large input. In "every byte value" the index is multiplied by
    // the odd number 7, so each 256 consecutive indices hit every byte once; index 37 gives 259,
    // stored as 3.
    return std::vector<Sample>{
        {"one byte", text("x")},
        {"two bytes", text("xx")},
        {"short text", text("AIAIAIAIAIAIA")},
        {"run longer than 518", Bytes(5000, 'a')},
        {"zero run of 1037", Bytes(1037, 0)},
        {"periodic", periodic},
        {"random", dcltest::randomBytes(20000, 3)},
        {"every byte value", [] { Bytes b(256 * 3); for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7); return b; }()},
        {"source text", dcltest::cSource(100000)},
        {"text with random middle", mixed},
        {"binary mesh", dcltest::binaryStl(3000)},
        {"ascii mesh", dcltest::asciiStl(800)},
        {"large source text", dcltest::cSource(400000, 5)},
    };
  }();
  return all;
}

// Each non-comment line holds a byte in hex, a bit count in decimal and a code in hex; exactly 256
// rows must be present, and each must match the literal table entry for its byte.
TEST(DclTables, AsciiLiteralCodesMatchPublishedList) {
  auto path = kDataDir / "ascii-literal-codes.txt";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << path << " not present";
  std::ifstream in(path);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    unsigned byte = 0, bits = 0, value = 0;
    // The base flag is switched before each field; a short or unparsable line leaves zeros, which
    // then fail the comparisons.
    fields >> std::hex >> byte >> std::dec >> bits >> std::hex >> value;
    ASSERT_LT(byte, 256u) << line;
    EXPECT_EQ(kiv::dcl::kAsciiLiteralCodes[byte].bits, bits) << line;
    EXPECT_EQ(kiv::dcl::kAsciiLiteralCodes[byte].value, value) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 256);
}

TEST(DclTables, CodesArePrefixFreeAndComplete) {
  auto check = [](const auto &codes) {
    // Kraft sum of exactly 1 with no code a prefix of another: every long pattern starts
    // exactly one code.
    double kraft = 0;
    for (const auto &c : codes) {
      // Each code value must fit in its bit count, and the sum of 2^-bits over the table must be
      // exactly one.
      EXPECT_LT(c.value, 1u << c.bits);
      kraft += 1.0 / (1u << c.bits);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
    // Codes are matched against the low bits of the pattern, least significant bit first; 13 bits
    // are taken to cover the longest code, so each of the 8192 patterns must match exactly one
    // code. A 2-bit code of value 3, for example, matches every pattern whose two low bits are 1
    // 1.
    for (unsigned pattern = 0; pattern < (1u << 13); ++pattern) {
      int starts = 0;
      for (const auto &c : codes)
        starts += (pattern & ((1u << c.bits) - 1)) == c.value;
      EXPECT_EQ(starts, 1) << pattern;
    }
  };
  check(kiv::dcl::kLengthCodes);
  check(kiv::dcl::kDistanceCodes);
  check(kiv::dcl::kAsciiLiteralCodes);
}

TEST(DclExplode, DecodesPublishedExample) {
  if (!std::filesystem::exists(kDataDir / "blast-example.pk"))
    GTEST_SKIP() << kDataDir << " not present";
  auto result = dcltest::ourExplode(readFile(kDataDir / "blast-example.pk"));
  EXPECT_EQ(result.status, 0u);
  EXPECT_EQ(result.data, readFile(kDataDir / "blast-example.txt"));
}

// For every sample and dictionary, our binary stream must carry header bytes 0 and log2(dict) − 6,
// and both decoders must give the sample back with status 0.
TEST(DclInterop, OurImplodeDecodesWithPeerAndOurs) {
  for (const auto &sample : samples())
    for (unsigned dict : kDictionaries) {
      SCOPED_TRACE(testing::Message() << sample.name << ", dictionary " << dict);
      auto packed = dcltest::ourImplode(sample.data, DCL_BINARY, dict);
      ASSERT_EQ(packed.status, 0u);
      ASSERT_GE(packed.data.size(), 2u);
      EXPECT_EQ(packed.data[0], 0);
      EXPECT_EQ(packed.data[1], std::countr_zero(dict) - 6);
      auto peer = dcltest::peerExplode(packed.data);
      EXPECT_EQ(peer.status, 0u);
      EXPECT_TRUE(peer.data == sample.data);
      auto ours = dcltest::ourExplode(packed.data);
      EXPECT_EQ(ours.status, 0u);
      EXPECT_TRUE(ours.data == sample.data);
    }
}

// The reverse direction: peer streams in both literal modes and at all dictionary sizes must
// decode with ours.
TEST(DclInterop, PeerImplodeDecodesWithOurs) {
  for (const auto &sample : samples())
    for (unsigned mode : {DCL_BINARY, DCL_ASCII})
      for (unsigned dict : kDictionaries) {
        SCOPED_TRACE(testing::Message() << sample.name << ", mode " << mode << ", dictionary " << dict);
        auto packed = dcltest::peerImplode(sample.data, mode, dict);
        ASSERT_EQ(packed.status, 0u);
        auto ours = dcltest::ourExplode(packed.data);
        EXPECT_EQ(ours.status, 0u);
        EXPECT_TRUE(ours.data == sample.data);
      }
}

// Only the 4096 dictionary is tried in ascii mode, and header byte 0 must then be 1.
TEST(DclInterop, AsciiModeWritingDecodesWithPeer) {
  for (const auto &sample : samples()) {
    SCOPED_TRACE(sample.name);
    auto packed = dcltest::ourImplode(sample.data, DCL_ASCII, 4096);
    ASSERT_EQ(packed.status, 0u);
    EXPECT_EQ(packed.data[0], 1);
    auto peer = dcltest::peerExplode(packed.data);
    EXPECT_EQ(peer.status, 0u);
    EXPECT_TRUE(peer.data == sample.data);
  }
}

// With no input, both compressors write the same four bytes, and both decoders reject them with
// status 3, the status that RejectsBadHeaders expects for a header-only stream of four bytes.
TEST(DclInterop, EmptyInputGivesTheShortStreamBothReject) {
  for (unsigned dict : kDictionaries) {
    auto ours = dcltest::ourImplode({}, DCL_BINARY, dict);
    auto peer = dcltest::peerImplode({}, DCL_BINARY, dict);
    EXPECT_EQ(ours.data.size(), 4u);
    EXPECT_EQ(ours.data, peer.data);
    EXPECT_EQ(dcltest::ourExplode(ours.data).status, 3u);
    EXPECT_EQ(dcltest::peerExplode(ours.data).status, 3u);
  }
}

// Dictionary sizes 8192 and 0 give status 1; mode 2 gives status 2 and writes nothing, not even a
// header.
TEST(DclImplode, RejectsBadArguments) {
  Bytes in = text("abc");
  EXPECT_EQ(dcltest::ourImplode(in, DCL_BINARY, 8192).status, 1u);
  EXPECT_EQ(dcltest::ourImplode(in, DCL_BINARY, 0).status, 1u);
  EXPECT_EQ(dcltest::ourImplode(in, 2, 4096).status, 2u);
  EXPECT_EQ(dcltest::ourImplode(in, 2, 4096).data.size(), 0u);
}

// With io.maxChunk set to 7 the input arrives in small pieces, yet the output must equal byte for
// byte the stream made from whole reads, so read boundaries must not change the compressor's
// choices.
TEST(DclImplode, SmallReadsGiveTheSameStream) {
  const Bytes &in = samples()[8].data;
  auto whole = dcltest::ourImplode(in, DCL_BINARY, 4096);
  std::vector<char> work(DCL_IMPLODE_WORK_SIZE);
  dcltest::Io io;
  io.input = &in;
  io.maxChunk = 7;
  ASSERT_EQ(dcl_implode(dcltest::readIo, dcltest::writeIo, work.data(), &io, DCL_BINARY, 4096), 0u);
  EXPECT_TRUE(io.output == whole.data);
}

TEST(DclInterop, WorkAreasNeedNoAlignment) {
  // The work areas start one byte past an aligned address and end exactly where the
  // allocation ends, so any use beyond their documented size is an overflow.
  const Bytes &in = samples()[9].data;
  std::vector<char> implodeWork(DCL_IMPLODE_WORK_SIZE + 1);
  dcltest::Io io;
  io.input = &in;
  ASSERT_EQ(dcl_implode(dcltest::readIo, dcltest::writeIo, implodeWork.data() + 1, &io, DCL_BINARY, 4096), 0u);
  std::vector<char> explodeWork(DCL_EXPLODE_WORK_SIZE + 1);
  dcltest::Io back;
  // The second Io reads back the compressed output of the first call.
  back.input = &io.output;
  ASSERT_EQ(dcl_explode(dcltest::readIo, dcltest::writeIo, explodeWork.data() + 1, &back), 0u);
  EXPECT_TRUE(back.output == in);
}

TEST(DclImplode, RunsCompressToAFewBytes) {
  // One literal, then matches of distance 1 of the longest length (16 + 6 bits each).
  auto packed = dcltest::ourImplode(Bytes(518 * 100 + 1, 'z'), DCL_BINARY, 1024);
  // The bound is 2 header bytes plus 9 bits for the first literal, 23 bits for each of the 100
  // matches and a further 16 bits, rounded up by the + 7: (9 + 2300 + 16 + 7) / 8 = 291, so at
  // most 293 bytes.
  EXPECT_LE(packed.data.size(), 2u + (9 + 100 * 23 + 16 + 7) / 8);
  // A length-2 match reaches only 256 back: beyond that the pair is sent as literals.
  Bytes far(302, ' ');
  // The pair q z recurs 300 bytes later, beyond a pair match's reach, so the stream must still
  // decode when the pair goes out as literals.
  far[0] = far[300] = 'q';
  far[1] = far[301] = 'z';
  auto result = dcltest::peerExplode(dcltest::ourImplode(far, DCL_BINARY, 4096).data);
  EXPECT_EQ(result.status, 0u);
  EXPECT_TRUE(result.data == far);
}

TEST(DclImplode, PairMatchesReachExactly256Back) {
  // Bytes 0 and 1, distinct filler, then 0 and 1 again: a pair 256 back costs 14 bits
  // against 18 for two literals; one 257 back cannot be coded, so all stay literals.
  for (unsigned distance : {255u, 256u, 257u}) {
    Bytes in = {0, 1};
    // The filler is distance − 2 bytes long, so the second 0 1 pair starts exactly distance bytes
    // after the first; for 256 the input is 258 bytes.
    for (unsigned i = 0; i + 2 < distance; ++i)
      in.push_back(static_cast<std::uint8_t>(2 + i % 254));
    in.push_back(0);
    in.push_back(1);
    auto packed = dcltest::ourImplode(in, DCL_BINARY, 1024);
    // Every byte costs 9 bits, plus 16 further bits: for distance 256 that is 9 × 258 + 16 = 2338
    // bits, and the pair match saves 4 to give 2334 bits, or 2 + 292 = 294 bytes.
    const std::size_t literalBits = 9 * in.size() + 16;
    const std::size_t bits = distance <= 256 ? literalBits - 4 : literalBits;
    EXPECT_EQ(packed.data.size(), 2 + (bits + 7) / 8) << distance;
    EXPECT_TRUE(dcltest::peerExplode(packed.data).data == in) << distance;
  }
}

// Dictionary bytes 7 and 3 give status 1 and mode byte 2 gives 2. A header with both wrong must
// give 1, so the dictionary error is the one reported. Four bytes or none give 3, and no case may
// produce output.
TEST(DclExplode, RejectsBadHeaders) {
  struct Case {
    Bytes stream;
    unsigned status;
  } cases[] = {
      {{0, 7, 0, 0, 0, 0}, 1},  {{0, 3, 0, 0, 0, 0}, 1}, {{2, 6, 0, 0, 0, 0}, 2},
      {{2, 9, 0, 0, 0, 0}, 1},  {{0, 6, 0, 0}, 3},       {{}, 3},
  };
  for (const auto &c : cases) {
    auto ours = dcltest::ourExplode(c.stream);
    EXPECT_EQ(ours.status, c.status);
    EXPECT_EQ(dcltest::peerExplode(c.stream).status, c.status);
    EXPECT_TRUE(ours.data.empty());
  }
}

// With call recording on, every read must ask for 2048 bytes and every write but the last must be
// 4096 bytes; a 10000-byte output would take writes of 4096, 4096 and 1808.
TEST(DclExplode, ReadsAndWritesInFixedChunks) {
  const Bytes &in = samples()[12].data;
  auto packed = dcltest::ourImplode(in, DCL_BINARY, 4096);
  std::vector<char> work(DCL_EXPLODE_WORK_SIZE);
  dcltest::Io io;
  io.input = &packed.data;
  io.recordCalls = true;
  ASSERT_EQ(dcl_explode(dcltest::readIo, dcltest::writeIo, work.data(), &io), 0u);
  EXPECT_TRUE(io.output == in);
  for (unsigned asked : io.readSizes)
    EXPECT_EQ(asked, 2048u);
  ASSERT_EQ(io.writeSizes.size(), (in.size() + 4095) / 4096);
  for (std::size_t i = 0; i + 1 < io.writeSizes.size(); ++i)
    EXPECT_EQ(io.writeSizes[i], 4096u);
}

// The second argument, 5, makes the decoder's reads short, so it must resume mid-stream in both
// literal modes.
TEST(DclExplode, ToleratesShortReads) {
  const Bytes &in = samples()[10].data;
  for (unsigned mode : {DCL_BINARY, DCL_ASCII}) {
    auto packed = dcltest::peerImplode(in, mode, 2048);
    auto result = dcltest::ourExplode(packed.data, 5);
    EXPECT_EQ(result.status, 0u);
    EXPECT_TRUE(result.data == in);
  }
}

// Every cut from byte 5 up to two bytes before the end must stop with status 4 and yield only a
// prefix of the input, never a wrong byte.
TEST(DclExplode, TruncatedStreamsYieldAPrefixAndStatus4) {
  const Bytes in = dcltest::cSource(6000, 11);
  for (unsigned mode : {DCL_BINARY, DCL_ASCII}) {
    auto packed = dcltest::peerImplode(in, mode, 1024).data;
    for (std::size_t cut = 5; cut < packed.size() - 1; ++cut) {
      Bytes part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
      auto result = dcltest::ourExplode(part);
      ASSERT_EQ(result.status, 4u) << cut;
      // Checked first, so std::equal below never reads past the end of in.
      ASSERT_LE(result.data.size(), in.size());
      ASSERT_TRUE(std::equal(result.data.begin(), result.data.end(), in.begin())) << cut;
    }
  }
}

// Our stream is never longer than the peer's for any kind of input, and both decoders give
// the input back. The inputs are small, but each spans several of our parse blocks and,
// but for the short ones, more than the largest dictionary.
struct SizeCase {
  const char *name;
  // make builds the input on demand, so each instantiated test pays only for its own data.
  Bytes (*make)();
};

// The names also become test names through the generator in INSTANTIATE_TEST_SUITE_P, so each must
// be unique and use only letters and digits.
const SizeCase kSizeCases[] = {
    {"CSource", [] { return dcltest::cSource(12000, 3); }},
    {"EnglishText", [] { return dcltest::englishText(12000, 4); }},
    {"AsciiStl", [] { return dcltest::asciiStl(60); }},
    {"BinaryStl", [] { return dcltest::binaryStl(300); }},
    {"TorusVertices", [] { return dcltest::torusBlocks(16, 24).vertices; }},
    {"TorusNormals", [] { return dcltest::torusBlocks(40, 60).normals; }},
    {"TorusCorners", [] { return dcltest::torusBlocks(16, 24).corners; }},
    {"SphereVertices", [] { return dcltest::sphereBlocks(14, 24).vertices; }},
    {"SphereCorners", [] { return dcltest::sphereBlocks(14, 24).corners; }},
    {"WavyGridVertices", [] { return dcltest::wavyGridBlocks(18, 18).vertices; }},
    {"WavyGridNormals", [] { return dcltest::wavyGridBlocks(50, 50).normals; }},
    {"ScatteredVertices", [] { return dcltest::scatteredBlocks(1000, 10, 5).vertices; }},
    {"ScatteredNormals", [] { return dcltest::scatteredBlocks(4000, 10, 6).normals; }},
    {"ScatteredCorners", [] { return dcltest::scatteredBlocks(1500, 1200, 7).corners; }},
    {"FloatGrid", [] { return dcltest::floatGrid(30, 30); }},
    {"Random", [] { return dcltest::randomBytes(9000, 8); }},
    {"RandomWithRepeats", [] { return dcltest::randomWithRepeats(30000, 10); }},
    {"LongRuns", [] { return dcltest::longRuns(20000, 9); }},
    {"TaggedRecords", [] { return dcltest::taggedRecords(40000, 12, 80, 11); }},
    {"TaggedRecordsNear", [] { return dcltest::taggedRecords(40000, 24, 5, 12); }},
    {"TwoSymbols", [] { return dcltest::fewSymbols(40000, 2, 13); }},
    {"ShortZeroRuns", [] { return dcltest::shortZeroRuns(40000, 3, 14); }},
    {"AllZero", [] { return Bytes(12000, 0); }},
    {"FiveBytes", [] { return text("abcab"); }},
    {"ShortRepeat", [] { return text("xyzxyzxyzq"); }},
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

// One test per kind of input (each is a process of its own under CTest), every dictionary
// size and literal mode within it.
class DclSize : public testing::TestWithParam<SizeCase> {};

// In each mode and dictionary size our stream may be no longer than the peer's, and both decoders
// must return the input with status 0.
TEST_P(DclSize, NeverLongerThanPeerAndDecodesWithBoth) {
  const Bytes in = GetParam().make();
  for (unsigned mode : {DCL_BINARY, DCL_ASCII})
    for (unsigned dict : kDictionaries) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", dictionary " << dict);
      auto ours = dcltest::ourImplode(in, mode, dict);
      auto peer = dcltest::peerImplode(in, mode, dict);
      ASSERT_EQ(ours.status, 0u);
      EXPECT_LE(ours.data.size(), peer.data.size());
      auto byPeer = dcltest::peerExplode(ours.data);
      EXPECT_EQ(byPeer.status, 0u);
      EXPECT_TRUE(byPeer.data == in);
      auto byUs = dcltest::ourExplode(ours.data);
      EXPECT_EQ(byUs.status, 0u);
      EXPECT_TRUE(byUs.data == in);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, DclSize, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<SizeCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(DclExplode, DistanceBeforeTheStartIsAnError) {
  // Binary mode, a match of length 3 at distance 1 with nothing decoded yet. Bits, first
  // lowest: 1 (match), 1 1 (length 3), 1 1 (distance code 0), 0 0 0 0 (low distance bits).
  Bytes stream = {0, 4, 0b0001'1111, 0, 0, 0};
  auto result = dcltest::ourExplode(stream);
  // The match points before the first output byte, so the decoder must stop with status 4 before
  // writing anything.
  EXPECT_EQ(result.status, 4u);
  EXPECT_TRUE(result.data.empty());
}

TEST(DclExplode, CorruptStreamsStayInBounds) {
  // Bit flips and random bodies must end (status 0 or 4) without touching memory they do not
  // own; the sanitizer build makes the second half of that check.
  const Bytes in = dcltest::cSource(30000, 13);
  std::mt19937 rng(17);
  for (unsigned mode : {DCL_BINARY, DCL_ASCII}) {
    auto packed = dcltest::peerImplode(in, mode, 4096).data;
    for (int round = 0; round < 300; ++round) {
      Bytes broken = packed;
      // The flipped bit is at offset 2 or beyond, so the header stays valid and the decoder
      // reaches the damaged body.
      std::size_t at = 2 + rng() % (broken.size() - 2);
      broken[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      auto result = dcltest::ourExplode(broken);
      ASSERT_TRUE(result.status == 0 || result.status == 4);
    }
  }
  for (int round = 0; round < 300; ++round) {
    Bytes noise = dcltest::randomBytes(5 + rng() % 3000, static_cast<unsigned>(round));
    // Random bodies get a valid header, mode 0 or 1 and dictionary byte 4, 5 or 6, and the
    // decode's second argument varies from 1 to 4096, as in ToleratesShortReads.
    noise[0] = static_cast<std::uint8_t>(rng() % 2);
    noise[1] = static_cast<std::uint8_t>(4 + rng() % 3);
    auto result = dcltest::ourExplode(noise, 1 + rng() % 4096);
    ASSERT_TRUE(result.status == 0 || result.status == 4);
  }
}

}  // namespace
