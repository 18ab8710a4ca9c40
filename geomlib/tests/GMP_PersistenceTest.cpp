/*
 * Pins the stored bytes of spatial references, points, envelopes and point collections, and checks
 * that loading gives back the same values. A typical test saves an object into a StreamC, builds
 * the expected image by hand with the Add helpers, compares it with Bytes and loads a second
 * object from the same stream. Images nest: a 6-byte header with major, minor and size comes
 * first, then for a geometry the head with its spatial reference, then the object's own data.
 * Other tests feed handmade images of other versions or overwrite a stored object, and may read
 * one byte more to see where the load stopped.
 */
#include "GMP_Envelope.h"
#include "GMP_GeometryEnvironment.h"
#include "GMP_Multipoint.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Point3DCollection.h"
#include "GMP_SpatialReference.h"
#include "GMP_TestStreams.h"

#include "CVT_Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GMP;
using namespace GMP::test;
using Bytes_t = std::vector<uint8_t>;

constexpr uint32_t kRoom = 100000;

// The 15 bytes are two 6-byte headers, one for the concrete class and one for its base part, then
// one byte each for the system, datum and height kind.
TEST(SpatialReferencePersistence, GoldenImagesOfTheThreeKinds)
{
    struct Case {
        RefCountPtrC<SpatialReferenceC> reference;
        uint8_t system, datum, height;
    };
    // The default unknown system writes the same three kinds as the projected one, so these bytes
    // alone do not tell the classes apart; in a geometry the kind byte of its head does that.
    const Case cases[] = {
        {new GeographicCoordinateSystemC(), 2, 0, 1},
        {new ProjectedCoordinateSystemC(), 3, 1, 2},
        {new UnknownCoordinateSystemC(), 3, 1, 2},
        {new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(1)), 1, 0, 1},
    };
    for (const Case& c : cases) {
        StreamC stream(kRoom);
        ASSERT_EQ(S_OK, c.reference->Save(stream, true, true));
        Bytes_t expected;
        AddSpatialReference(expected, c.system, c.datum, c.height);
        EXPECT_EQ(expected, Bytes(stream));
        EXPECT_EQ(15u, c.reference->GetStreamSize());
    }
}

// A higher minor version means appended bytes: the reader takes the part it knows and skips the
// excess. A different major version makes Load return E_FAIL.
TEST(SpatialReferencePersistence, NewerMinorIsReadOtherMajorRefused)
{
    // Each header states 15 plus the bytes its own part gained, not the sum of both. The excess is
    // 16 - 15 = 1 byte after the three kinds (0xAA), then 17 - 15 = 2 bytes (0xBB, 0xCC), so the
    // image takes 6 + 6 + 3 + 1 + 2 = 18 bytes.
    Bytes_t newer;
    AddHeader(newer, 1, 5, 17);  // 15 + 2
    AddHeader(newer, 1, 5, 16);  // 15 + 1
    // One byte appended to the base part, two to the concrete class.
    newer.insert(newer.end(), {3, 2, 1, 0xAA, 0xBB, 0xCC});
    newer.push_back(0x77); // the next object's first byte
    StreamC stream(kRoom);
    Put(stream, newer);
    ProjectedCoordinateSystemC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_EQ(3, loaded.GetSystemKind());
    EXPECT_EQ(2, loaded.GetDatumKind());
    EXPECT_EQ(1, loaded.GetHeightKind());
    uint8_t next = 0;
    // The byte at offset 18 is reached only if both excesses were skipped; a load that skipped
    // neither would leave 0xAA here, and one that skipped just the base part's would leave 0xBB.
    ASSERT_EQ(S_OK, stream.Read(&next, 1));
    EXPECT_EQ(0x77, next);

    Bytes_t other;
    AddHeader(other, 2, 0, 15);
    AddHeader(other, 2, 0, 15);
    other.insert(other.end(), {3, 1, 2});
    StreamC refused(kRoom);
    Put(refused, other);
    EXPECT_EQ(E_FAIL, loaded.Load(refused));
}

// A point without height takes 47 bytes: 6 for its header, 24 for the geometry head and 17 for the
// vertex record, which is a flag byte and two doubles.
TEST(PointPersistence, GoldenImageAndRoundTrip)
{
    Point3DC point(10.5, -2.25, GetQuietNAN4Double());
    StreamC stream(kRoom);
    ASSERT_EQ(S_OK, point.Save(stream, true, true));
    Bytes_t expected;
    AddHeader(expected, 1, 0, 47);
    // Type 1 is the point and 0 the unknown reference kind. The kinds 3, 1, 2 are those of the
    // default unknown system, which the point has without any reference being set.
    AddGeometryHead(expected, 1, 0, 3, 1, 2);
    expected.push_back(0x01);
    AddF64(expected, 10.5);
    AddF64(expected, -2.25);
    EXPECT_EQ(expected, Bytes(stream));
    EXPECT_EQ(47u, point.GetStreamSize());

    Point3DC loaded;
    // No Seek comes first, so the load depends on Bytes having left the stream at its start.
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_TRUE(loaded == point);
    EXPECT_FALSE(loaded.IsDirty());
}

TEST(PointPersistence, NewerMinorsAreSkippedOtherMajorsRefused)
{
    // Point 1.2 with one appended byte around a geometry head 1.7 with two.
    const auto image = [](uint8_t headMajor) {
        // Here the outer size does include the growth of the nested head: 47 + 2 + 1 = 50, of
        // which the head takes 24 + 2 = 26. Two skips are needed to reach 0x42 at offset 50: the
        // pair of 0xEE before the vertex flag, and the single one behind the coordinates.
        Bytes_t b;
        AddHeader(b, 1, 2, 47 + 2 + 1);
        AddHeader(b, headMajor, 7, 24 + 2);
        AddU16(b, 1);
        b.push_back(2);
        AddSpatialReference(b, 3, 1, 2);
        b.insert(b.end(), {0xEE, 0xEE});
        b.push_back(0x01);
        AddF64(b, 3.5);
        AddF64(b, 4.5);
        b.push_back(0xEE);
        b.push_back(0x42); // the next object
        return b;
    };
    StreamC stream(kRoom);
    Put(stream, image(1));
    Point3DC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_EQ(3.5, loaded.GetX());
    EXPECT_EQ(4.5, loaded.GetY());
    EXPECT_EQ(SpatialReferenceC::eProjected, loaded.GetSpatialReference()->GetType());
    uint8_t next = 0;
    ASSERT_EQ(S_OK, stream.Read(&next, 1));
    EXPECT_EQ(0x42, next);

    StreamC refused(kRoom);
    // Major 2 stands in the inner head only, while the point's own header stays at 1.2, so the
    // refusal has to be passed up from the nested load.
    Put(refused, image(2));
    EXPECT_EQ(E_FAIL, loaded.Load(refused));
}

// Flag bits tell what follows the flag byte: 0x01 the X/Y pair (16 bytes), 0x02 the height (8),
// 0x04 the ID (4). With all three that makes 1 + 16 + 8 + 4 = 29 bytes. A NaN height or an ID of 0
// is not stored.
TEST(PointPersistence, VertexRecordsByFlag)
{
    struct Case {
        double x, y, z;
        int32_t id;
        uint8_t flag;
        uint32_t size;
    };
    const double nan = GetQuietNAN4Double();
    const Case cases[] = {
        {1, 2, nan, 0, 0x01, 17},
        {1, 2, 3, 7, 0x07, 29},
        {nan, nan, 5, 0, 0x02, 9},
        // X without Y keeps X (stored as the plan pair with a NaN).
        {4, nan, nan, 0, 0x01, 17},
    };
    for (const Case& c : cases) {
        Point3DC point(c.x, c.y, c.z);
        point.SetID(c.id);
        EXPECT_EQ(c.size, point.GetVertexStreamSize());
        StreamC stream(kRoom);
        ASSERT_EQ(S_OK, point.SaveVertex(stream, true));
        const Bytes_t bytes = Bytes(stream);
        ASSERT_EQ(c.size, bytes.size());
        EXPECT_EQ(c.flag, bytes[0]);
        Point3DC loaded;
        ASSERT_EQ(S_OK, loaded.LoadVertex(stream));
        // Some cases hold NaN coordinates, so this comparison must accept a coordinate that is
        // missing on both sides; NaN compared directly is unequal even to itself.
        EXPECT_TRUE(loaded == point) << c.x << " " << c.y << " " << c.z;
    }
}

// The head holds type 1 where an envelope has 3, and the load must fail before it changes any
// state. Pointers are compared because the envelope has to keep the very same reference object,
// not just an equal one.
TEST(GeometryPersistence, TypeMismatchBeforeTheReferenceIsTouched)
{
    Point3DC point(1, 2, 3);
    StreamC stream(kRoom);
    ASSERT_EQ(S_OK, point.Save(stream, true, true));
    stream.Seek(6, StreamC::eSeekBegin);
    EnvelopeC envelope;
    const RefCountPtrC<SpatialReferenceC> before = new GeographicCoordinateSystemC();
    EXPECT_EQ(S_OK, envelope.SetSpatialReference(before));
    // The envelope's own header is skipped: its geometry head names a point.
    EXPECT_EQ(GMP_E_TYPE_MISMATCH, static_cast<GeometryC&>(envelope).GeometryC::Load(stream));
    EXPECT_EQ(before.Get(), envelope.GetSpatialReference().Get());
}

// Loaded geometries can share one default reference object. If a load wrote the stored kinds into
// that object, the other geometries using it would change too, so a reference with different kinds
// has to get an object of its own.
TEST(GeometryPersistence, LoadingNeverChangesWhatOtherGeometriesShare)
{
    const RefCountPtrC<SpatialReferenceC> sharedGeographic = GeometryEnvironmentC::GetDefaultSpatialReference(1);
    ASSERT_TRUE(sharedGeographic);

    // A geographic point whose kinds differ from the shared default.
    RefCountPtrC<SpatialReferenceC> odd = new GeographicCoordinateSystemC();
    // Kinds 1, 1, 1 instead of the geographic default 2, 0, 1: the class stays geographic, but two
    // of the stored bytes differ.
    SDI::CoordinateReferenceSystemC crs(SDI::CoordinateReferenceSystemC::CoordSystemKindT(1),
                                        SDI::CoordinateReferenceSystemC::GeodeticDatumKindT(1),
                                        SDI::CoordinateReferenceSystemC::HeightKindT(1));
    ASSERT_EQ(S_OK, odd->SetCoordinateReferenceSystem(crs));
    Point3DC oddPoint(1, 2, 3);
    EXPECT_EQ(S_OK, oddPoint.SetSpatialReference(odd));
    StreamC oddStream(kRoom);
    ASSERT_EQ(S_OK, oddPoint.Save(oddStream, true, true));
    oddStream.Seek(0, StreamC::eSeekBegin);

    Point3DC plainPoint(4, 5, 6);
    EXPECT_EQ(S_OK, plainPoint.SetSpatialReference(new GeographicCoordinateSystemC()));
    StreamC plainStream(kRoom);
    ASSERT_EQ(S_OK, plainPoint.Save(plainStream, true, true));
    plainStream.Seek(0, StreamC::eSeekBegin);

    Point3DC first;
    Point3DC second;
    Point3DC third;
    ASSERT_EQ(S_OK, first.Load(plainStream));
    ASSERT_EQ(S_OK, second.Load(oddStream));
    plainStream.Seek(0, StreamC::eSeekBegin);
    // The third load comes after the odd one, because only then can a default altered by that load
    // show up here.
    ASSERT_EQ(S_OK, third.Load(plainStream));

    // Equal definitions share the default; the odd one has its own object.
    EXPECT_EQ(sharedGeographic.Get(), first.GetSpatialReference().Get());
    EXPECT_EQ(sharedGeographic.Get(), third.GetSpatialReference().Get());
    EXPECT_NE(sharedGeographic.Get(), second.GetSpatialReference().Get());
    EXPECT_EQ(2, sharedGeographic->GetSystemKind());
    EXPECT_EQ(1, second.GetSpatialReference()->GetSystemKind());
    EXPECT_EQ(1, second.GetSpatialReference()->GetDatumKind());
    // The loaded reference keeps the default's WGS84 ellipsoid.
    ASSERT_NE(nullptr, second.GetSpatialReference()->GetReferenceEllipsoid());
    // The stored reference is headers and three kind bytes, so the ellipsoid cannot come from the
    // stream; 6378137 is the WGS84 semi-major axis in metres.
    EXPECT_EQ(6378137.0, second.GetSpatialReference()->GetReferenceEllipsoid()->GetSemiMajorAxis());
}

// The small point takes 47 bytes and the large one 6 + 24 + 29 = 59, because height and ID are
// added. Overwriting it at position 0 must push the trailer from offset 47 to 59, or the longer
// body would run over the next object.
TEST(GeometryPersistence, SaveInPlaceWithLargerBodyWidensTheSlot)
{
    Point3DC small(1, 2, GetQuietNAN4Double());
    Point3DC large(1, 2, 3);
    large.SetID(9);
    StreamC stream(kRoom);
    ASSERT_EQ(S_OK, small.Save(stream, true, true));
    const uint8_t trailer = 0x5A;
    ASSERT_EQ(S_OK, stream.Write(&trailer, 1));
    stream.Seek(0, StreamC::eSeekBegin);
    // With false as the second argument the object already at the current position is replaced,
    // hence the Seek to 0 before it.
    ASSERT_EQ(S_OK, large.Save(stream, false, true));
    EXPECT_EQ(large.GetStreamSize() + 1, stream.GetSize());
    stream.Seek(0, StreamC::eSeekBegin);
    Point3DC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_TRUE(loaded == large);
    uint8_t next = 0;
    ASSERT_EQ(S_OK, stream.Read(&next, 1));
    EXPECT_EQ(trailer, next);
}

TEST(EnvelopePersistence, GoldenImagesByRangeFlag)
{
    EnvelopeC plan;
    // The corners are given in reverse, yet the image holds sorted limits, minimum before maximum
    // for one axis after the other: 0, 10, 0, 10. Flag 0x03 marks the two plan ranges; 0x07 adds
    // the height range and 16 bytes.
    plan.SetXYCoords(10, 10, 0, 0);
    StreamC stream(kRoom);
    ASSERT_EQ(S_OK, plan.Save(stream, true, true));
    Bytes_t expected;
    AddHeader(expected, 1, 0, 6 + 24 + 1 + 32);
    AddGeometryHead(expected, 3, 0, 3, 1, 2);
    expected.push_back(0x03);
    for (double v : {0.0, 10.0, 0.0, 10.0}) {
        AddF64(expected, v);
    }
    EXPECT_EQ(expected, Bytes(stream));

    EnvelopeC full = plan;
    full.SetZCoords(5, -1);
    StreamC fullStream(kRoom);
    ASSERT_EQ(S_OK, full.Save(fullStream, true, true));
    const Bytes_t bytes = Bytes(fullStream);
    ASSERT_EQ(6u + 24 + 1 + 48, bytes.size());
    // Offset 30 is the range flag, behind the 6-byte header and the 24-byte geometry head.
    EXPECT_EQ(0x07, bytes[30]);
    EnvelopeC loaded;
    ASSERT_EQ(S_OK, loaded.Load(fullStream));
    EXPECT_TRUE(loaded == full);
    EXPECT_EQ(-1.0, loaded.GetZMin());
}

TEST(CollectionPersistence, PointsKeepOrderAndTheirOwnReferenceKinds)
{
    Point3DCollectionC collection;
    const Point3DC points[] = {Point3DC(1, 2, 3), Point3DC(4, 5, GetQuietNAN4Double()), Point3DC(7, 8, 9)};
    ASSERT_EQ(S_OK, collection.AddPoints(3, points));
    StreamC stream(kRoom);
    ASSERT_EQ(S_OK, collection.Save(stream, true, true));
    const Bytes_t bytes = Bytes(stream);
    ASSERT_EQ(collection.GetStreamSize(), bytes.size());
    // The count follows the 6-byte header, and the first point starts at offset 10. The kind byte
    // checked next is at 10 + 6 + 6 + 2 = 24, past the point's header, the head's header and the
    // two-byte type.
    EXPECT_EQ(3u, bytes[6]);
    // The first point's geometry head names the unknown kind.
    EXPECT_EQ(0u, bytes[10 + 6 + 6 + 2]);
    Point3DCollectionC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    ASSERT_EQ(3u, loaded.GetPointCount());
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(*loaded.GetPoint(i) == points[i]);
    }
}

// The stored form of the point (x, y) without height in the unknown default.
void AddPlanPoint(Bytes_t& b, double x, double y)
{
    AddHeader(b, 1, 0, 47);
    AddGeometryHead(b, 1, 0, 3, 1, 2);
    b.push_back(0x01);
    AddF64(b, x);
    AddF64(b, y);
}

// A collection is its header, a 32-bit count and the complete points: 6 + 4 + 47 = 57 bytes. A
// point set embeds that whole image, header included, behind its geometry head and ends with a
// 32-bit enabled flag per point: 6 + 24 + 57 + 4 = 91.
TEST(CollectionPersistence, GoldenImagesOfCollectionAndPointSet)
{
    const Point3DC point(1.5, -2.5, GetQuietNAN4Double());
    Point3DCollectionC collection;
    ASSERT_EQ(S_OK, collection.AddPoint(point));
    StreamC stream(kRoom);
    ASSERT_EQ(S_OK, collection.Save(stream, true, true));
    Bytes_t expected;
    AddHeader(expected, 1, 0, 6 + 4 + 47);
    AddU32(expected, 1);
    AddPlanPoint(expected, 1.5, -2.5);
    EXPECT_EQ(expected, Bytes(stream));

    MultipointC set;
    ASSERT_EQ(S_OK, set.AddPoint(point));
    StreamC setStream(kRoom);
    ASSERT_EQ(S_OK, set.Save(setStream, true, true));
    Bytes_t setExpected;
    AddHeader(setExpected, 1, 0, 6 + 24 + 57 + 4);
    AddGeometryHead(setExpected, 2, 0, 3, 1, 2);
    // Reuses the collection image compared above, so a change to the collection's format shows up
    // in both comparisons.
    setExpected.insert(setExpected.end(), expected.begin(), expected.end());
    AddU32(setExpected, 1);
    EXPECT_EQ(setExpected, Bytes(setStream));
}

TEST(MultipointPersistence, FlagsRoundTripAndGoldenTail)
{
    MultipointC set;
    const Point3DC points[] = {Point3DC(1, 1, 1), Point3DC(2, 2, 2), Point3DC(3, 3, 3)};
    ASSERT_EQ(S_OK, set.AddPoints(3, points));
    ASSERT_EQ(S_OK, set.EnablePoint(false, 1, 1));
    StreamC stream(kRoom);
    ASSERT_EQ(S_OK, set.Save(stream, true, true));
    const Bytes_t bytes = Bytes(stream);
    ASSERT_EQ(set.GetStreamSize(), bytes.size());
    // Three points give three 32-bit flags in the last 12 bytes, low byte first. They read 1, 0,
    // 1, since the middle point was switched off.
    const Bytes_t tail(bytes.end() - 12, bytes.end());
    EXPECT_EQ((Bytes_t{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), tail);
    MultipointC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_EQ(3u, loaded.GetPointCount());
    EXPECT_TRUE(loaded.IsEnabled(0));
    EXPECT_FALSE(loaded.IsEnabled(1));
    EXPECT_TRUE(loaded.IsEnabled(2));
    EXPECT_EQ(2u, loaded.GetEnabledPointCount());
}

} // namespace
