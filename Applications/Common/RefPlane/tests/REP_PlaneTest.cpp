// The plane fit, its orientation, distances and local systems, held
// against numpy's (plane_expected.py: SVD about the centroid, the
// consecutive-triple rule written out on its own).
#include "REP_Plane.h"

#include "CogoJobFixture.h"

#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "appframe/ABL_MessageAnswers.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double PI = std::numbers::pi;

// One input for both sides of the comparison. The enabled flag travels as a number, so a point is
// a plain row of four in the file handed to python.
struct CaseT {
    std::vector<std::array<double, 4>> points; // x, y, z, enabled
    std::array<double, 3> side;
    std::array<double, 3> origin;
    double localX = 0, localZ = 0;
    std::vector<std::array<double, 3>> probes;
};

// What numpy found for one case. For a refused case only the fitted flag means anything and the
// probe list is empty, so test the flag before indexing probes.
struct ExpectedT {
    bool fitted = false;
    double n[3] = {};
    double rms = 0, largest = 0;
    // In order: the height distance, the 3D distance, local X, Y and Z, the mapped Z, and the plan
    // distance from the mapped origin foot. The first is NaN for a vertical plane, local X for a
    // horizontal one.
    std::vector<std::array<double, 7>> probes; // d0 d2 lx ly lz mz plan
};

// Turns the script's "nan" into a quiet NaN, which marks a value that does not exist for this
// plane. Other text that is not a number makes stod throw.
double number(const std::string& text)
{
    return text == "nan" ? std::nan("") : std::stod(text);
}

// Writes all cases into one file, runs the script once and reads its answers back in the same
// order. On missing output it records a failure and returns an empty list, so callers compare the
// sizes before they index.
std::vector<ExpectedT> numpyPlanes(const std::vector<CaseT>& cases)
{
    TestSupport::TempDir dir("rep-numpy");
    const std::filesystem::path input = dir.path() / "cases.txt";
    {
        // The inner block closes the stream and so flushes the file before python opens it.
        std::ofstream file(input);
        // 17 significant digits bring a double back unchanged. At the default of 6, a northing of
        // 5402000.123 would be written as 5.402e+06 and both sides would fit different points.
        file.precision(17);
        for (const CaseT& c : cases) {
            // The two counts lead the header so that the reader knows how many point and probe
            // lines follow.
            file << "case " << c.points.size() << ' ' << c.probes.size() << ' ' << c.side[0] << ' ' << c.side[1]
                 << ' ' << c.side[2] << ' ' << c.origin[0] << ' ' << c.origin[1] << ' ' << c.origin[2] << ' '
                 << c.localX << ' ' << c.localZ << '\n';
            for (const auto& p : c.points) {
                file << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3] << '\n';
            }
            for (const auto& q : c.probes) {
                file << q[0] << ' ' << q[1] << ' ' << q[2] << '\n';
            }
        }
    }
    const std::optional<std::string> out = CogTest::peer(
        {"/usr/bin/python3", TestSupport::sourcePath("Applications/Common/RefPlane/tests/plane_expected.py").string(),
         input.string()});
    // A peer that could not run gives an empty text, which makes the first read below fail and
    // report what is needed.
    std::istringstream in(out.value_or(""));
    std::vector<ExpectedT> expected;
    for (const CaseT& c : cases) {
        std::string word;
        ExpectedT e;
        if (!(in >> word)) {
            ADD_FAILURE() << "python3 with numpy (python3-numpy) is needed: " << out.value_or("");
            return {};
        }
        // Any word other than "plane" stands for a refused fit and is consumed alone; the next
        // word then belongs to the next case.
        if (word == "plane") {
            e.fitted = true;
            std::string v[5];
            in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
            for (int k = 0; k < 3; ++k) {
                e.n[k] = number(v[k]);
            }
            e.rms = number(v[3]);
            e.largest = number(v[4]);
            for (std::size_t i = 0; i < c.probes.size(); ++i) {
                std::array<double, 7> row{};
                // The values are read as text first, because the stream's own reading of a double
                // does not accept "nan".
                for (double& x : row) {
                    std::string t;
                    in >> t;
                    x = number(t);
                }
                e.probes.push_back(row);
            }
        }
        expected.push_back(e);
    }
    return expected;
}

// Adds the points in the order given, which matters because the fit looks at consecutive triples.
// It returns a value, so failures are recorded with EXPECT and not ASSERT.
GMP::MultipointC multipointOf(const CaseT& c)
{
    GMP::MultipointC points;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const auto& p = c.points[i];
        EXPECT_EQ(points.AddPoint(GMP::Point3DC(p[0], p[1], p[2])), GMP::S_OK);
        EXPECT_EQ(points.EnablePoint(p[3] != 0, uint32_t(i), 1), GMP::S_OK);
    }
    return points;
}

GMP::Point3DC pointOf(const std::array<double, 3>& p)
{
    return GMP::Point3DC(p[0], p[1], p[2]);
}

// A plane through `centre` with the normal of inclination `inclination` and
// azimuth `azimuth`; `count` points on it with noise `noise`.
CaseT planeCase(std::mt19937& random, double inclination, double azimuth, int count, double noise)
{
    // The azimuth runs from the y axis towards x. Inclination 0 gives (0, 0, 1), a horizontal
    // plane; a right angle with azimuth 0 gives (0, 1, 0), a vertical one.
    const double n[3] = {std::sin(inclination) * std::sin(azimuth), std::sin(inclination) * std::cos(azimuth),
                         std::cos(inclination)};
    // Two directions in the plane.
    double u[3] = {n[1], -n[0], 0};
    // The normal of a horizontal plane has no x or y part, so u would be zero and the division by
    // its length would give NaN. The x axis serves as direction instead.
    if (std::hypot(u[0], u[1]) < 1e-12) {
        u[0] = 1;
        u[1] = 0;
    }
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& x : u) {
        x /= lu;
    }
    // The cross product of two perpendicular unit vectors has unit length itself, so v needs no
    // scaling.
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    std::uniform_real_distribution<double> spread(-40, 40);
    std::normal_distribution<double> scatter(0, noise);
    // Coordinates of map size with points only 40 to either side: a fit that does not reduce to
    // the centroid would lose digits here.
    const double centre[3] = {512000.0, 5402000.0, 431.0};
    CaseT c;
    for (int i = 0; i < count; ++i) {
        // With no noise the scatter is not drawn, and the points lie on the plane up to rounding.
        const double a = spread(random), b = spread(random), e = noise > 0 ? scatter(random) : 0.0;
        c.points.push_back({centre[0] + a * u[0] + b * v[0] + e * n[0], centre[1] + a * u[1] + b * v[1] + e * n[1],
                            centre[2] + a * u[2] + b * v[2] + e * n[2], 1});
    }
    // The side point falls at random 5 above or 5 below along the normal, so both orientations
    // occur. The shift of 3 along u keeps it off the line through the centre.
    const double s = spread(random) > 0 ? 5 : -5;
    c.side = {centre[0] + s * n[0] + 3 * u[0], centre[1] + s * n[1] + 3 * u[1], centre[2] + s * n[2] + 3 * u[2]};
    c.origin = {c.points[0][0], c.points[0][1], c.points[0][2]};
    c.localX = 100;
    c.localZ = 20;
    for (int k = 0; k < 4; ++k) {
        // An eighth of the spread puts the probes up to 5 off the plane, on either side.
        const double a = spread(random), b = spread(random), off = spread(random) / 8;
        c.probes.push_back({centre[0] + a * u[0] + b * v[0] + off * n[0], centre[1] + a * u[1] + b * v[1] + off * n[1],
                            centre[2] + a * u[2] + b * v[2] + off * n[2]});
    }
    return c;
}

// Fits one case and holds each figure against numpy's. A fitted case needs at least one probe,
// because the first probe row also tells whether the plane is horizontal.
void expectAsNumpy(const CaseT& c, const ExpectedT& e, const std::string& what)
{
    SCOPED_TRACE(what);
    const GMP::MultipointC points = multipointOf(c);
    REP::PlaneC plane;
    // The plane is oriented only after a successful fit. A refusal at either step must leave it
    // empty, which is checked below.
    const bool fitted = plane.CalcBestFit(&points, false) && plane.OrientBySidePoint(pointOf(c.side));
    ASSERT_EQ(fitted, e.fitted);
    if (!fitted) {
        EXPECT_TRUE(plane.IsEmpty());
        return;
    }
    GMP::VectorC normal;
    ASSERT_EQ(plane.QueryNormal(normal), GMP::S_OK);
    EXPECT_NEAR(normal.GetX(), e.n[0], 1e-9);
    EXPECT_NEAR(normal.GetY(), e.n[1], 1e-9);
    EXPECT_NEAR(normal.GetZ(), e.n[2], 1e-9);
    double side = 0;
    ASSERT_EQ(plane.GetClosestDistance(pointOf(c.side), side, GMP::GeometryC::eDim3D), GMP::S_OK);
    // This fixes the sign convention apart from numpy: the normal points away from the side point.
    EXPECT_LT(side, 0.0) << "the side point lies on the negative side";

    // The local systems hang on this origin, so it is set before the transformations below are
    // used.
    plane.SetOrigin(pointOf(c.origin), c.localX, c.localZ);
    const bool horizontal = std::isnan(e.probes[0][2]);
    EXPECT_EQ(plane.IsHorizontal(), horizontal);
    // The origin's foot lands on (X, 0, Z).
    const GMP::Point3DC* from = plane.GetFromPoint();
    ASSERT_NE(from, nullptr);
    // TransformToLocal overwrites its argument, so it is given a copy and the plane's own point
    // stays as it is.
    GMP::Point3DC foot(*from);
    plane.TransformToLocal(foot);
    EXPECT_NEAR(foot.GetX(), c.localX, 1e-6);
    EXPECT_NEAR(foot.GetY(), 0.0, 1e-6);
    EXPECT_NEAR(foot.GetZ(), c.localZ, 1e-6);
    // The mapped foot is the reference for the plan distances of the probes further down; its own
    // coordinates are not compared.
    GMP::Point3DC mapFoot(*from);
    ASSERT_GE(plane.GetMapTrafo().Transform(1, from, &mapFoot), 0);

    for (std::size_t i = 0; i < c.probes.size(); ++i) {
        SCOPED_TRACE("probe " + std::to_string(i));
        const auto& x = e.probes[i];
        const GMP::Point3DC probe = pointOf(c.probes[i]);
        double d = 0;
        // A vertical plane has no height above a given place, so the call must refuse with its own
        // code instead of returning a huge number.
        if (std::isnan(x[0])) {
            EXPECT_EQ(plane.GetClosestDistance(probe, d, GMP::GeometryC::eDimHeight), GMP::GMP_E_PLANE_VERTICAL);
        } else if (std::fabs(e.n[2]) > 1e-6) {
            // (Within 1e-6 of the vertical, the height difference only
            // tells how close to 0 the normal's height component came.)
            ASSERT_EQ(plane.GetClosestDistance(probe, d, GMP::GeometryC::eDimHeight), GMP::S_OK);
            // The height distance is the 3D distance divided by the normal's height component and
            // grows on steep planes. At 89 degrees an offset of 5 gives about 286.5, so the
            // tolerance grows with the value to about 2.9e-4.
            EXPECT_NEAR(d, x[0], 1e-6 * std::max(1.0, std::fabs(x[0])));
        }
        ASSERT_EQ(plane.GetClosestDistance(probe, d, GMP::GeometryC::eDim3D), GMP::S_OK);
        EXPECT_NEAR(d, x[1], 1e-6);
        GMP::Point3DC local(probe);
        plane.TransformToLocal(local);
        EXPECT_NEAR(local.GetY(), x[3], 1e-6) << "local Y is the signed offset";
        // A horizontal plane has no NaN-free X and Z from numpy to compare with; local Y still
        // holds and is checked above.
        if (!horizontal) {
            EXPECT_NEAR(local.GetX(), x[2], 1e-6);
            EXPECT_NEAR(local.GetZ(), x[4], 1e-6);
        }
        GMP::Point3DC mapped(probe);
        ASSERT_GE(plane.GetMapTrafo().Transform(1, &probe, &mapped), 0);
        EXPECT_NEAR(mapped.GetZ(), x[5], 1e-6) << "the normal maps onto +Z";
        // Only the distance from the mapped foot is compared, so the map may be turned about the
        // normal without failing the test.
        EXPECT_NEAR(std::hypot(mapped.GetX() - mapFoot.GetX(), mapped.GetY() - mapFoot.GetY()), x[6], 1e-6);
    }
}

} // namespace

// Random planes of 2, 3 and 4 to 9 points, with and without scatter and
// with disabled points, across inclinations and azimuths, and the
// inclinations either side of the horizontal and vertical limits.
TEST(RefPlaneGeometry, FitsAsNumpyDoes)
{
    // A fixed seed makes a failing case come back on the next run.
    std::mt19937 random(20261219);
    std::vector<CaseT> cases;
    // Runs parallel to the cases and labels a failure, so each case pushed needs its name.
    std::vector<std::string> names;
    std::uniform_real_distribution<double> azimuth(0, 2 * PI);
    for (double inclination : {0.0, 0.3, 0.99, 1.0, 1.01, 30.0, 60.0, 89.0, 90.0, 91.0, 120.0, 179.5}) {
        for (int count : {3, 4, 7}) {
            for (double noise : {0.0, 0.05}) {
                // Three points fit exactly whatever their scatter, so noise would add no new kind
                // of case. Each inclination thus gives five cases.
                if (count == 3 && noise > 0) {
                    continue;
                }
                cases.push_back(planeCase(random, inclination * PI / 180, azimuth(random), count, noise));
                names.push_back("inclination " + std::to_string(inclination) + " points " + std::to_string(count) +
                                " noise " + std::to_string(noise));
            }
        }
    }
    // Two points: the vertical plane through both.
    cases.push_back(planeCase(random, PI / 2, 0.7, 2, 0));
    names.push_back("two points");
    // Disabled points take no part.
    CaseT disabled = planeCase(random, 0.5, 2.0, 6, 0.02);
    // Two of six points are switched off, which leaves four. Both stay in the list, so the indices
    // of the others do not move.
    disabled.points[1][3] = 0;
    disabled.points[4][3] = 0;
    disabled.points[4][2] += 50; // far off: would tilt the fit if used
    cases.push_back(disabled);
    names.push_back("disabled points");

    const std::vector<ExpectedT> expected = numpyPlanes(cases);
    // Stops here if python gave no answers, since the loop indexes both lists alike.
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        expectAsNumpy(cases[i], expected[i], names[i]);
    }
}

// What is refused, with the message the user sees (61 for fewer than two
// usable points, 60 for points spanning no plane): one point, a vertical
// pair, three collinear points, and p q q r where only consecutive triples
// count although r lies off the line. An empty vertex takes no part even
// when enabled.
TEST(RefPlaneGeometry, RefusesWhatSpansNoPlane)
{
    struct RowT {
        const char* what;
        std::vector<std::array<double, 4>> points;
    };
    // Each row fails for its own reason. Many vertical planes pass through the vertical pair,
    // which fixes none of them. In the last row the triples p q q and q q r each repeat a point
    // and span nothing, though p, q and r together would.
    const RowT rows[] = {
        {"one point", {{1, 2, 3, 1}}},
        {"one point and a disabled one", {{1, 2, 3, 1}, {5, 2, 3, 0}}},
        {"a vertical pair", {{1, 2, 3, 1}, {1, 2, 9, 1}}},
        {"three collinear", {{0, 0, 0, 1}, {1, 1, 1, 1}, {3, 3, 3, 1}}},
        {"p q q r", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 5, 2, 1}}},
    };
    std::vector<CaseT> cases;
    for (const RowT& row : rows) {
        // The probes stay empty, as a refused case has no distances to compare.
        CaseT c;
        c.points = row.points;
        c.side = {0, 0, 100};
        c.origin = {0, 0, 0};
        cases.push_back(c);
    }
    const std::vector<ExpectedT> expected = numpyPlanes(cases);
    ASSERT_EQ(expected.size(), cases.size());
    ABL::MessageAnswersC::SetHeadless(true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_FALSE(expected[i].fitted) << "numpy refuses it too";
        const GMP::MultipointC points = multipointOf(cases[i]);
        REP::PlaneC plane;
        ABL::MessageAnswersC::Clear();
        // One answer is queued for the box the fit should raise. If Take() finds the queue empty
        // afterwards, the box was shown and used it up.
        ABL::MessageAnswersC::Push(2);
        EXPECT_FALSE(plane.CalcBestFit(&points, true));
        EXPECT_TRUE(plane.IsEmpty());
        long left = 0;
        EXPECT_FALSE(ABL::MessageAnswersC::Take(left)) << "the reason was shown";
        // The reverse of the check above: with the flag off, the queued answer must still be there
        // after the refusal.
        ABL::MessageAnswersC::Push(2);
        EXPECT_FALSE(plane.CalcBestFit(&points, false));
        EXPECT_TRUE(ABL::MessageAnswersC::Take(left)) << "nothing shown without the flag";
    }
    // An enabled empty vertex among three good points: a plane through the
    // three, as if the empty one were not there.
    GMP::MultipointC points;
    // The three points lie on z = 0.1 x + 0.2 y, so the plane's height at (10, 10) is 3; the probe
    // below must have distance 0.
    for (const auto& p : std::vector<std::array<double, 3>>{{0, 0, 0}, {10, 0, 1}, {0, 10, 2}}) {
        ASSERT_EQ(points.AddPoint(GMP::Point3DC(p[0], p[1], p[2])), GMP::S_OK);
    }
    GMP::Point3DC empty;
    empty.SetEmpty();
    // The multipoint now has four vertices. All four are enabled next, so only the emptiness of
    // this one can keep it out of the fit.
    ASSERT_EQ(points.InsertPoints(1, &empty, 1), GMP::S_OK);
    ASSERT_EQ(points.EnablePoint(true, 0, 4), GMP::S_OK);
    // Counts 3 of the 4 enabled vertices, so the empty one is left out of the count as well as the
    // fit.
    ASSERT_EQ(REP::UsablePointCount(points), 3u);
    REP::PlaneC plane;
    ASSERT_TRUE(plane.CalcBestFit(&points, false));
    double d = 0;
    ASSERT_EQ(plane.GetClosestDistance(GMP::Point3DC(10, 10, 3), d, GMP::GeometryC::eDim3D), GMP::S_OK);
    EXPECT_NEAR(d, 0.0, 1e-9);
    // Leaves no queued answer behind for tests that run later in the same process.
    ABL::MessageAnswersC::Clear();
}

// A side point within 1e-7 of the plane empties it; distances of an empty
// plane fail with the empty-plane code, which stays negative.
TEST(RefPlaneGeometry, SidePointInThePlaneEmptiesIt)
{
    GMP::MultipointC points;
    // The three points span the plane z = 0, so the side point at height 5e-8 is exactly that far
    // from it and under the limit.
    for (const auto& p : std::vector<std::array<double, 3>>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}) {
        ASSERT_EQ(points.AddPoint(GMP::Point3DC(p[0], p[1], p[2])), GMP::S_OK);
    }
    REP::PlaneC plane;
    ASSERT_TRUE(plane.CalcBestFit(&points, false));
    EXPECT_FALSE(plane.OrientBySidePoint(GMP::Point3DC(3, 3, 5e-8)));
    EXPECT_TRUE(plane.IsEmpty());
    double d = 0;
    const int32_t empty = plane.GetClosestDistance(GMP::Point3DC(1, 1, 1), d, GMP::GeometryC::eDim3D);
    // The code is compared as unsigned because the literal does not fit a signed 32-bit value. Its
    // top bit is set, which makes it negative as int32_t, so callers that test for less than 0 see
    // a failure.
    EXPECT_EQ(uint32_t(empty), 0x8014020du);
    EXPECT_LT(empty, 0);
}

// The helpers on 3 x 1 matrices answer zero for other shapes.
TEST(RefPlaneGeometry, VectorHelpers)
{
    const MAT::MatrixC a(3, 1, {1, 2, 3});
    const MAT::MatrixC b(3, 1, {-2, 0.5, 4});
    const MAT::MatrixC cross = REP::CrossProduct(a, b);
    // Written out, the components are 6.5, -10 and 4.5. Their dot product with a is 6.5 - 20 +
    // 13.5 = 0, as it must be for a cross product.
    EXPECT_DOUBLE_EQ(cross(0, 0), 2 * 4 - 3 * 0.5);
    EXPECT_DOUBLE_EQ(cross(1, 0), 3 * -2 - 1 * 4);
    EXPECT_DOUBLE_EQ(cross(2, 0), 1 * 0.5 - 2 * -2);
    EXPECT_DOUBLE_EQ(REP::DotProduct(a, b), -2 + 1 + 12);
    EXPECT_DOUBLE_EQ(REP::VectorLength(a), std::sqrt(14.0));
    // The same three numbers as a, laid out as a row, so the zeros below come from the shape and
    // not from the values.
    const MAT::MatrixC wide(1, 3, {1, 2, 3});
    EXPECT_EQ(REP::DotProduct(a, wide), 0.0);
    EXPECT_EQ(REP::VectorLength(wide), 0.0);
    // Reading the third row also shows that the refused product still has the shape of a 3 x 1
    // result.
    EXPECT_EQ(REP::CrossProduct(a, wide)(2, 0), 0.0);
}
