// The facet readers (text STL and SLP, binary STL) and their three loader factories.
#include <kivctrl/kivctrl.h>
#include <kivctrl/loader.h>

#include "formats/stl_binary.h"
#include "support/bus_recorder.h"
#include "formats/stl_text.h"
#include "formats/stl_support.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <memory>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using kiv::formats::FacetDialect;
using kiv::formats::read_facet_text;
using kiv::formats::read_stl_binary;
using kivtest::Corner;
using kivtest::Facet;
using kivtest::primitives;

// Views the string's bytes without copying; the string must outlive the span, which holds for the
// temporaries passed below because they live until the end of the full expression.
std::span<const uint8_t> bytes(const std::string &s)
{
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

// A facet in text form with the given normals (each "x y z") and vertices.
std::string facet(const std::vector<std::string> &normals, const std::vector<std::string> &vertices)
{
    // Each normal goes on its own "normal" line inside the facet rather than on the facet line, so
    // a facet can carry none, one or many normals.
    std::string out = "facet\n";
    for (const auto &n : normals) out += " normal " + n + "\n";
    out += " outer loop\n";
    for (const auto &v : vertices) out += "  vertex " + v + "\n";
    return out + " endloop\nendfacet\n";
}

// Puts the normal on the facet line; passing a different z for each triangle keeps the triangles'
// vertices apart.
std::string triangle(const std::string &normal = "0 0 1", const std::string &z = "0")
{
    return "facet normal " + normal + "\n outer loop\n  vertex 0 0 " + z + "\n  vertex 1 0 " + z + "\n  vertex 0 1 " + z +
           "\n endloop\nendfacet\n";
}

struct TextCase {
    const char *name;
    std::string text;
    FacetDialect dialect;
    int primitives;  // -1: refused
    // A substring the refusal's error message must contain; unused when primitives is zero or
    // more.
    const char *error = "";
};

class TextCases : public testing::TestWithParam<TextCase> {};

// A refused text must give no object and an error that contains the case's substring; an accepted
// one must give the expected primitive count.
TEST_P(TextCases, ReadOrRefuse)
{
    const TextCase &c = GetParam();
    kiv::formats::FacetRead r = read_facet_text(c.text, c.dialect);
    if (c.primitives < 0) {
        EXPECT_EQ(r.object, nullptr);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        return;
    }
    ASSERT_NE(r.object, nullptr) << r.error;
    EXPECT_EQ(GSobject_npolys(r.object.get()), c.primitives);
    // The pivot starts at 1 1 1, so a call that wrote nothing would fail; the reader must leave
    // each object's local pivot at the origin.
    float pivot[3] = {1, 1, 1};
    GSobject_getpivot(r.object.get(), pivot, GS_FRAME_LOCAL);
    EXPECT_EQ(pivot[0], 0.0f);
    EXPECT_EQ(pivot[1], 0.0f);
    EXPECT_EQ(pivot[2], 0.0f);
}

// Corners of the unit square in z = 0, counter-clockwise when seen from +z.
const std::string square = "0 0 0", sq1 = "1 0 0", sq2 = "1 1 0", sq3 = "0 1 0";

// The accepted texts show what the reader tolerates: upper case, CRLF, tabs, split "END LOOP" and
// "END FACET", several solids (an empty one adds nothing), numbers with no space between them such
// as 1.0-2.0, 1e-50 underflowing a float, and any words after solid and endsolid. The refused
// texts cover misplaced records, malformed numbers, control bytes, coordinates beyond float range
// or infinite, four corners in STL and two in SLP.
INSTANTIATE_TEST_SUITE_P(
    Stl, TextCases,
    testing::Values(
        TextCase{"TwoFacets", "solid a\n" + triangle() + triangle("0 0 1", "1") + "endsolid a\n", FacetDialect::stl, 2},
        TextCase{"UpperCaseCrlfAndSplitEnds",
                 "  SOLID x\r\n FACET NORMAL 0 0 1\r\n OUTER LOOP\r\n VERTEX 0 0 0\r\n\tVERTEX 1E0 0 0\r\n"
                 "VERTEX 0 +1.0 -0\r\n END LOOP\r\n END FACET\r\nEND SOLID x",
                 FacetDialect::stl, 1},
        TextCase{"EverySolidIsKept", "solid a\n" + triangle() + "endsolid\nsolid empty\nendsolid\nsolid b\n" +
                                         triangle("0 0 1", "2") + "endsolid b\n",
                 FacetDialect::stl, 2},
        TextCase{"EmptySolid", "solid e\nendsolid e\n", FacetDialect::stl, 0},
        TextCase{"NumbersRunTogether", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1.0-2.0 3\nvertex .5 0 0\n"
                                       "vertex 0 1e-50 0\nendloop\nendfacet\nendsolid\n",
                 FacetDialect::stl, 1},
        TextCase{"NamesAreSkipped", "solid 中文 1.2.3 blah\n" + triangle() + "endsolid 中文 \x7e 9e\n", FacetDialect::stl, 1},
        TextCase{"QuadAndPentagonInSlp",
                 "solid p\n" + facet({}, {square, sq1, sq2, sq3}) + facet({}, {square, sq1, sq2, sq3, "0.5 2 0"}) + "endsolid\n",
                 FacetDialect::slp, 2},
        TextCase{"NoEndsolid", "solid a\n" + triangle(), FacetDialect::stl, -1, "no \"endsolid\""},
        TextCase{"NoSolid", triangle(), FacetDialect::stl, -1, "outside a solid"},
        TextCase{"Empty", "", FacetDialect::stl, -1, "no solid"},
        TextCase{"VertexOutsideFacet", "solid a\nvertex 0 0 0\nendsolid\n", FacetDialect::stl, -1, "outside a facet"},
        TextCase{"WordForNumber", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 blah\n", FacetDialect::stl, -1,
                 "line 4: three numbers expected after \"vertex\""},
        TextCase{"BrokenNumber", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 2.0e+0x1\n", FacetDialect::stl, -1,
                 "malformed number"},
        TextCase{"TwoPoints", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1.2.3\n", FacetDialect::stl, -1,
                 "malformed number"},
        TextCase{"ControlCharacter", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 2.0e+0 \x10 1\n",
                 FacetDialect::stl, -1, "control character"},
        TextCase{"CoordinateOverflow", "solid a\n" + facet({"0 0 1"}, {"1e39 0 0", sq1, sq2}) + "endsolid\n",
                 FacetDialect::stl, -1, "out of range"},
        TextCase{"InfiniteCoordinate", "solid a\n" + facet({"0 0 1"}, {"-inf 0 0", sq1, sq2}) + "endsolid\n",
                 FacetDialect::stl, -1, "out of range"},
        TextCase{"QuadInStl", "solid a\n" + facet({"0 0 1"}, {square, sq1, sq2, sq3}) + "endsolid\n", FacetDialect::stl,
                 -1, "more than three"},
        TextCase{"TwoVertices", "solid a\n" + facet({"0 0 1"}, {square, sq1}) + "endsolid\n", FacetDialect::slp, -1,
                 "fewer than three"},
        TextCase{"OuterWithoutLoop", "solid a\nfacet normal 0 0 1\nouter\nvertex 0 0 0\n", FacetDialect::stl, -1,
                 "\"loop\" expected"},
        TextCase{"SolidInSolid", "solid a\nsolid b\n", FacetDialect::stl, -1, "inside a solid"},
        TextCase{"FacetInFacet", "solid a\nfacet\nfacet\n", FacetDialect::stl, -1, "inside a facet"},
        TextCase{"EndsInsideVertex", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0", FacetDialect::stl, -1,
                 "ends inside a record"}),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// Euclidean length, used to check that normals come out as unit vectors.
float length(const std::array<float, 3> &n)
{
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// Two facets folded by 30 degrees along the edge x = 0..1, y = 0.
std::string folded(const std::string &n1, const std::string &n2, int normals_per_facet)
{
    // Each facet gets its normal repeated normals_per_facet times; both facets share the edge from
    // 0 0 0 to 1 0 0.
    auto f = [normals_per_facet](const std::string &n, const std::string &apex) {
        return facet(std::vector<std::string>(size_t(normals_per_facet), n), {"0 0 0", "1 0 0", apex});
    };
    // The second apex turns its facet 30 degrees about x, matching the second normal 0 -0.5
    // 0.866025, which lies 30 degrees from 0 0 1.
    return "solid f\n" + f(n1, "0 1 0") + f(n2, "0 -0.866025 -0.5") + "endsolid\n";
}

TEST(StlText, OneNormalPerFacetSmoothsWithinFortyDegrees)
{
    // One normal each: crease angle 40 joins the two normals along the shared edge.
    auto one = read_facet_text(folded("0 0 1", "0 -0.5 0.866025", 1), FacetDialect::stl);
    ASSERT_NE(one.object, nullptr) << one.error;
    const auto prims = primitives(one.object.get());
    ASSERT_EQ(prims.size(), 2u);
    // Relies on primitives coming out in file order with corner 0 at 0 0 0. Averaging 0 0 1 and 0
    // −0.5 0.866 gives 0 −0.5 1.866, of length 1.932, so y is −0.2588 and z is 0.9659.
    const Corner &shared = prims[0].corners[0];
    ASSERT_TRUE(shared.hasnormal);
    EXPECT_NEAR(shared.normal[1], -0.2588f, 0.02f);  // half way: 15 degrees off +z

    // Three normals each: every vertex keeps its own, crease angle 0.
    auto three = read_facet_text(folded("0 0 1", "0 -0.5 0.866025", 3), FacetDialect::stl);
    ASSERT_NE(three.object, nullptr) << three.error;
    const auto kept = primitives(three.object.get());
    // With a normal for each corner, every corner keeps its own, 0 on the first facet and −0.5 on
    // the second, even though they share a position.
    EXPECT_NEAR(kept[0].corners[0].normal[1], 0.0f, 0.02f);
    EXPECT_NEAR(kept[1].corners[0].normal[1], -0.5f, 0.02f);
}

// Looking many points up at once gives the indices one look-up after another gives, with
// points repeated near and far apart and more points than the table first has room for.
TEST(FacetMesh, BatchLookUpMatchesSingleLookUps)
{
    std::mt19937 gen(4);
    std::uniform_int_distribution<int> pick(0, 4000);
    std::vector<float> xyz;
    for (int i = 0; i < 30000; ++i) {
        // Indices divisible by 7 use i itself, up to 29995, so new points keep appearing late; the
        // rest reuse 0..4000, so most points repeat, some far apart in the sequence.
        const int k = i % 7 == 0 ? i : pick(gen);  // some fresh, most seen before
        // Distinct k give distinct points: k = 100 gives x 26 and y 1. z is −0.0 for odd k and
        // +0.0 for even k, so both signs of zero reach the table.
        xyz.insert(xyz.end(), {float(k % 37), float(k / 37) * 0.5f, k % 2 ? -0.0f : 0.0f});
    }
    kiv::formats::FacetMesh one, many;
    std::vector<int> expect, got(xyz.size() / 3);
    // vertex returns the index of one three-float point at a time; vertices fills got for all
    // 30000 points in one call, and the two must agree one for one.
    for (size_t i = 0; i < xyz.size(); i += 3) expect.push_back(one.vertex(&xyz[i]));
    many.vertices(xyz, got);
    EXPECT_EQ(got, expect);
}

// Numbers in every usual spelling read as the C library's own conversion reads them, bit for
// bit: short ones take a quicker path than long or extreme ones.
TEST(StlText, NumbersReadExactlyAsTheCLibraryReadsThem)
{
    // The fixed words cover float edges: the largest float, the smallest subnormal, integers
    // around 2^24, padded zeros and missing digits on either side of the point.
    std::vector<std::string> words = {"0.1", "-0.0", "16777216", "16777217", "123456789", "1e10", "1e11",
                                      "1.5E-10", "1.5e-11", "00012.5000", ".5", "5.", "3.4028235e38",
                                      "1e-45", "0.000000001", "9.999999e+09", "-7.0000001e-01", "2.5e+000"};
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-14, 14);
    const char *formats[] = {"%e", "%.9g", "%.3f", "%g", "%.12e", "%.1f"};
    // 600 random values with scales from 10^-14 to 10^14, written in the six printf formats in
    // turn.
    for (int i = 0; i < 600; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, formats[i % 6], mantissa(gen) * std::pow(10.0, exponent(gen)));
        words.push_back(text);
    }
    // Numbers within a few units in the last place of a double from half way between two
    // floats, where a conversion through a double could round the wrong way.
    std::uniform_real_distribution<float> base(-2000.0f, 2000.0f);
    const char *near_half[] = {"%.15g", "%.16g", "%.17g", "%.16e"};
    for (int i = 0; i < 400; ++i) {
        // b is the next float above a, and half is their exact midpoint in double; stepping half
        // one double toward zero or toward infinity lands just off the tie, where rounding through
        // a double could pick the wrong float.
        const float a = base(gen), b = std::nextafter(a, HUGE_VALF);
        const double half = (double(a) + double(b)) / 2;
        char text[64];
        std::snprintf(text, sizeof text, near_half[i % 4],
                      std::nextafter(half, i % 3 ? 0.0 : HUGE_VAL));
        words.push_back(text);
    }
    // Three more words with more digits than a double holds.
    words.insert(words.end(),
                 {"1.000000059604644776", "1.000000059604644775", "-7.50000029802322388e-01"});
    // Each number is the x of a vertex of its own, ten units apart in y from all others.
    std::string stl = "solid numbers\n";
    // Each word fills all three x values of its facet, and y = 10 × i identifies the word, so
    // results can be matched in any primitive order.
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string y = std::to_string(10 * i);
        stl += "facet normal 0 0 1\n outer loop\n  vertex " + words[i] + " " + y + " 0\n  vertex " + words[i] + " " + y +
               " 1\n  vertex " + words[i] + " " + y + " 2\n endloop\nendfacet\n";
    }
    auto r = read_facet_text(stl + "endsolid\n", FacetDialect::stl);
    ASSERT_NE(r.object, nullptr) << r.error;
    const auto prims = primitives(r.object.get());
    ASSERT_EQ(prims.size(), words.size());
    for (const auto &prim : prims) {
        // y values up to about 10210 are exact in float, so dividing by 10 and rounding gives back
        // i exactly.
        const size_t i = static_cast<size_t>(std::lround(prim.corners[0].position[1] / 10.0f));
        ASSERT_LT(i, words.size());
        const float expect = std::strtof(words[i].c_str(), nullptr);
        // Comparing bit patterns makes any one-unit difference, or −0.0 against 0.0, a failure.
        EXPECT_EQ(std::bit_cast<uint32_t>(prim.corners[0].position[0]), std::bit_cast<uint32_t>(expect)) << words[i];
    }
}

// A normal of zero length or without a number counts as absent: the facet's winding gives
// it, before smoothing. Non-zero normals are kept as written, even against the winding.
TEST(StlText, NormalsWithoutDirectionTakeTheWinding)
{
    const std::vector<std::string> ccw = {"0 0 0", "1 0 0", "0 1 0"}, cw = {"0 0 0", "0 1 0", "1 0 0"};
    // "0 0 2" comes back at unit length, and a normal against the winding is kept. Zero, NaN and
    // missing normals take the winding's +z, or −z for the clockwise order. A zero-area triangle
    // gets no normal at all. In SLP a zero middle normal takes the winding while its neighbours
    // keep their own.
    const struct Case {
        const char *what;
        std::string facet;
        FacetDialect dialect;
        std::vector<std::array<float, 3>> normals;  // per corner; empty: none
    } cases[] = {
        {"scaled", facet({"0 0 2"}, ccw), FacetDialect::stl, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"against the winding", facet({"0 0 -1"}, ccw), FacetDialect::stl, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
        {"zero", facet({"0 0 0"}, ccw), FacetDialect::stl, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"zero, clockwise", facet({"0 0 0"}, cw), FacetDialect::stl, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
        {"not a number", facet({"nan nan nan"}, ccw), FacetDialect::stl, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"no normal record", facet({}, ccw), FacetDialect::stl, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"zero area", facet({"0 0 0"}, {"0 0 0", "1 1 1", "2 2 2"}), FacetDialect::stl, {}},
        {"one zero corner", facet({"1 0 0", "0 0 0", "0 1 0"}, ccw), FacetDialect::slp,
         {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
    };
    for (const Case &c : cases) {
        auto r = read_facet_text("solid n\n" + c.facet + "endsolid\n", c.dialect);
        ASSERT_NE(r.object, nullptr) << c.what << ": " << r.error;
        const auto prims = primitives(r.object.get());
        ASSERT_EQ(prims.size(), 1u) << c.what;
        for (size_t k = 0; k < 3; ++k) {
            const Corner &got = prims[0].corners[k];
            // An empty normals list in a case means hasnormal must be false at all three corners.
            ASSERT_EQ(got.hasnormal, !c.normals.empty()) << c.what << " corner " << k;
            for (int i = 0; got.hasnormal && i < 3; ++i)
                EXPECT_NEAR(got.normal[size_t(i)], c.normals[k][size_t(i)], 0.02f) << c.what << " corner " << k;
        }
    }

    // Winding normals are smoothed like given ones: the fold of 30 degrees is crossed.
    const std::string fold = "solid f\n" + facet({"0 0 0"}, ccw) +
                             facet({"0 0 0"}, {"1 0 0", "0 0 0", "0 -0.866025 -0.5"}) + "endsolid\n";
    // The order 1 0 0, 0 0 0, apex gives the second facet a winding normal of 0 −0.5 0.866 by the
    // cross product of its edges, 30 degrees from the first facet's +z, so the shared corner gets
    // their mean, 0 −0.2588 0.9659.
    auto r = read_facet_text(fold, FacetDialect::stl);
    ASSERT_NE(r.object, nullptr) << r.error;
    const auto prims = primitives(r.object.get());
    const Corner &shared = prims[0].corners[0];
    ASSERT_TRUE(shared.hasnormal);
    EXPECT_NEAR(shared.normal[1], -0.2588f, 0.02f);
    EXPECT_NEAR(shared.normal[2], 0.9659f, 0.02f);
}

TEST(StlText, MoreThanAHundredNormalsInOneFacet)
{
    // A polygon of 150 corners round a cone, each with its own normal: none is dropped and
    // nothing overflows.
    std::vector<std::string> normals, vertices;
    const int n = 150;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        // Each normal is cos a, 0.3, sin a, of length √1.09, so the expected x after normalising
        // is cos a / √1.09; at i = 0 that is 0.958.
        normals.push_back(std::to_string(std::cos(a)) + " 0.3 " + std::to_string(std::sin(a)));
        vertices.push_back(std::to_string(std::cos(a)) + " 0 " + std::to_string(std::sin(a)));
    }
    // And a triangle with 300 normals: the first three are used.
    std::vector<std::string> many(300, "1 0 0");
    many[0] = many[1] = many[2] = "0 1 0";
    const std::string text = "solid c\n" + facet(normals, vertices) + facet(many, {"0 5 0", "1 5 0", "0 5 1"}) + "endsolid\n";
    // The SLP dialect is needed because the STL dialect refuses facets of more than three corners.
    auto r = read_facet_text(text, FacetDialect::slp);
    ASSERT_NE(r.object, nullptr) << r.error;
    const auto prims = primitives(r.object.get());
    ASSERT_EQ(prims.size(), 2u);
    ASSERT_EQ(prims[0].corners.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto &c = prims[0].corners[size_t(i)];
        ASSERT_TRUE(c.hasnormal);
        const float expect_x = static_cast<float>(std::cos(2 * M_PI * i / n) / std::sqrt(1.09));
        EXPECT_NEAR(c.normal[0], expect_x, 0.02f) << i;
    }
    // Only the first three of the 300 normals reach the corners, all 0 1 0; the remaining 297 must
    // be skipped.
    for (const auto &c : prims[1].corners) EXPECT_NEAR(c.normal[1], 1.0f, 0.02f);
}

TEST(StlText, FewerNormalsThanVerticesReuseTheLast)
{
    // Two normals for three corners: corner 0 takes the first, and corners 1 and 2 both take the
    // second, the last one given.
    const std::string text = "solid r\n" + facet({"0 0 1", "1 0 0"}, {"0 0 0", "0 1 0", "0 0 1"}) + "endsolid\n";
    auto r = read_facet_text(text, FacetDialect::slp);
    ASSERT_NE(r.object, nullptr) << r.error;
    const auto prims = primitives(r.object.get());
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_NEAR(prims[0].corners[0].normal[2], 1.0f, 0.02f);
    EXPECT_NEAR(prims[0].corners[1].normal[0], 1.0f, 0.02f);
    EXPECT_NEAR(prims[0].corners[2].normal[0], 1.0f, 0.02f);
}

TEST(StlText, ColourRecordsColourTheFacetsAfterThem)
{
    // The first facet comes before any colour record and gets white, 1 1 1; each colour record
    // applies to every facet after it until the next record.
    const std::string text = "solid c\n" + triangle() + "color 1 0 0\n" + triangle("0 0 1", "1") + triangle("0 0 1", "2") +
                             "color 0 0.5 1\n" + triangle("0 0 1", "3") + "endsolid\n";
    auto r = read_facet_text(text, FacetDialect::slp);
    ASSERT_NE(r.object, nullptr) << r.error;
    std::vector<std::array<float, 3>> colours;
    for (const auto &p : primitives(r.object.get())) colours.push_back(p.color);
    const std::vector<std::array<float, 3>> expect = {{1, 1, 1}, {1, 0, 0}, {1, 0, 0}, {0, 0.5f, 1}};
    EXPECT_EQ(colours, expect);  // same-coloured facets share one record
}

TEST(StlText, PiecesGiveTheSameObjectAsTheWholeText)
{
    std::string text = "solid pieces with a long name\n";
    // std::to_string writes six decimals, so with the appended exponent z for i = 3 is
    // 0.375000e+00.
    for (int i = 0; i < 40; ++i) text += triangle("0 0.6 0.8", std::to_string(i * 0.125) + "e+00");
    text += "endsolid\n";
    kivtest::ScratchDir dir("stl_pieces");
    kivtest::write_file(dir.file("p.stl"), text);
    auto whole = read_facet_text(text, FacetDialect::stl);
    ASSERT_NE(whole.object, nullptr) << whole.error;
    // The third argument sets the chunk size; chunks of 16 and 37 bytes are shorter than the
    // 30-character first line, so keywords and numbers are split across reads, and every split
    // must give the positions of the whole text.
    for (size_t chunk : {size_t(16), size_t(37), size_t(4096)}) {
        auto pieces = kiv::formats::read_facet_text_file(dir.file("p.stl"), FacetDialect::stl, chunk);
        ASSERT_NE(pieces.object, nullptr) << pieces.error;
        const auto a = primitives(whole.object.get()), b = primitives(pieces.object.get());
        ASSERT_EQ(a.size(), b.size()) << chunk;
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t c = 0; c < 3; ++c) EXPECT_EQ(a[i].corners[c].position, b[i].corners[c].position);
    }
}

TEST(StlText, TwoFilesAtOnce)
{
    // Each read keeps its own state: the control's thread and the geometry loading thread
    // may read text facet files at the same time.
    kivtest::ScratchDir dir("stl_threads");
    std::string a = "solid a\n", b = "solid b\ncolor 0 1 0\n";
    for (int i = 0; i < 300; ++i) a += triangle("0 0 1", std::to_string(i));
    for (int i = 0; i < 200; ++i) b += triangle("0 1 0", std::to_string(-i));
    kivtest::write_file(dir.file("a.stl"), a + "endsolid\n");
    kivtest::write_file(dir.file("b.slp"), b + "endsolid\n");
    // Each thread reads its file ten times in 64-byte chunks and counts reads that give an object
    // with the expected facet count; each counter is written only by its own thread and read after
    // join.
    auto reads = [&dir](const char *name, FacetDialect d, int expect, int &ok) {
        for (int i = 0; i < 10; ++i) {
            auto r = kiv::formats::read_facet_text_file(dir.file(name), d, 64);
            ok += r.object && GSobject_npolys(r.object.get()) == expect;
        }
    };
    int oka = 0, okb = 0;
    // std::ref passes the counters by reference, where std::thread would otherwise copy them.
    std::thread ta(reads, "a.stl", FacetDialect::stl, 300, std::ref(oka));
    std::thread tb(reads, "b.slp", FacetDialect::slp, 200, std::ref(okb));
    ta.join();
    tb.join();
    EXPECT_EQ(oka, 10);
    EXPECT_EQ(okb, 10);
}

std::vector<Facet> two_facets()
{
    // Two triangles sharing the edge from 1 0 0 to 0 1 0, both counter-clockwise seen from +z; the
    // first normal, 0 0 2, is not unit length, so reading must normalise it.
    return {{{0, 0, 2}, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, {{0, 0, 1}, {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}}};
}

TEST(StlBinary, SizeMustMatchTheCount)
{
    const std::string good = kivtest::binary_stl("bin", two_facets());
    // 184 bytes is the 80-byte header, the 4-byte count and 50 bytes for each of the two facets.
    ASSERT_EQ(good.size(), 184u);
    auto r = read_stl_binary(bytes(good));
    ASSERT_NE(r.object, nullptr) << r.error;
    EXPECT_EQ(GSobject_npolys(r.object.get()), 2);
    for (const auto &p : primitives(r.object.get()))
        for (const auto &c : p.corners) EXPECT_NEAR(length(c.normal), 1.0f, 1e-3f);

    // Each case must be refused: lengths one byte off, a file of no facets, counts far beyond the
    // data, and a file shorter than its header. For the count 0xfffffffe the implied size, 84 + 50
    // × 4294967294 bytes, exceeds 2^32, so a size check done in 32 bits must not pass it.
    const std::string cases[] = {
        good.substr(0, 183),                                  // one byte short
        good + "x",                                           // one byte over
        kivtest::binary_stl("bin", {}),                       // no facets
        kivtest::binary_stl("bin", two_facets(), 0, 1u << 30),  // a count far beyond the file
        kivtest::binary_stl("bin", two_facets(), 0, 0xffffffffu - 1),
        good.substr(0, 50),                                   // shorter than the header
    };
    for (const std::string &bad : cases) EXPECT_EQ(read_stl_binary(bytes(bad)).object, nullptr) << bad.size();
}

// A torus of 48 steps round its axis and 8 round its tube: neighbours across the tube's rings
// meet at 45 degrees, beyond the crease angle, and along them at 7.5, within it. Every corner
// must come out with the normalised sum of the facet normals at its vertex that the crease
// joins to its own facet's, as worked out here by brute force, within the quantisation.
TEST(StlBinary, SmoothedNormalsMatchTheSumsOfTheFacetsJoinedAtEachVertex)
{
    const int rows = 48, cols = 8;
    // Reducing i and j modulo rows and cols makes the seam's points the very same floats as the
    // first ring's, so the surface closes and vertices are shared.
    auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % rows) / rows, v = 2 * M_PI * (j % cols) / cols;
        return std::array<float, 3>{float((3 + std::cos(v)) * std::cos(u)), float((3 + std::cos(v)) * std::sin(u)),
                                    float(std::sin(v))};
    };
    std::vector<Facet> facets;
    // Each facet's normal is the cross product of its edges, taken in double and normalised, so it
    // follows the winding.
    auto add = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        double e1[3], e2[3];
        for (int k = 0; k < 3; ++k) e1[k] = double(b[size_t(k)]) - a[size_t(k)], e2[k] = double(c[size_t(k)]) - a[size_t(k)];
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        facets.push_back({{float(n[0] / len), float(n[1] / len), float(n[2] / len)}, {a, b, c}});
    };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            // Each grid cell is split into two triangles along a diagonal, 48 × 8 × 2 = 768 facets
            // in all.
            add(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            add(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }

    // The facets at each position, and each facet by its corners.
    std::map<std::array<float, 3>, std::vector<size_t>> at;
    std::map<std::array<std::array<float, 3>, 3>, size_t> by_corners;
    for (size_t f = 0; f < facets.size(); ++f) {
        for (const auto &v : facets[f].v) at[v].push_back(f);
        auto key = facets[f].v;
        // Sorting the three corners makes a key that ignores corner order, so a primitive can be
        // found again whichever corner it starts with.
        std::sort(key.begin(), key.end());
        by_corners[key] = f;
    }
    // Two facets join when the dot product of their normals exceeds this, the cosine of 40
    // degrees, about 0.766.
    const double cosc = std::cos(40.0 * M_PI / 180.0);
    auto dot = [](const std::array<float, 3> &a, const std::array<float, 3> &b) {
        return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
    };
    // The reference normal of facet f's corner at v: the facets there joined to f through
    // steps within the crease, summed.
    auto reference = [&](const std::array<float, 3> &v, size_t f) {
        const std::vector<size_t> &there = at.at(v);
        std::vector<bool> joined(there.size(), false);
        std::vector<size_t> todo = {f};
        for (size_t k = 0; k < there.size(); ++k) joined[k] = there[k] == f;
        // The flood fill makes joining transitive: a facet within 40 degrees of any joined facet
        // is joined too, even if it lies further than 40 degrees from f.
        while (!todo.empty()) {
            const size_t a = todo.back();
            todo.pop_back();
            for (size_t k = 0; k < there.size(); ++k)
                if (!joined[k] && dot(facets[a].normal, facets[there[k]].normal) > cosc) {
                    joined[k] = true;
                    todo.push_back(there[k]);
                }
        }
        // The joined unit normals are summed without weights, then normalised.
        std::array<double, 3> sum{};
        for (size_t k = 0; k < there.size(); ++k)
            for (int c = 0; joined[k] && c < 3; ++c) sum[size_t(c)] += facets[there[k]].normal[size_t(c)];
        const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        return std::array<float, 3>{float(sum[0] / len), float(sum[1] / len), float(sum[2] / len)};
    };

    auto r = read_stl_binary(bytes(kivtest::binary_stl("torus", facets)));
    ASSERT_NE(r.object, nullptr) << r.error;
    const auto prims = primitives(r.object.get());
    ASSERT_EQ(prims.size(), facets.size());
    size_t smoothed = 0;
    for (const auto &prim : prims) {
        std::array<std::array<float, 3>, 3> key = {prim.corners[0].position, prim.corners[1].position,
                                                   prim.corners[2].position};
        std::sort(key.begin(), key.end());
        const size_t f = by_corners.at(key);
        for (const Corner &c : prim.corners) {
            ASSERT_TRUE(c.hasnormal);
            const std::array<float, 3> expect = reference(c.position, f);
            // The result must lie within 0.02 radians, about 1.15 degrees, of the brute-force
            // normal.
            EXPECT_GT(dot(expect, c.normal), std::cos(0.02)) << "facet " << f;
            // Counts corners whose reference differs from their facet's own normal by more than
            // 0.02 radians; of the 2304 corners, more than 768 must be smoothed.
            smoothed += dot(expect, facets[f].normal) < std::cos(0.02);
        }
    }
    EXPECT_GT(smoothed, prims.size());  // most corners lean away from their facet's own normal
}

TEST(StlBinary, NonFiniteVertexRefusedNormalWithoutDirectionTakesTheWinding)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto facets = two_facets();
    // An all-NaN and an all-zero normal must both be replaced by the winding normal, which is +z
    // for these two facets.
    for (const std::array<float, 3> none : {std::array<float, 3>{nan, nan, nan}, std::array<float, 3>{0, 0, 0}}) {
        facets[0].normal = facets[1].normal = none;
        auto r = read_stl_binary(bytes(kivtest::binary_stl("n", facets)));
        ASSERT_NE(r.object, nullptr) << r.error;
        EXPECT_EQ(GSobject_npolys(r.object.get()), 2);
        for (const auto &p : primitives(r.object.get()))
            for (const auto &c : p.corners) {
                ASSERT_TRUE(c.hasnormal);
                EXPECT_NEAR(c.normal[2], 1.0f, 1e-3f);
            }
    }

    // A NaN or infinite coordinate in the second facet refuses the whole file, and the error
    // counts facets from 1, so facets[1] is reported as facet 2.
    for (float bad : {nan, std::numeric_limits<float>::infinity()}) {
        facets = two_facets();
        facets[1].v[2][1] = bad;
        auto refused = read_stl_binary(bytes(kivtest::binary_stl("n", facets)));
        EXPECT_EQ(refused.object, nullptr);
        EXPECT_NE(refused.error.find("facet 2"), std::string::npos) << refused.error;
    }
}

// The factories, through the registry.
class StlLoaders : public testing::Test {
protected:
    kivtest::ScratchDir dir{"stl_loaders"};

    std::string write(const std::string &name, const std::string &content)
    {
        // Stores the content under name in the fixture's scratch directory and returns its full
        // path.
        kivtest::write_file(dir.file(name), content);
        return dir.file(name);
    }

    // The name of the factory that loaded the file and the object's primitive count, or
    // "" and -1.
    std::pair<std::string, int> invoke(const std::string &file)
    {
        void *geometry = nullptr;
        int index = 0;
        // loader_invoke chooses the factory itself; on success geometry holds a new object and
        // index names the factory that loaded it.
        const int result = loader_invoke(nullptr, nullptr, file.c_str(), nullptr, &geometry, &index);
        if (result != LOADER_GEOMETRY || !geometry) return {"", -1};
        auto *obj = static_cast<GSobject *>(geometry);
        const int n = GSobject_npolys(obj);
        // The object is deleted here after counting, so callers get only the factory name and the
        // count.
        GSobject_delete(obj);
        return {loader_get_factory(index)->name(), n};
    }
};

TEST_F(StlLoaders, RegisteredInOrder)
{
    struct Expect {
        const char *name;
        const char *suffix;
        int priority;
    } expect[] = {{"Pro/E Render File", "slp", 4100}, {"Stereolithography", "stl", 4090}, {"Stereolithography (binary)", "stl", 4080}};
    // Indices must rise strictly in the order listed, which is also falling priority, and the
    // first must be above 0.
    int previous = 0;
    for (const Expect &e : expect) {
        LoaderFactory *f = loader_get_factory(e.name);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_STREQ(f->suffix(), e.suffix);
        EXPECT_EQ(f->priority(), e.priority);
        EXPECT_EQ(f->hints(), 2);
        const int index = loader_get_index(f);
        EXPECT_GT(index, previous);
        previous = index;
    }
}

TEST_F(StlLoaders, TextThenBinary)
{
    const std::string text = "solid t\n" + triangle() + "endsolid t\n";
    // A text .stl file is loaded by the factory whose suffix is slp, the highest priority of the
    // three.
    EXPECT_EQ(invoke(write("t.stl", text)), std::make_pair(std::string("Pro/E Render File"), 1));

    // A binary file whose header begins with "solid": zero attribute bytes at the end keep
    // the text loaders away; others let them try, fail and pass it on.
    const std::string zero = write("zero.stl", kivtest::binary_stl("solid part", two_facets(), 0));
    EXPECT_EQ(loader_legal("Stereolithography", nullptr, nullptr, zero.c_str(), nullptr), 0);
    EXPECT_EQ(invoke(zero), std::make_pair(std::string("Stereolithography (binary)"), 2));
    // 0x2020 puts two space bytes where the zero attribute bytes were, so the text factory's check
    // accepts the file; the text read then fails, and the binary factory still loads it.
    const std::string spaces = write("spaces.stl", kivtest::binary_stl("solid part", two_facets(), 0x2020));
    EXPECT_EQ(loader_legal("Stereolithography", nullptr, nullptr, spaces.c_str(), nullptr), 2);
    EXPECT_EQ(invoke(spaces), std::make_pair(std::string("Stereolithography (binary)"), 2));

    // A text file ending in two zero bytes is not text to the text loaders.
    const std::string zeros = write("zeros.stl", text + std::string(2, '\0'));
    EXPECT_EQ(loader_legal("Stereolithography", nullptr, nullptr, zeros.c_str(), nullptr), 0);
    EXPECT_EQ(loader_legal("Pro/E Render File", nullptr, nullptr, zeros.c_str(), nullptr), 0);

    const std::string n2 = kivtest::binary_stl("b", two_facets());
    // The binary check compares the file length with the count: 184 bytes for two facets passes,
    // and one byte less does not.
    EXPECT_EQ(loader_legal("Stereolithography (binary)", nullptr, nullptr, write("184.stl", n2).c_str(), nullptr), 2);
    EXPECT_EQ(loader_legal("Stereolithography (binary)", nullptr, nullptr, write("183.stl", n2.substr(0, 183)).c_str(), nullptr), 0);
}

TEST_F(StlLoaders, PolygonsOnlyInSlpFiles)
{
    // Four-corner polygons load only from a file with the slp suffix, matched here in upper case;
    // the same text named .stl, or with no suffix, is loaded by no factory.
    const std::string quad = "solid q\n" + facet({"0 0 1"}, {square, sq1, sq2, sq3}) + "endsolid\n";
    EXPECT_EQ(invoke(write("q.SLP", quad)), std::make_pair(std::string("Pro/E Render File"), 1));
    EXPECT_EQ(invoke(write("q.stl", quad)).second, -1);
    EXPECT_EQ(invoke(write("q", quad)).second, -1);
}

TEST_F(StlLoaders, BrokenFilesAreNotTaken)
{
    // An unclosed solid, and a binary file whose count says 3 while it holds 2 facets, are loaded
    // by no factory, so invoke reports −1.
    EXPECT_EQ(invoke(write("open.stl", "solid a\n" + triangle())).second, -1);
    EXPECT_EQ(invoke(write("count.stl", kivtest::binary_stl("b", two_facets(), 0, 3))).second, -1);
}

TEST_F(StlLoaders, UnopenableFilesAreReported)
{
    // Records the MSG_ERROR messages sent on the bus while the recorder exists.
    kivtest::BusRecorder errors(MSG_ERROR);
    const std::string missing = dir.file("missing.stl");
    struct {
        const char *factory;
        const char *text;
    } cases[] = {{"Pro/E Render File", "Can not open .slp file"},
                 {"Stereolithography", "Can not open .slp file"},
                 {"Stereolithography (binary)", "Can not open stl binary file"}};
    for (const auto &c : cases) {
        errors.clear();
        std::unique_ptr<Loader> loader(loader_get_factory(c.factory)->create());
        // obj starts as a non-null marker value, so the test can see that a failed load sets it to
        // nullptr.
        GSobject *obj = reinterpret_cast<GSobject *>(1);
        EXPECT_EQ(loader->load(nullptr, nullptr, missing.c_str(), nullptr, &obj), 0);
        EXPECT_EQ(obj, nullptr);
        // Compares the recorded errors' format strings, so each load must send exactly one error
        // with this text.
        EXPECT_EQ(errors.error_formats(), std::vector<std::string>{c.text});
    }
}

}  // namespace
