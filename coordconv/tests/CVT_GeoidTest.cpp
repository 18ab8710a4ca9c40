/*
 * Exercises the geoid reader from opening a file to the interpolated undulation. Tests write
 * synthetic files to a temporary directory, open them, read the header and then query points,
 * comparing results with an independent interpolation over the same stored nodes. Further tests
 * cover the height-dependent scale terms, points that must be refused, invalid headers and copies
 * that share one open file. A reader has to open its file and read the header before it can answer
 * queries.
 */
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_Geoid.h"
#include "CVT_GeoidFileBody.h"
#include "CVT_GeoidFileWriter.h"
#include "CVT_TestHelpers.h"
#include "CVT_GridFileWriter.h"
#include "SDI_Position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace CVT;
using test::BytesC;
using test::expectError;
using test::GeoidSpecT;
using test::geoidFile;
using test::storedSeparation;
using test::TempDirC;

// Independent reference: quadratic Lagrange interpolation over the 3 × 3
// nodes centred on the nearest node, kept inside the raster.
double referenceValue(const GeoidSpecT& s, double phi, double lambda, const std::function<double(uint32_t, uint32_t)>& value)
{
    // Position in units of nodes. Latitude 40.1 with the default raster gives t = 0.2, whose
    // nearest row 0 is clamped to 1, so rows 0 to 2 are used.
    const double t = (phi - s.lower) / s.ns;
    const double u = (lambda - s.left) / s.ew;
    const long rc = std::clamp(std::lround(t), 1L, static_cast<long>(s.rows) - 2);
    const long cc = std::clamp(std::lround(u), 1L, static_cast<long>(s.columns) - 2);
    double wr[3];
    double wc[3];
    // The weights take the offset from the centre node: within half a cell in the interior, up to
    // a whole cell at the border (−0.8 for t = 0.2). The clamping needs at least three rows and
    // three columns.
    test::lagrange3(t - static_cast<double>(rc), wr);
    test::lagrange3(u - static_cast<double>(cc), wc);
    double sum = 0.0;
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            sum += wr[a] * wc[b] * value(static_cast<uint32_t>(rc - 1 + a), static_cast<uint32_t>(cc - 1 + b));
        }
    }
    return sum;
}

std::unique_ptr<GeoidC> openGeoidReader(const std::string& file)
{
    // The header read must follow the open, since a closed reader just returns the header it
    // already holds.
    auto reader = std::make_unique<GeoidC>();
    reader->OpenGeoidFile(file.c_str(), "rb");
    reader->ReadGeoidFileBody();
    return reader;
}

float undulationAt(GeoidC& reader, double phi, double lambda, double h = 0.0, bool orthometric = false)
{
    // The height matters when the file carries scale terms; the flag tells whether it is
    // orthometric or ellipsoidal.
    return reader.GetUndulation(orthometric, SDI::CoordinatePointC(phi, lambda, h));
}

TEST(Geoid, UndulationsEqualTheReferenceAcrossTheWholeArea)
{
    TempDirC dir;
    for (uint8_t sepType : {uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{4}}) {
        GeoidSpecT layout;
        layout.sepType = sepType;
        auto reader = openGeoidReader(dir.write("g.bin", geoidFile(layout)));
        // The reference uses the stored, rounded separations. Centimetre rounding alone can shift
        // a node by 5 mm, far beyond the 2e-5 tolerance, which leaves room for float precision at
        // 30 to 40 m.
        const auto stored = [&](uint32_t r, uint32_t c) { return storedSeparation(layout, r, c); };
        // Interior, then the first and last cells at every edge, the corners
        // on the area's limits and a jump back into the middle.
        const double points[][2] = {{42.6, 6.1},  {40.1, 5.05}, {40.0, 5.0},   {45.5, 7.25},  {45.3, 7.1},
                                    {40.2, 7.2},  {45.4, 5.1},  {43.05, 6.35}, {44.9, 6.0},   {41.0, 5.3}};
        // One reader serves all points in turn, so the jumps also test that nodes kept from an
        // earlier query do not leak into a later one.
        for (const auto& p : points) {
            const double expected = referenceValue(layout, p[0], p[1], stored);
            EXPECT_NEAR(undulationAt(*reader, p[0], p[1]), expected, 2e-5)
                << "SepType " << int(sepType) << " at " << p[0] << ", " << p[1];
        }
    }
}

TEST(Geoid, HeaderWithEllipsoidScaleTermsAndLeadingBytes)
{
    TempDirC dir;
    GeoidSpecT layout;
    layout.leading = 3;
    // 5 = 1 + 4: the header has an ellipsoid as well as a scale value, and each node a height
    // scale.
    layout.coordType = 5;
    layout.sepType = 2;
    layout.scaleValue = 1e-6;
    const std::string file = dir.write("g.bin", geoidFile(layout));

    GeoidC reader;
    // This call opens the file, reads the header and closes the file again, which is why the
    // reader reports closed while the header stays usable.
    GeoidFileBodyC& header = reader.GetGeoidFileBody(file.c_str());
    EXPECT_FALSE(reader.GeoidFileIsOpen());
    EXPECT_EQ(header.GetSyncWord(), 0x9CAE);
    EXPECT_EQ(std::u16string(header.GetGeoidDescript()), u"test geoid");
    ASSERT_NE(header.GetEllips(), nullptr);
    EXPECT_EQ(std::u16string(header.GetEllips()->GetName()), u"Bessel 1841");
    EXPECT_EQ(header.GetEllips()->GetSemiMajorAxis(), 6377397.155);
    EXPECT_EQ(header.GetNumSepLonEast(), 10u);
    EXPECT_EQ(header.GetNumTotalSep(), 120u);
    EXPECT_EQ(header.GetScaleValue(), 1e-6);
    // A closed reader hands back the header it has.
    EXPECT_EQ(reader.ReadGeoidFileBody().GetNumTotalSep(), 120u);

    reader.OpenGeoidFile(file.c_str(), "rb");
    reader.ReadGeoidFileBody();
    const auto stored = [&](uint32_t r, uint32_t c) { return storedSeparation(layout, r, c); };
    // The scale is interpolated like the separation. The point lies at row 4.6 and column 5.6, and
    // the height scale is linear, so s = (4.6 + 2 · 5.6) · 1e-6 = 1.58e-5.
    const auto scale = [&](uint32_t r, uint32_t c) { return layout.heightScale(r, c) * layout.scaleValue; };
    const double phi = 42.3;
    const double lambda = 6.4;
    const double h = 850.0;
    const double n0 = referenceValue(layout, phi, lambda, stored);
    const double s = referenceValue(layout, phi, lambda, scale);
    // For an ellipsoidal height the correction is h · s, here 850 · 1.58e-5, or about 13 mm.
    EXPECT_NEAR(undulationAt(reader, phi, lambda, h), n0 - h * s, 2e-5);
    // For an orthometric height H the ellipsoidal height E = H + N is unknown. Putting N = n0 − E
    // · s into it gives E = (H + n0) / (1 + s), and N = E − H. The two results differ by about 0.5
    // mm here, which the tolerance can tell apart.
    EXPECT_NEAR(undulationAt(reader, phi, lambda, h, true), (h + n0) / (s + 1) - h, 2e-5);

    SDI::PositionC position;
    position.SetCoords(SDI::CoordinatePointC(phi, lambda, h));
    // Height kind 2 makes the position's height count as orthometric, so the same formula applies;
    // the datum kind is expected back in the undulation memento.
    position.GetCRS().SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT{2});
    position.GetCRS().SetDatumKind(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{1});
    reader.GetUndulationToPos(&position);
    EXPECT_TRUE(position.GetUndulationMemento().IsValid());
    EXPECT_NEAR(position.GetUndulationMemento().GetUndulation(), (h + n0) / (s + 1) - h, 2e-5);
    EXPECT_EQ(position.GetUndulationMemento().GetGeodeticDatum(), SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{1});
}

TEST(Geoid, MissingNodesOutsidePointsAndSpread)
{
    TempDirC dir;
    GeoidSpecT layout;
    layout.sepType = 4;
    layout.missing = [](uint32_t r, uint32_t c) { return r == 6 && c == 5; };
    auto reader = openGeoidReader(dir.write("g.bin", geoidFile(layout)));
    const char* invalid = "Invalid values inside biquadrat interpolation";
    const char* outside = "Point is outside of Geoid file";
    // Node (6, 5) lies at 40 + 6 · 0.5 = 43.0 and 5 + 5 · 0.25 = 6.25, exactly the queried point.
    // The next query uses rows and columns 1 to 3 and so never touches it.
    expectError([&] { undulationAt(*reader, 43.0, 6.25); }, 60, invalid);
    EXPECT_NO_THROW(undulationAt(*reader, 41.0, 5.5));
    // The limits themselves belong to the area, so a step of 1e-9 degrees beyond them must already
    // be refused.
    expectError([&] { undulationAt(*reader, 40.0 - 1e-9, 6.0); }, 61, outside);
    expectError([&] { undulationAt(*reader, 43.0, 7.25 + 1e-9); }, 61, outside);

    // A 3 × 3 block spanning exactly 50 m passes, 50.01 m fails.
    for (const double spread : {50.0, 50.01}) {
        GeoidSpecT steep;
        steep.sepType = 4;
        steep.baseValue = 0.0f;
        // A single raised node at (5, 4), the queried point, with zeros around it makes the
        // block's range equal to the spread. The zero base value keeps the stored floats equal to
        // the separations.
        steep.separation = [spread](uint32_t r, uint32_t c) { return r == 5 && c == 4 ? spread : 0.0; };
        auto r = openGeoidReader(dir.write("s.bin", geoidFile(steep)));
        if (spread == 50.0) {
            EXPECT_NO_THROW(undulationAt(*r, 42.5, 6.0));
        } else {
            expectError([&] { undulationAt(*r, 42.5, 6.0); }, 60, invalid);
        }
    }
}

TEST(Geoid, CorruptHeadersAreRefused)
{
    TempDirC dir;
    struct Case {
        const char* what;
        std::function<void(GeoidSpecT&)> change;
        const char* text;
    };
    // Each case spoils one aspect of an otherwise valid layout, so the expected text shows which
    // check refused it. The oversized count claims over two thousand million nodes where the file
    // holds 120.
    const Case cases[] = {
        {"grid file order", [](GeoidSpecT& s) { s.sync = 0xAE9C; }, "Wrong QX2 Header"},
        {"identifier", [](GeoidSpecT& s) { s.recordId = 113; }, "Wrong record identifier from geoid file"},
        {"version", [](GeoidSpecT& s) { s.version = 2; }, "Wrong version number of Geoid file"},
        {"coordinate type", [](GeoidSpecT& s) { s.coordType = 8; }, "Wrong Coordinate Type"},
        {"separation type", [](GeoidSpecT& s) { s.sepType = 5; }, "Wrong Representation of Geoid-Ellipsoid Separations"},
        {"no columns", [](GeoidSpecT& s) { s.columns = 0; s.totalOverride = 0; }, "Raster does not fit the Geoid file"},
        {"count beyond the file", [](GeoidSpecT& s) { s.totalOverride = 0x7FFFFFF0; }, "Raster does not fit the Geoid file"},
        {"spacing", [](GeoidSpecT& s) { s.ns = 0.0; }, "Wrong grid spacing of Geoid file"},
    };
    GeoidSpecT good;
    const std::string goodFile = dir.write("good.bin", geoidFile(good));
    for (const Case& c : cases) {
        GeoidSpecT layout;
        c.change(layout);
        const std::string file = dir.write("bad.bin", geoidFile(layout));
        GeoidC reader;
        // Loading a valid header first gives the reader something to keep when the next read
        // fails.
        reader.GetGeoidFileBody(goodFile.c_str());
        reader.OpenGeoidFile(file.c_str(), "rb");
        expectError([&] { reader.ReadGeoidFileBody(); }, 60,
                    c.text);
        // The previous header stays.
        reader.CloseGeoidFile();
        EXPECT_EQ(reader.ReadGeoidFileBody().GetNumTotalSep(), 120u) << c.what;
    }
    GeoidC reader;
    // An empty file opens normally and fails when the sync word is sought, whereas a missing file
    // fails on opening.
    reader.OpenGeoidFile(dir.write("empty.bin", BytesC()).c_str(), "rb");
    expectError([&] { reader.ReadGeoidFileBody(); }, 60, "Wrong QX2 Header");
    expectError([&] { reader.OpenGeoidFile((dir.path / "none.bin").c_str(), "rb"); }, 60,
                "The Field File can not be opened");
}

TEST(Geoid, CopiesShareTheFileAndCloseItOnce)
{
    TempDirC dir;
    GeoidSpecT layout;
    auto reader = openGeoidReader(dir.write("g.bin", geoidFile(layout)));
    const float expected = undulationAt(*reader, 42.6, 6.1);
    {
        // The inner scope destroys the copy before the reader is used again. The copy reads at
        // another place in the shared file, so the reader must also cope with a file position it
        // did not leave.
        GeoidC copy(*reader);
        EXPECT_TRUE(copy.GeoidFileIsOpen());
        EXPECT_EQ(undulationAt(copy, 44.6, 6.9), undulationAt(*reader, 44.6, 6.9));
    }
    // The copy is gone; the reader still reads its file.
    EXPECT_EQ(undulationAt(*reader, 42.6, 6.1), expected);
    GeoidC copy(*reader);
    // Closing through the reader first means the copy's own close comes second and must pass
    // without an error.
    reader->CloseGeoidFile();
    EXPECT_FALSE(reader->GeoidFileIsOpen());
    EXPECT_NO_THROW(copy.CloseGeoidFile());
}

} // namespace
