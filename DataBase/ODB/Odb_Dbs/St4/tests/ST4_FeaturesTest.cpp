// Features: the record with its geometry payload, stored, read back,
// updated and deleted; large segment lists in the feature geometry file;
// the spatial index of feature envelopes and points against brute force.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Features.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include "GMP_Area2D.h"
#include "GMP_CircularArc.h"
#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Multipoint.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_Polyline3D.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"
#include "GMP_Segment.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using St4Test::St4JobFixture;
using GeometryPtr = GMP::RefCountPtrC<GMP::GeometryBaseC>;

// Gives back what a read of `feature` allocated; a feature without a
// variable part answers 3334, nothing to give back.
void releaseFeatureParts(short handle, ST4_FEATURE& feature)
{
    (void)ST4_FreeBlobMemory(handle, feature);
}

// Each call makes a new reference object, so no two test geometries share one; the raw pointer
// goes straight into the counted pointer that is returned, which is then its only owner.
GMP::RefCountPtrC<GMP::SpatialReferenceC> projected()
{
    return new GMP::ProjectedCoordinateSystemC();
}

// A polyline of `count` line segments zig-zagging east from (x0, y0).
GMP::RefCountPtrC<GMP::Polyline2DC> zigzag(std::uint32_t count, double x0 = 1000, double y0 = 5000)
{
    GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(projected());
    // The ends are computed from the index and not summed up, so the end of segment i equals the
    // start of segment i + 1 bit for bit. With the default start the line runs (1000, 5000, 100),
    // (1001.5, 5000.75, 100.001), (1003, 5000, 100.002) and so on.
    for (std::uint32_t i = 0; i < count; ++i) {
        const GMP::Point3DC from(x0 + i * 1.5, y0 + (i % 2) * 0.75, 100 + i * 0.001);
        const GMP::Point3DC to(x0 + (i + 1) * 1.5, y0 + ((i + 1) % 2) * 0.75, 100 + (i + 1) * 0.001);
        EXPECT_EQ(GMP::S_OK, line->AddSegment(GMP::LineC(from, to)));
    }
    return line;
}

// Type and both ends of every segment, exactly.
std::string digest(GMP::GeometryBaseC* geometry)
{
    std::ostringstream text;
    // Hexadecimal floats print the whole value, so equal texts mean equal coordinates; the default
    // of six digits would hide small differences.
    text << std::hexfloat;
    auto* list = dynamic_cast<GMP::SegmentCollectionC*>(geometry);
    // A null pointer and a geometry without a segment list both end here, since the cast gives
    // null for either, so two such geometries compare as equal.
    if (list == nullptr) {
        return "no segments";
    }
    for (std::uint32_t i = 0; i < list->GetSegmentCount(); ++i) {
        GMP::RefCountPtrC<GMP::SegmentC> s;
        // A segment that cannot be read leaves a line of its own and the walk goes on, so the text
        // still has one line per segment and differs from the digest of a list that reads whole.
        if (list->GetSegment(i, s) != GMP::S_OK) {
            text << "unreadable " << i << "\n";
            continue;
        }
        const GMP::Point3DC* a = s->GetFromPoint();
        const GMP::Point3DC* b = s->GetToPoint();
        text << s->GetGeometryType() << " " << a->GetX() << " " << a->GetY() << " " << a->GetZ() << " "
             << b->GetX() << " " << b->GetY() << " " << b->GetZ() << "\n";
    }
    return text.str();
}

// The id is cut to the size of the field and always terminated. The number is left to the store,
// so a test that aims at a stored feature has to set ulFeatNum itself.
ST4_FEATURE named(const char* id)
{
    ST4_FEATURE f;
    std::snprintf(f.szFeatId, sizeof f.szFeatId, "%s", id);
    f.dTime = 60000.5;
    return f;
}

// The fixture works on the job behind m_handle. Its helpers go past the public calls to the
// current session's slot 16, which holds the features, and to the quadtrees, so that a test can
// compare what a call answered with what is really stored.
class FeaturesTest : public St4JobFixture {
protected:
    // Closing and opening again forces the checks that follow to work from what reached the disk.
    // A failing ASSERT leaves only this method, so a test that must not go on without a job wraps
    // the call in ASSERT_NO_FATAL_FAILURE.
    void reopen()
    {
        ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
        ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    }

    // The stored feature of that number with its parts, as a read gives it.
    short read(std::uint32_t number, ST4_FEATURE& out)
    {
        short rc = ST4I_CheckProjectHandle(m_handle);
        // The two steps run in this order and stop at the first failure: the handle check comes
        // first because the slot opened next belongs to the current session, which takes no handle
        // as an argument.
        if (rc != ST4_OK || (rc = ST4I_OpenFileSlot(16)) != ST4_OK) {
            return rc;
        }
        ST4I_SESSION& s = *ST4I_Lib().current;
        KRF_Context* ctx = s.slotContext[16].get();
        // The feature number serves directly as the record number, so no index is searched and the
        // answer does not depend on the state of the key indexes.
        ctx->currentRecord = std::int32_t(number);
        // A record that can be read but whose status byte is not 50 counts as not there. The
        // delete tests rely on this to see that a record is really gone.
        if (KRF_GetCurrentStatus(ctx) != 0 || ctx->statusByte != 50) {
            return ST4_ERR_NOT_FOUND;
        }
        // The caller's feature may still hold the parts of an earlier read; they go back before
        // the record below overwrites the pointer to them.
        releaseFeatureParts(m_handle, out);
        rc = ST4I_CopyRecord(&out, ST4_FEATURE::c_recordType, 1);
        out.record() = s.images.feature.record();
        // The image drops its blob pointer and length after the record was copied out, so that the
        // buffer has one holder, the caller's feature, and is not given back twice.
        s.images.feature.pBlob = nullptr;
        s.images.feature.usBlobLen = 0;
        return rc;
    }

    // The count comes from the table header as stored and is not found by counting records, so it
    // shows whether a call kept header and records in step. Slot 16 has to be open already,
    // because its context is used without a check.
    std::uint32_t featureCount()
    {
        ST4I_TABLEHEADER header;
        EXPECT_EQ(ST4_OK, ST4I_ReadTableHeader(ST4I_Lib().current->slotContext[16].get(), &header, 1));
        return header.aulCounts[0];
    }

    // Identifiers of the objects of `mask` that a tree query over the area
    // (record order corners) answers.
    std::set<std::uint32_t> query(int tree, int mask, const double first[2], const double second[2])
    {
        std::set<std::uint32_t> ids;
        // A tree that does not load gives the empty set, the same answer as a tree without a hit.
        if (ST4I_LoadQuadTree(tree) != ST4_OK) {
            return ids;
        }
        GMP::QuadTreeIteratorC it;
        // Corners come in record order, north before east, and ST4I_AreaEnvelope turns them into
        // the envelope the tree is asked with. The tests pass mask 1 for points and mask 30 for
        // features.
        EXPECT_EQ(0, ST4I_QuadTree(tree)->QueryObjects(mask, ST4I_AreaEnvelope(first, second), it));
        GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
        while (it.Next(object, nullptr, true) == 0) {
            ids.insert(object->GetObjectID());
        }
        return ids;
    }

    // The feature geometry file of the job, open.
    GMP::DataFileC* geometryFile()
    {
        // Handle check and slot come first because ST4I_FeatureGeometryFile takes no argument and
        // answers for the current session. The tests ask for the file anew after a reopen instead
        // of keeping the pointer.
        EXPECT_EQ(ST4_OK, ST4I_CheckProjectHandle(m_handle));
        EXPECT_EQ(ST4_OK, ST4I_OpenFileSlot(16));
        return ST4I_FeatureGeometryFile();
    }

    // The identifiers of the objects in the feature geometry file.
    std::vector<std::int32_t> geometryObjects()
    {
        std::vector<std::int32_t> ids;
        GMP::DataFileC* file = geometryFile();
        EXPECT_NE(nullptr, file);
        // The identifiers are found by probing 1 to 3999, so an object with a higher number would
        // go unseen and the test geometries have to stay small enough. The result is ascending,
        // which lets two lists be compared directly.
        for (std::int32_t id = 1; file != nullptr && id < 4000; ++id) {
            GMP::DataObjectC object;
            if (file->GetObjectByID(id, object) == GMP::S_OK) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    // A terrain of `cells` x `cells` square cells of two triangles each,
    // built in the feature geometry file.
    GMP::RefCountPtrC<GMP::TerrainModelC> terrain(int cells)
    {
        // The model is built on the job's own geometry file, so its objects can lie there before a
        // feature refers to them. Tests therefore take their list of earlier objects before
        // calling this.
        GMP::RefCountPtrC<GMP::TerrainModelC> model = new GMP::TerrainModelC(geometryFile());
        EXPECT_EQ(GMP::S_OK, model->SetSpatialReference(projected()));
        // The heights lie on one plane, 400 + i - j, so the height at any place inside can be
        // worked out by hand whichever triangle holds it: i = 2.5 and j = 0.5 give 402.
        const auto node = [](int i, int j) { return GMP::VertexC(2000 + i * 5.0, 6000 + j * 5.0, 400 + i - j); };
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and together
                // cover the cell. The total is 2 * cells * cells, so 20 cells a side make 800
                // triangles and 10 make 200.
                const GMP::TriangleC lower(node(i, j), node(i + 1, j), node(i + 1, j + 1));
                const GMP::TriangleC upper(node(i, j), node(i + 1, j + 1), node(i, j + 1));
                EXPECT_EQ(GMP::S_OK, model->AddTriangle(lower));
                EXPECT_EQ(GMP::S_OK, model->AddTriangle(upper));
            }
        }
        return model;
    }
};

TEST_F(FeaturesTest, CopiesOwnTheirBuffers)
{
    ST4_FEATURE empty;
    // A feature that never got a geometry still has its payload object, so the questions about
    // geometry type and closest part can be asked without a check for null first.
    EXPECT_EQ(GMP::GeometryBaseC::eTypeNone, empty.GetGeometryType());
    EXPECT_EQ(-1, empty.GetClosestGeometryPart());
    ASSERT_NE(nullptr, empty.GetData());

    ST4_FEATURE a = named("A");
    a.usBlobLen = 3;
    // The buffers come from malloc and calloc because they are given back with std::free, here and
    // further down; memory from new would not match.
    a.pBlob = static_cast<std::uint8_t*>(std::malloc(3));
    std::memcpy(a.pBlob, "abc", 3);
    a.pData->streamLength = 16;
    a.pData->stream = static_cast<std::uint8_t*>(std::calloc(16, 1));
    // The type is read out of the raw stream: byte 12 set to 4 makes GetGeometryType answer
    // ePolyline2D below although no geometry object was ever built.
    a.pData->stream[12] = 4;  // the stored geometry type
    std::snprintf(a.pData->projectDirectory, sizeof a.pData->projectDirectory, "dir/");

    ST4_FEATURE copy(a);
    ST4_FEATURE assigned;
    assigned = a;
    // The copy constructor and the assignment are held to the same rule: the contents are equal,
    // but blob, payload object and stream each lie at an address of their own.
    for (const ST4_FEATURE* c : {&copy, &assigned}) {
        EXPECT_NE(a.pBlob, c->pBlob);
        EXPECT_NE(a.pData, c->pData);
        EXPECT_NE(a.pData->stream, c->pData->stream);
        ASSERT_EQ(3, c->usBlobLen);
        EXPECT_EQ(0, std::memcmp(c->pBlob, "abc", 3));
        EXPECT_EQ(GMP::GeometryBaseC::ePolyline2D, c->GetGeometryType());
        EXPECT_STREQ("dir/", c->pData->projectDirectory);
    }
    // The original goes; the copies keep what they hold.
    std::free(a.pBlob);
    a.pBlob = nullptr;
    a.usBlobLen = 0;
    // The stream goes through the payload's own method, while the blob above was freed by hand
    // with pointer and length cleared after it, so that nothing refers to the freed memory.
    a.pData->FreeStream();
    EXPECT_EQ(0, std::memcmp(copy.pBlob, "abc", 3));
    EXPECT_EQ(4, copy.pData->stream[12]);
    // A part of length 0 behind a pointer is no part.
    ST4_FEATURE zero = named("Z");
    std::uint8_t byte = 1;
    // The pointer leads to a local variable with a length of 0. Copying must go by the length and
    // not by the pointer, and the pointer is cleared again below so that no address of a local
    // stays in the record.
    zero.pBlob = &byte;
    ST4_FEATURE fromZero(zero);
    EXPECT_EQ(nullptr, fromZero.pBlob);
    EXPECT_EQ(0, fromZero.usBlobLen);
    zero.pBlob = nullptr;
    // Assigning a feature to itself keeps it.
    copy = *&copy;
    // An assignment that let its own buffers go before copying from the source would have lost
    // these bytes, as both sides are the same object here.
    EXPECT_EQ(0, std::memcmp(copy.pBlob, "abc", 3));
    for (ST4_FEATURE* f : {&copy, &assigned}) {
        // Each copy has its own blob, so each is freed once; clearing the pointer afterwards keeps
        // it from being used or freed again.
        std::free(f->pBlob);
        f->pBlob = nullptr;
    }
    // The spatial reference of class-0 survey points is the process's, let go
    // when a task unregisters and made again by the next payload.
    ASSERT_TRUE(FeatureDataC::m_spGC);
    EXPECT_EQ(GMP::SpatialReferenceC::eGeographic, FeatureDataC::m_spGC->GetType());
    ASSERT_EQ(ST4_OK, ST4_UnregisterTask());
    m_handle = 0;  // the task's job went with it
    EXPECT_FALSE(FeatureDataC::m_spGC);
    // Constructing any feature makes a payload, and that brings the shared spatial reference back.
    // The object is otherwise unused.
    ST4_FEATURE later;
    EXPECT_TRUE(FeatureDataC::m_spGC);
}

TEST_F(FeaturesTest, ManySegmentsAreStoredReadAgainAndCompared)
{
    struct Case {
        std::uint32_t segments;
        bool inDataFile;
    };
    // A few hundred segments stay in the record; thousands go to the
    // feature geometry file through a parts manager.
    const Case cases[] = {{1, false}, {300, false}, {4000, true}, {12000, true}};
    std::vector<std::pair<std::uint32_t, std::string>> stored;
    for (const Case& c : cases) {
        const auto line = zigzag(c.segments);
        // The segment count is part of the id because a second feature with the same id and the
        // same geometry type would be refused as a duplicate.
        ST4_FEATURE f = named(("line" + std::to_string(c.segments)).c_str());
        ASSERT_EQ(ST4_OK, f.SetGeometry(line.Get()));
        // The digest is taken before the add, since storing a long list moves its segments into
        // the geometry file.
        const std::string expected = digest(line.Get());
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f)) << c.segments;
        stored.emplace_back(f.ulFeatNum, expected);
        // The session's feature image holds the record just written, so the stored form can be
        // looked at here before another call replaces it.
        const FeatureDataC& image = *ST4I_Lib().current->images.feature.pData;
        ASSERT_NE(nullptr, image.stream);
        const std::uint32_t objectSize = dynamic_cast<GMP::GeometryC*>(line.Get())->GetStreamSize();
        // The byte right behind the geometry's own stream tells where the segments are: 1 when
        // they lie in the geometry file, 0 when they follow inline. The stream size is therefore
        // the index of that byte.
        EXPECT_EQ(c.inDataFile ? 1 : 0, image.stream[objectSize]) << c.segments;
        // The record repeats the geometry type in ulRef2, 4 for a 2D polyline, so that type can be
        // known without opening the payload.
        EXPECT_EQ(4, ST4I_Lib().current->images.feature.ulRef2);
    }
    EXPECT_EQ(4u, featureCount());
    reopen();
    for (const auto& [number, expected] : stored) {
        ST4_FEATURE back;
        ASSERT_EQ(ST4_OK, read(number, back)) << number;
        EXPECT_EQ(GMP::GeometryBaseC::ePolyline2D, back.GetGeometryType());
        GeometryPtr geometry;
        ASSERT_EQ(ST4_OK, back.GetGeometry(geometry)) << number;
        // Building the geometry uses up the raw stream: once the object exists the payload no
        // longer holds the bytes beside it.
        EXPECT_EQ(nullptr, back.pData->stream);
        EXPECT_EQ(expected, digest(geometry.Get())) << number;
        GeometryPtr again;
        ASSERT_EQ(ST4_OK, back.GetGeometry(again));
        // A second request gives the same object and not a second build, which matters to callers
        // who edit the geometry and then update the feature.
        EXPECT_EQ(geometry.Get(), again.Get());
    }
}

TEST_F(FeaturesTest, GeometriesOfEveryHandledKindComeBack)
{
    GMP::RefCountPtrC<GMP::Point3DC> point = new GMP::Point3DC(10.25, 20.5, 30.75);
    EXPECT_EQ(GMP::S_OK, point->SetSpatialReference(projected()));
    GMP::RefCountPtrC<GMP::MultipointC> cloud = new GMP::MultipointC();
    EXPECT_EQ(GMP::S_OK, cloud->SetSpatialReference(projected()));
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(GMP::S_OK, cloud->AddPoint(GMP::Point3DC(i, i * 2.0, i * 0.5)));
    }
    GMP::RefCountPtrC<GMP::Area2DC> area = new GMP::Area2DC(projected());
    const GMP::Point3DC corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The index wraps, so the fourth segment runs from corner 3 back to corner 0 and closes the
    // ring.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(GMP::S_OK, area->AddSegment(GMP::LineC(corners[i], corners[(i + 1) % 4])));
    }
    const std::pair<const char*, GMP::GeometryBaseC*> kinds[] = {
        {"point", point.Get()}, {"cloud", cloud.Get()}, {"area", area.Get()}, {"none", nullptr}};
    std::vector<std::pair<std::uint32_t, int>> numbers;
    for (const auto& [id, geometry] : kinds) {
        ST4_FEATURE f = named(id);
        ASSERT_EQ(ST4_OK, f.SetGeometry(geometry));
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f)) << id;
        // The expected type goes by the live object, with 0 standing for a feature without
        // geometry, and is compared after the reopen with both the record field and the payload.
        numbers.emplace_back(f.ulFeatNum, geometry != nullptr ? geometry->GetGeometryType() : 0);
    }
    reopen();
    for (const auto& [number, type] : numbers) {
        ST4_FEATURE back;
        ASSERT_EQ(ST4_OK, read(number, back));
        EXPECT_EQ(type, back.ulRef2);
        EXPECT_EQ(type, int(back.GetGeometryType()));
        GeometryPtr geometry;
        if (type == 0) {
            // A feature without geometry is stored and read like the others; only the request for
            // its geometry answers ST4_ERR_NO_DATA, so there is nothing further to compare.
            EXPECT_EQ(ST4_ERR_NO_DATA, back.GetGeometry(geometry));
            continue;
        }
        ASSERT_EQ(ST4_OK, back.GetGeometry(geometry)) << type;
        GMP::EnvelopeC got;
        GMP::EnvelopeC want;
        // Any code from 0 up counts as success here, not just S_OK, while a negative one is a
        // failure.
        ASSERT_GE(dynamic_cast<GMP::GeometryC*>(geometry.Get())->GetEnvelope(got), 0);
        const GMP::GeometryBaseC* original = type == 1 ? static_cast<GMP::GeometryBaseC*>(point.Get())
                                             : type == 2 ? static_cast<GMP::GeometryBaseC*>(cloud.Get())
                                                         : static_cast<GMP::GeometryBaseC*>(area.Get());
        ASSERT_GE(dynamic_cast<const GMP::GeometryC*>(original)->GetEnvelope(want), 0);
        // The comparison is exact and without a tolerance, because coordinates are expected to
        // come back from storage unchanged.
        EXPECT_EQ(want.GetXMin(), got.GetXMin()) << type;
        EXPECT_EQ(want.GetYMax(), got.GetYMax()) << type;
        if (type == 2) {
            EXPECT_EQ(50u, static_cast<GMP::MultipointC*>(geometry.Get())->GetPointCount());
        }
    }
}

// A point whose stored form carries a long tail of its own.
class BulkyPoint : public GMP::Point3DC {
public:
    explicit BulkyPoint(std::uint32_t extra) : GMP::Point3DC(1, 2, 3), m_extra(extra)
    {
        // This has to be EXPECT, since a fatal assertion returns from the function it stands in
        // and cannot be used in a constructor.
        EXPECT_EQ(GMP::S_OK, SetSpatialReference(projected()));
    }
    // The announced size and the bytes that Save writes must grow by the same amount; the store
    // judges the length of a geometry by what is announced and saved.
    std::uint32_t GetStreamSize() const override { return GMP::Point3DC::GetStreamSize() + m_extra; }
    std::int32_t Save(GMP::StreamC& stream, bool asNew, bool clearChanged) const override
    {
        const std::int32_t rc = GMP::Point3DC::Save(stream, asNew, clearChanged);
        const std::vector<std::uint8_t> tail(m_extra, 0x5A);
        // An error of the base class is passed on before the tail is written, so a failed save is
        // not covered up by a successful write.
        return rc < 0 ? rc : stream.Write(tail.data(), m_extra);
    }

private:
    std::uint32_t m_extra;
};

TEST_F(FeaturesTest, TheLongestStreamIsStoredAndALongerOneRefusedNotCut)
{
    // A full multipoint is the longest geometry: stored whole, read back whole.
    GMP::RefCountPtrC<GMP::MultipointC> cloud = new GMP::MultipointC();
    EXPECT_EQ(GMP::S_OK, cloud->SetSpatialReference(projected()));
    std::uint32_t points = 0;
    // Points are added until the multipoint refuses one, so the loop finds the capacity itself and
    // the test holds no number that would have to follow a change of it.
    while (cloud->AddPoint(GMP::Point3DC(points, points * 0.5, 1)) == GMP::S_OK) {
        ++points;
    }
    ST4_FEATURE full = named("cloud");
    ASSERT_EQ(ST4_OK, full.SetGeometry(cloud.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, full));
    // What is stored is the geometry's own stream and two bytes more. The length is compared with
    // the whole size, so a stream cut on the way into the record would show.
    EXPECT_EQ(cloud->GetStreamSize() + 2, ST4I_Lib().current->images.feature.pData->streamLength);
    reopen();
    ST4_FEATURE back;
    ASSERT_EQ(ST4_OK, read(full.ulFeatNum, back));
    GeometryPtr geometry;
    ASSERT_EQ(ST4_OK, back.GetGeometry(geometry));
    EXPECT_EQ(points, static_cast<GMP::MultipointC*>(geometry.Get())->GetPointCount());

    // Past the 16-bit length and past what a record holds: refused, nothing stored.
    for (std::uint32_t extra : {ST4I_MAX_GEOMETRY_STREAM, 70000u}) {
        // Added to the point's own bytes, the first value already passes the limit. The second
        // does not fit in 16 bits: cut to that width, 70000 would turn into 4464 and look
        // acceptable.
        GMP::RefCountPtrC<BulkyPoint> bulky = new BulkyPoint(extra);
        ST4_FEATURE f = named("bulky");
        ASSERT_EQ(ST4_OK, f.SetGeometry(bulky.Get()));
        // SetGeometry takes the oversized geometry without complaint, and the refusal comes with
        // the add, where the stream is made. The number staying 0 shows that no record was given
        // out.
        EXPECT_EQ(ST4_ERR_RANGE, ST4_Add(m_handle, f)) << extra;
        EXPECT_EQ(0u, f.ulFeatNum);
    }
    EXPECT_EQ(1u, featureCount());
    const double all[2][2] = {{-1e9, -1e9}, {1e9, 1e9}};
    // The area is wide enough to hold whatever lies in the tree, so a rectangle left behind by a
    // refused add would appear as a second identifier.
    EXPECT_EQ(std::set<std::uint32_t>{full.ulFeatNum}, query(1, 30, all[0], all[1]));
}

// A find of a feature by its number that a refused read keeps from reading
// it is reported as the failure it is, not as a feature that is not there.
TEST_F(FeaturesTest, AFindByNumberWhoseReadIsRefusedIsReportedNotMissing)
{
    ST4_FEATURE added = named("F1");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, added));
    // The job is opened anew so that the record is not still at hand from the add and the find has
    // to read the file.
    ASSERT_NO_FATAL_FAILURE(reopen());
    // The slot is opened before reads are refused; otherwise the opening of the file would fail
    // and not the find that is under test.
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(16));
    ST4_ITERATORSTATE state{};
    ST4_FEATURE f;
    f.ulFeatNum = added.ulFeatNum;
    {
        // The refusal lasts as long as this object, so the inner block sets its end: the find
        // inside the block meets it, the one after the block does not.
        const TestSupport::RefusedReads refused(ST4I_Lib().current->slotContext[16]->priv->file.handle(), m_work);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Find(m_handle, f, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0));
    }
    releaseFeatureParts(m_handle, f);
    // The same feature and iterator state are used again, so the failed find must have left both
    // usable, including the number that is searched for.
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, f, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("F1", f.szFeatId);
    releaseFeatureParts(m_handle, f);
    releaseFeatureParts(m_handle, added);
}

// An iteration over the features whose step a refused read cuts short is
// reported as the failure it is, not ended as if there were no feature.
TEST_F(FeaturesTest, AnIterationWhoseStepIsRefusedIsReportedNotEnded)
{
    ST4_FEATURE added = named("F1");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, added));
    releaseFeatureParts(m_handle, added);
    ASSERT_NO_FATAL_FAILURE(reopen());
    // As with the find by number, the file is opened first so that the refused read hits the step
    // of the iteration itself.
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(16));
    ST4_ITERATORSTATE state{};
    ST4_FEATURE f;
    {
        const TestSupport::RefusedReads refused(ST4I_Lib().current->slotContext[16]->priv->file.handle(), m_work);
        ASSERT_TRUE(refused.set());
        // ST4_SEQ_FIRST needs no find before it. An answer of ST4_ERR_NO_DATA would mean that the
        // table is empty, which a caller could not tell from a job without features.
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Read(m_handle, f, state, ST4_SEQ_FIRST, 0));
    }
    releaseFeatureParts(m_handle, f);
    ASSERT_EQ(ST4_OK, ST4_Read(m_handle, f, state, ST4_SEQ_FIRST, 0));
    EXPECT_STREQ("F1", f.szFeatId);
    releaseFeatureParts(m_handle, f);
}

// An update, a delete or an add under a given number whose look-up of the
// stored feature a refused read keeps from reading it is reported as the
// failure it is (not as a feature that is not there, nor as a number that is
// free), and the feature stays as stored.
TEST_F(FeaturesTest, ACallWhoseLookUpOfTheFeatureIsRefusedIsReportedNotMissing)
{
    ST4_FEATURE added = named("F1");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, added));
    const std::uint32_t number = added.ulFeatNum;
    releaseFeatureParts(m_handle, added);
    struct Case {
        const char* what;
        std::function<short(ST4_FEATURE&)> call;
    };
    const Case cases[] = {
        {"update", [&](ST4_FEATURE& f) { return ST4_Update(m_handle, f); }},
        {"delete", [&](ST4_FEATURE& f) { return ST4_DelByKey(m_handle, f); }},
        {"add under its number", [&](ST4_FEATURE& f) { return ST4_Add(m_handle, f); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly opened job, since what the case before has read could
        // otherwise spare this one the look-up that is to fail.
        ASSERT_NO_FATAL_FAILURE(reopen());
        ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(16));
        ST4_FEATURE f = named("F2");
        // The id differs from the stored one, so an update that went through by mistake would be
        // seen in the name read back below.
        f.ulFeatNum = number;
        // The search of the index of names for "F2" is read once before the
        // reads are refused, so that only the look-up by number meets it.
        std::vector<std::int32_t> holders;
        ASSERT_EQ(ST4_OK, ST4I_EqualKeyRecords(ST4I_FeatureFile(), 1, "F2", holders, ST4I_FEATURE_TAG));
        {
            const TestSupport::RefusedReads refused(ST4I_Lib().current->slotContext[16]->priv->file.handle(),
                                                    m_work);
            ASSERT_TRUE(refused.set());
            EXPECT_EQ(ST4_ERR_INVALID_DATA, c.call(f)) << c.what;
        }
        releaseFeatureParts(m_handle, f);
        // The refusal has ended with the block, so the count can be read again; it catches an add
        // that took the number for free as well as a delete that went through.
        EXPECT_EQ(1u, featureCount()) << c.what;
        ST4_ITERATORSTATE state{};
        ST4_FEATURE stored;
        stored.ulFeatNum = number;
        ASSERT_EQ(ST4_OK, ST4_Find(m_handle, stored, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0)) << c.what;
        EXPECT_STREQ("F1", stored.szFeatId) << c.what;
        releaseFeatureParts(m_handle, stored);
    }
}

TEST_F(FeaturesTest, NamesRepeatOnlyAcrossGeometryTypes)
{
    GMP::RefCountPtrC<GMP::Point3DC> point = new GMP::Point3DC(1, 2, 3);
    EXPECT_EQ(GMP::S_OK, point->SetSpatialReference(projected()));
    ST4_FEATURE line = named("Kerb");
    // The polyline is a temporary that goes at the end of this statement, so the feature must keep
    // a hold of its own on the geometry for the add on the next line to work.
    ASSERT_EQ(ST4_OK, line.SetGeometry(zigzag(3).Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, line));
    ST4_FEATURE sameType = named("Kerb");
    ASSERT_EQ(ST4_OK, sameType.SetGeometry(zigzag(2).Get()));
    // Both are polylines named Kerb, and the number of segments plays no part: id and geometry
    // type together must be unique. The point added next has the same id but another type and is
    // accepted.
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, sameType));
    ST4_FEATURE otherType = named("Kerb");
    ASSERT_EQ(ST4_OK, otherType.SetGeometry(point.Get()));
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, otherType));
    // An update may not take the name and type of another feature either.
    ST4_FEATURE renamed = named("Kerb");
    // This aims at the stored point but brings a polyline, so the update would turn it into a
    // second polyline named Kerb and is refused like an add.
    renamed.ulFeatNum = otherType.ulFeatNum;
    ASSERT_EQ(ST4_OK, renamed.SetGeometry(zigzag(4).Get()));
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Update(m_handle, renamed));
    EXPECT_EQ(2u, featureCount());
}

// A large geometry found, edited through its parts and updated keeps its
// parts; replaced by a small one, the parts go and the segments come inline.
TEST_F(FeaturesTest, UpdatesKeepOrReplaceTheStoredSegments)
{
    ST4_FEATURE f = named("road");
    ASSERT_EQ(ST4_OK, f.SetGeometry(zigzag(5000).Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
    reopen();
    ST4_ITERATORSTATE state{};
    ST4_FEATURE found;
    found.ulFeatNum = f.ulFeatNum;
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, found, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0));
    GeometryPtr geometry;
    ASSERT_EQ(ST4_OK, found.GetGeometry(geometry));
    // 5000 segments lie in the geometry file, so building the geometry has also set up the manager
    // that reaches them. For inline segments it stays unset, as checked at the end of the test.
    ASSERT_TRUE(found.pData->segmentsManager);
    auto* line = static_cast<GMP::Polyline2DC*>(geometry.Get());
    ASSERT_EQ(5000u, line->GetSegmentCount());
    GMP::RefCountPtrC<GMP::SegmentC> last;
    ASSERT_EQ(GMP::S_OK, line->GetSegment(4999, last));
    // The end point is only handed out as const, so a copy is changed and set back into the
    // segment, and UpdateSegment then puts the segment into the line.
    GMP::Point3DC end(*last->GetToPoint());
    // Only the height changes, so the rectangle of the feature in the spatial index stays as it
    // was while the stored segment has to differ.
    end.SetZ(end.GetZ() + 1);
    ASSERT_EQ(GMP::S_OK, last->SetToPoint(end));
    ASSERT_EQ(GMP::S_OK, line->UpdateSegment(4999, *last));
    // The digest is taken after the edit and before the update, so it states what the store is
    // expected to hold.
    const std::string edited = digest(geometry.Get());
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, found));
    releaseFeatureParts(m_handle, found);
    reopen();
    ST4_FEATURE back;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, back));
    GeometryPtr again;
    ASSERT_EQ(ST4_OK, back.GetGeometry(again));
    EXPECT_EQ(edited, digest(again.Get()));

    // Replaced by a small line: its segments are inline now.
    ST4_FEATURE small = named("road");
    small.ulFeatNum = f.ulFeatNum;
    // The new line starts 500 further east and north than the first one, far enough for a query
    // around the old start to miss it.
    const auto shortLine = zigzag(12, 1500, 5500);
    ASSERT_EQ(ST4_OK, small.SetGeometry(shortLine.Get()));
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, small));
    const FeatureDataC& image = *ST4I_Lib().current->images.feature.pData;
    // The byte behind the geometry's stream is 0 now: the segments are in the record again and no
    // longer in the geometry file.
    EXPECT_EQ(0, image.stream[dynamic_cast<GMP::GeometryC*>(shortLine.Get())->GetStreamSize()]);
    reopen();
    ST4_FEATURE last2;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, last2));
    GeometryPtr now;
    ASSERT_EQ(ST4_OK, last2.GetGeometry(now));
    EXPECT_EQ(digest(shortLine.Get()), digest(now.Get()));
    EXPECT_FALSE(last2.pData->segmentsManager);
    const double all[2][2] = {{0, 0}, {10000, 10000}};
    // A box of 1 to each side of the old start, north 5000 and east 1000. The new line starts at
    // north 5500, so a hit here could only come from the old rectangle.
    const double old[2][2] = {{4999, 999}, {5001, 1001}};
    EXPECT_EQ(std::set<std::uint32_t>{f.ulFeatNum}, query(1, 30, all[0], all[1]));
    EXPECT_TRUE(query(1, 30, old[0], old[1]).empty());  // the rectangle moved with it
}

// Feature envelopes and points in one tree: area queries equal a brute-force
// overlap test, after adds, updates and deletes, and after a reopen.
TEST_F(FeaturesTest, AreaQueriesEqualBruteForce)
{
    // The seed is fixed, so a run that fails can be repeated with the same lines and queries.
    std::mt19937 random(41);
    std::uniform_real_distribution<double> east(1000, 2000);
    std::uniform_real_distribution<double> north(5000, 6000);
    struct Model {
        double xMin, yMin, xMax, yMax;  // geometry order: east, north
    };
    std::map<std::uint32_t, Model> model;
    auto addLine = [&](const char* id) {
        const double x = east(random);
        const double y = north(random);
        GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(projected());
        // The remainders give lines of varying size, under 37 wide and under 23 high, that run
        // south-east. For x = 1500 and y = 5500 they are 20 and 3, so the model box is 1500 to
        // 1520 east and 5497 to 5500 north.
        const double dx = std::fmod(x, 37.0);
        const double dy = std::fmod(y, 23.0);
        EXPECT_EQ(GMP::S_OK, line->AddSegment(GMP::LineC(GMP::Point3DC(x, y, 0), GMP::Point3DC(x + dx, y - dy, 0))));
        ST4_FEATURE f = named(id);
        EXPECT_EQ(ST4_OK, f.SetGeometry(line.Get()));
        // The lambda returns a value, which rules out ASSERT inside it, as a fatal assertion needs
        // a function returning void.
        EXPECT_EQ(ST4_OK, ST4_Add(m_handle, f));
        model[f.ulFeatNum] = {x, y - dy, x + dx, y};
        return f.ulFeatNum;
    };
    for (int i = 0; i < 150; ++i) {
        addLine(("f" + std::to_string(i)).c_str());
    }
    // Some move, some lose their geometry, some go.
    std::vector<std::uint32_t> numbers;
    // The numbers are copied out first because the loops below erase from the model. The map is
    // ordered, so the positions used there always mean the same features.
    for (const auto& entry : model) {
        numbers.push_back(entry.first);
    }
    // The three loops step by 7, 11 and 13 and meet now and then: feature 14 is moved and then
    // loses its geometry, 70 is moved and then deleted, 135 loses its geometry and is then
    // deleted.
    for (std::size_t i = 0; i < numbers.size(); i += 7) {
        ST4_FEATURE f = named(("moved" + std::to_string(i)).c_str());
        f.ulFeatNum = numbers[i];
        const double x = east(random);
        const double y = north(random);
        GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(projected());
        ASSERT_EQ(GMP::S_OK, line->AddSegment(GMP::LineC(GMP::Point3DC(x, y, 0), GMP::Point3DC(x + 5, y + 8, 0))));
        ASSERT_EQ(ST4_OK, f.SetGeometry(line.Get()));
        ASSERT_EQ(ST4_OK, ST4_Update(m_handle, f)) << numbers[i];
        model[numbers[i]] = {x, y, x + 5, y + 8};
    }
    for (std::size_t i = 3; i < numbers.size(); i += 11) {
        ST4_FEATURE f = named(("bare" + std::to_string(i)).c_str());
        f.ulFeatNum = numbers[i];
        // An update without geometry keeps the record but has to take its rectangle out of the
        // tree; that is why the feature leaves the model although it still exists.
        ASSERT_EQ(ST4_OK, ST4_Update(m_handle, f)) << numbers[i];
        model.erase(numbers[i]);
    }
    for (std::size_t i = 5; i < numbers.size(); i += 13) {
        ST4_FEATURE f;
        f.ulFeatNum = numbers[i];
        ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, f)) << numbers[i];
        model.erase(numbers[i]);
    }
    auto check = [&](const char* when) {
        std::uniform_real_distribution<double> size(1, 400);
        for (int q = 0; q < 40; ++q) {
            // Record order (north, east), corners given either way round.
            const double n0 = north(random), e0 = east(random);
            // The signs depend on q, so the second corner lies in turn on each of the four sides
            // of the first: q = 0 goes south-west, 1 north-east, 2 south-east and 3 north-west.
            const double n1 = n0 + (q % 2 ? size(random) : -size(random));
            const double e1 = e0 + (q % 3 ? size(random) : -size(random));
            const double first[2] = {n0, e0};
            const double second[2] = {n1, e1};
            std::set<std::uint32_t> expected;
            for (const auto& [id, m] : model) {
                // The bounds count as inside, so a box that merely touches the area is a hit; the
                // tree has to treat edges in the same way. The model is in east and north, the
                // query in north and east.
                if (m.xMax >= std::min(e0, e1) && m.xMin <= std::max(e0, e1) && m.yMax >= std::min(n0, n1) &&
                    m.yMin <= std::max(n0, n1)) {
                    expected.insert(id);
                }
            }
            EXPECT_EQ(expected, query(1, 30, first, second)) << when << " query " << q;
        }
    };
    check("after the changes");
    reopen();
    check("after a reopen");
}

TEST_F(FeaturesTest, HundredsOfLinesFromOneStationAreKeptAndFound)
{
    // Lines from one station to every side: each line's envelope holds the
    // station, so no split of the index separates them.
    constexpr double kEast = 1500.0;
    constexpr double kNorth = 5500.0;
    struct Model {
        double xMin, yMin, xMax, yMax;  // geometry order: east, north
    };
    std::map<std::uint32_t, Model> model;
    for (int i = 0; i < 150; ++i) {
        // The angle grows by 0.137 radians, so 150 lines go round the station more than three
        // times, with lengths from 5 to 21.
        const double angle = i * 0.137;
        const double length = 5.0 + i % 17;
        const double x = kEast + length * std::cos(angle);
        const double y = kNorth + length * std::sin(angle);
        GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(projected());
        ASSERT_EQ(GMP::S_OK, line->AddSegment(GMP::LineC(GMP::Point3DC(kEast, kNorth, 0), GMP::Point3DC(x, y, 0))));
        ST4_FEATURE f = named(("ray" + std::to_string(i)).c_str());
        ASSERT_EQ(ST4_OK, f.SetGeometry(line.Get()));
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f)) << "line " << i;
        // The rays point to every side, so the far end may be the smaller or the larger corner;
        // taking minimum and maximum gives a proper box in either case.
        model[f.ulFeatNum] = {std::min(kEast, x), std::min(kNorth, y), std::max(kEast, x), std::max(kNorth, y)};
    }
    const auto expectFound = [&](const char* when) {
        // Record order corners: north, east.
        const double station[2] = {kNorth, kEast};
        std::set<std::uint32_t> all;
        for (const auto& [number, m] : model) {
            all.insert(number);
            const double first[2] = {m.yMin, m.xMin};
            const double second[2] = {m.yMax, m.xMax};
            // Other rays overlap the same box, so only the presence of this one feature is checked
            // and not the whole answer.
            EXPECT_EQ(1u, query(1, 30, first, second).count(number)) << when << ": feature " << number;
        }
        // Both corners are the same, so the area is a single point. It lies on the edge or corner
        // of the boxes, and the full set is answered only if touching counts as overlap.
        EXPECT_EQ(all, query(1, 30, station, station)) << when << ": at the station";
        // A box beside the station, east of it: the lines that reach it.
        const double first[2] = {kNorth - 1, kEast + 4};
        const double second[2] = {kNorth + 1, kEast + 30};
        std::set<std::uint32_t> east;
        for (const auto& [number, m] : model) {
            // There is no test against the eastern side of the box, because no ray begins east of
            // the station and the box ends 30 east of it; the other three sides decide.
            if (m.xMax >= kEast + 4 && m.yMin <= kNorth + 1 && m.yMax >= kNorth - 1) {
                east.insert(number);
            }
        }
        EXPECT_EQ(east, query(1, 30, first, second)) << when << ": east of the station";
    };
    expectFound("added");
    std::vector<std::uint32_t> numbers;
    for (const auto& entry : model) {
        numbers.push_back(entry.first);
    }
    // Every third line goes, 50 of the 150, so the tree has to find single entries again among
    // many that cannot be told apart by their position at the station.
    for (std::size_t i = 0; i < numbers.size(); i += 3) {
        ST4_FEATURE f;
        f.ulFeatNum = numbers[i];
        ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, f)) << numbers[i];
        model.erase(numbers[i]);
    }
    expectFound("some deleted");
    EXPECT_EQ(model.size(), featureCount());
    reopen();
    expectFound("reopened");
}

TEST_F(FeaturesTest, PointsMoveWithinAndBetweenTrees)
{
    // Trees 0 and 1 are made by hand, as the points here go into the index directly and no stored
    // point has caused a tree to be made.
    ASSERT_EQ(ST4_OK, ST4I_CreateQuadTree(0));
    ASSERT_EQ(ST4_OK, ST4I_CreateQuadTree(1));
    ST4_COORD old = {};
    old.ulTPntNum = 7;
    old.dX = 5100;  // north
    old.dY = 1200;  // east
    ASSERT_EQ(ST4_OK, ST4I_AddPointToQuadTree(1, old.dX, old.dY, 7));
    // A box of 1 to each side of the point, in record order with north first.
    const double around[2][2] = {{5099, 1199}, {5101, 1201}};
    EXPECT_EQ(std::set<std::uint32_t>{7}, query(1, 1, around[0], around[1]));
    // The axes are not swapped over: the same area with east and north
    // exchanged finds nothing.
    const double swapped[2][2] = {{1199, 5099}, {1201, 5101}};
    EXPECT_TRUE(query(1, 1, swapped[0], swapped[1]).empty());

    ST4I_POINTIMAGE now = {};
    now.ulTPntNum = 7;
    now.dX = 5300;
    now.dY = 1400;
    // The last two arguments are the tree the point leaves and the tree it enters; here both are
    // 1, so the point only moves inside its tree.
    ASSERT_EQ(ST4_OK, ST4I_UpdatePointQuadTree(old, now, 1, 1));
    const double moved[2][2] = {{5299, 1399}, {5301, 1401}};
    EXPECT_TRUE(query(1, 1, around[0], around[1]).empty());
    EXPECT_EQ(std::set<std::uint32_t>{7}, query(1, 1, moved[0], moved[1]));
    ST4_COORD at = old;
    at.dX = now.dX;
    at.dY = now.dY;
    // Number and tree change in the same call: the old entry has to be removed under the old
    // number 7, while the new one goes into tree 0 under number 8.
    now.ulTPntNum = 8;
    ASSERT_EQ(ST4_OK, ST4I_UpdatePointQuadTree(at, now, 1, 0));
    EXPECT_TRUE(query(1, 1, moved[0], moved[1]).empty());
    EXPECT_EQ(std::set<std::uint32_t>{8}, query(0, 1, moved[0], moved[1]));
    // Into no tree, then a class that has no tree yet is made.
    at.ulTPntNum = 8;
    // Tree 5 was never made, and leaving tree 0 for it only removes the entry. The next call comes
    // from there, so having nothing to remove must not count as an error.
    ASSERT_EQ(ST4_OK, ST4I_UpdatePointQuadTree(at, now, 0, 5));
    EXPECT_TRUE(query(0, 1, moved[0], moved[1]).empty());
    ASSERT_EQ(ST4_OK, ST4I_UpdatePointQuadTree(at, now, 5, 2));
    // Tree 2 was not created by this test, so the hit shows that the move made it.
    EXPECT_EQ(std::set<std::uint32_t>{8}, query(2, 1, moved[0], moved[1]));
}

TEST_F(FeaturesTest, DeletingAFeatureTakesItsPartsAlong)
{
    // 6000 segments are enough to be kept in the geometry file, so the delete has to deal with the
    // record, its count, its rectangle and the parts.
    const auto line = zigzag(6000);
    ST4_FEATURE f = named("long");
    ASSERT_EQ(ST4_OK, f.SetGeometry(line.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
    reopen();
    const double all[2][2] = {{0, 0}, {10000, 10000}};
    EXPECT_EQ(std::set<std::uint32_t>{f.ulFeatNum}, query(1, 30, all[0], all[1]));
    // The text comes back through the argument because the fatal assertions inside need a function
    // that returns void.
    auto storedSegments = [&](std::string& text) {
        ST4_FEATURE back;
        ASSERT_EQ(ST4_OK, read(f.ulFeatNum, back));
        GeometryPtr geometry;
        ASSERT_EQ(ST4_OK, back.GetGeometry(geometry));
        text = digest(geometry.Get());
    };
    std::string before;
    storedSegments(before);
    // A delete failing at the record (step 0) or at the count after it
    // (step 1) leaves the feature as it was, its rectangle included.
    for (int step = 0; step < 2; ++step) {
        ST4_FEATURE kept;
        kept.ulFeatNum = f.ulFeatNum;
        // Writes start to fail at the given step and -1 turns this off again. It is switched off
        // before the checks so that they run under normal conditions.
        ST4I_FailWriteAfter(step);
        EXPECT_NE(ST4_OK, ST4_DelByKey(m_handle, kept)) << step;
        ST4I_FailWriteAfter(-1);
        EXPECT_EQ(1u, featureCount()) << step;
        EXPECT_EQ(std::set<std::uint32_t>{f.ulFeatNum}, query(1, 30, all[0], all[1])) << step;
        std::string after;
        storedSegments(after);
        // A plain truth test is used for the long texts: on a failure EXPECT_EQ would print both
        // digests with their thousands of lines.
        EXPECT_TRUE(after == before) << step;
    }
    // The same check after a reopen shows that the feature was put back in the file and not only
    // in memory.
    reopen();
    EXPECT_EQ(std::set<std::uint32_t>{f.ulFeatNum}, query(1, 30, all[0], all[1]));
    ST4_FEATURE gone;
    gone.ulFeatNum = f.ulFeatNum;
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, gone));
    // Only the number was given, so the delete itself has loaded the payload and its parts manager
    // to be able to remove the stored segments.
    EXPECT_TRUE(gone.pData->segmentsManager);
    EXPECT_EQ(0u, featureCount());
    EXPECT_TRUE(query(1, 30, all[0], all[1]).empty());
    ST4_FEATURE back;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, read(f.ulFeatNum, back));
    // The feature still carries its number, and a second delete with it must say that nothing is
    // there and not report success again.
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_DelByKey(m_handle, gone));
}

// Terrain, 3D-polyline and area features are stored with their geometry,
// read back with it (its spatial reference fitted to the job's coordinate
// system) and deleted with every record they keep in the feature geometry
// file; the job reopened knows none of them.
TEST_F(FeaturesTest, TerrainPolylineAndAreaFeaturesGoWithTheirGeometry)
{
    GMP::RefCountPtrC<GMP::Area2DC> area = new GMP::Area2DC(projected());
    const GMP::Point3DC corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(GMP::S_OK, area->AddSegment(GMP::LineC(corners[i], corners[(i + 1) % 4])));
    }
    ST4_FEATURE f = named("area");
    ASSERT_EQ(ST4_OK, f.SetGeometry(area.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
    // The baseline is taken with the area already stored, and the list must equal it again when
    // all three features are deleted. The area may therefore own no object here; its few segments
    // stay in the record.
    const std::vector<std::int32_t> none = geometryObjects();

    // Long enough for parts of their own in the geometry file.
    GMP::RefCountPtrC<GMP::Polyline3DC> road = new GMP::Polyline3DC();
    EXPECT_EQ(GMP::S_OK, road->SetSpatialReference(projected()));
    const auto line = zigzag(3000, 3000, 8000);
    // The vertical profile is a line of its own that starts at 0 and has the same 3000 segments as
    // the plan line, so one loop can fill both.
    const auto profile = zigzag(3000, 0, 100);
    for (std::uint32_t i = 0; i < line->GetSegmentCount(); ++i) {
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        ASSERT_EQ(GMP::S_OK, line->GetSegment(i, segment));
        ASSERT_EQ(GMP::S_OK, road->AddSegment(*segment));
        ASSERT_EQ(GMP::S_OK, profile->GetSegment(i, segment));
        // A 3D polyline carries a second segment list for its heights. Both lists are long, so
        // both have to be moved out on storing and both removed on deleting.
        ASSERT_EQ(GMP::S_OK, road->GetVerticalAlignment()->AddSegment(*segment));
    }
    const auto model = terrain(20);
    // Taken before the store moves the long lists into the geometry file.
    const std::string roadDigest = digest(road.Get());
    const std::string profileDigest = digest(road->GetVerticalAlignment());
    const std::string areaDigest = digest(area.Get());
    struct StoredT {
        const char* id;
        GMP::GeometryBaseC* geometry;
        // The number stays 0 for a feature that is still to be added. The area already has one and
        // is skipped by the loop below.
        std::uint32_t number = 0;
    } kinds[] = {{"area", area.Get(), f.ulFeatNum}, {"road", road.Get()}, {"terrain", model.Get()}};
    for (StoredT& kind : kinds) {
        if (kind.number == 0) {
            ST4_FEATURE added = named(kind.id);
            ASSERT_EQ(ST4_OK, added.SetGeometry(kind.geometry));
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, added)) << kind.id;
            kind.number = added.ulFeatNum;
        }
    }
    // Road and terrain together must have brought more than four new objects; otherwise the later
    // check that nothing is left would prove little.
    EXPECT_GT(geometryObjects().size(), none.size() + 4);
    reopen();
    for (const StoredT& kind : kinds) {
        ST4_FEATURE back;
        ASSERT_EQ(ST4_OK, read(kind.number, back)) << kind.id;
        EXPECT_EQ(int(kind.geometry->GetGeometryType()), int(back.ulRef2)) << kind.id;
        GeometryPtr geometry;
        ASSERT_EQ(ST4_OK, back.GetGeometry(geometry)) << kind.id;
        auto* fitted = dynamic_cast<GMP::GeometryC*>(geometry.Get());
        ASSERT_NE(nullptr, fitted) << kind.id;
        // The job has no projection: a projected reference becomes an
        // unknown one of the projected kind.
        ASSERT_TRUE(fitted->GetSpatialReference()) << kind.id;
        EXPECT_EQ(GMP::SpatialReferenceC::eUnknown, fitted->GetSpatialReference()->GetType()) << kind.id;
        EXPECT_EQ(3, int(fitted->GetSpatialReference()->GetSystemKind())) << kind.id;
        if (auto* grid = dynamic_cast<GMP::TerrainModelC*>(geometry.Get()); grid != nullptr) {
            EXPECT_EQ(800u, grid->GetTriangleCount());
            double height = 0.0;
            // The place is 2.5 cells east and 0.5 north of the corner, on the diagonal shared by
            // two triangles. As the nodes lie on one plane, either triangle gives 400 + 2.5 - 0.5
            // = 402.
            ASSERT_EQ(GMP::S_OK, grid->DropPoint(GMP::Point3DC(2012.5, 6002.5, 0), height, false, nullptr));
            EXPECT_NEAR(400 + 2.5 - 0.5, height, 1e-9);
        } else if (auto* polyline = dynamic_cast<GMP::Polyline3DC*>(geometry.Get()); polyline != nullptr) {
            EXPECT_TRUE(roadDigest == digest(polyline));
            // The profile is compared separately, because the digest of the polyline covers only
            // its own segment list.
            EXPECT_TRUE(profileDigest == digest(polyline->GetVerticalAlignment()));
        } else {
            EXPECT_TRUE(areaDigest == digest(geometry.Get()));
        }
    }
    for (const StoredT& kind : kinds) {
        ST4_FEATURE gone;
        // The delete gets nothing but the number, so it must find out from the stored record which
        // objects of the geometry file belong to the feature.
        gone.ulFeatNum = kind.number;
        ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, gone)) << kind.id;
        ST4_FEATURE back;
        EXPECT_EQ(ST4_ERR_NOT_FOUND, read(kind.number, back)) << kind.id;
    }
    EXPECT_EQ(none, geometryObjects()) << "nothing of the features is left in the geometry file";
    EXPECT_EQ(0u, featureCount());
    reopen();
    // The list is compared again after the reopen, so the removal must have reached the disk.
    EXPECT_EQ(none, geometryObjects());
    EXPECT_EQ(0u, featureCount());
}

// A terrain feature updated with its own terrain, as added or as read back
// and edited, keeps it: the stored triangles are the ones the update wrote,
// the geometry file holds no second copy, and a delete takes everything.
TEST_F(FeaturesTest, ATerrainUpdatedWithItsOwnModelKeepsIt)
{
    ST4_FEATURE first = named("first");
    GMP::RefCountPtrC<GMP::Point3DC> point = new GMP::Point3DC(10.25, 20.5, 30.75);
    EXPECT_EQ(GMP::S_OK, point->SetSpatialReference(projected()));
    ASSERT_EQ(ST4_OK, first.SetGeometry(point.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first));
    // The objects present before the terrain is built are the baseline, to which the file must
    // return once the terrain is deleted.
    const std::vector<std::int32_t> none = geometryObjects();
    const auto model = terrain(10);
    ST4_FEATURE f = named("terrain");
    ASSERT_EQ(ST4_OK, f.SetGeometry(model.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
    // Identifiers are compared and not just their number, so an update that wrote a new copy and
    // removed the old one would show as well.
    const std::vector<std::int32_t> stored = geometryObjects();
    // The payload that added it, renamed.
    std::snprintf(f.szFeatId, sizeof f.szFeatId, "%s", "renamed");
    // The payload still holds the model whose objects are the stored ones. An update that removed
    // the old geometry first would delete the very objects it is about to keep.
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, f));
    EXPECT_EQ(stored, geometryObjects());
    reopen();
    // Read back, edited and written again.
    ST4_FEATURE back;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, back));
    EXPECT_STREQ("renamed", back.szFeatId);
    GeometryPtr geometry;
    ASSERT_EQ(ST4_OK, back.GetGeometry(geometry));
    auto* grid = dynamic_cast<GMP::TerrainModelC*>(geometry.Get());
    ASSERT_NE(nullptr, grid);
    ASSERT_EQ(200u, grid->GetTriangleCount());
    // The extra triangle lies just east of the grid, which ends at x = 2050, so it meets the grid
    // along an edge only and leaves the heights inside it unchanged.
    const GMP::TriangleC extra(GMP::VertexC(2050, 6000, 400), GMP::VertexC(2060, 6000, 401),
                               GMP::VertexC(2050, 6010, 402));
    ASSERT_EQ(GMP::S_OK, grid->AddTriangle(extra));
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, back));
    reopen();
    ST4_FEATURE again;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, again));
    ASSERT_EQ(ST4_OK, again.GetGeometry(geometry));
    grid = dynamic_cast<GMP::TerrainModelC*>(geometry.Get());
    ASSERT_NE(nullptr, grid);
    // 200 triangles of the grid and the added one: fewer would mean that the edit was lost, more
    // that the triangles were stored twice.
    EXPECT_EQ(201u, grid->GetTriangleCount());
    double height = 0.0;
    EXPECT_EQ(GMP::S_OK, grid->DropPoint(GMP::Point3DC(2012.5, 6002.5, 0), height, false, nullptr));
    ST4_FEATURE gone;
    gone.ulFeatNum = f.ulFeatNum;
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, gone));
    EXPECT_EQ(none, geometryObjects()) << "nothing of the terrain is left in the geometry file";
}

// A terrain delete that finds the terrain damaged (a part of its triangles
// gone behind its back) fails and leaves the record, its count and the
// rest of its geometry; deleting a feature never orphans geometry.
TEST_F(FeaturesTest, ATerrainDeleteThatFailsAtItsGeometryLeavesRecordAndGeometry)
{
    ST4_FEATURE first = named("first");
    GMP::RefCountPtrC<GMP::Point3DC> point = new GMP::Point3DC(10.25, 20.5, 30.75);
    EXPECT_EQ(GMP::S_OK, point->SetSpatialReference(projected()));
    ASSERT_EQ(ST4_OK, first.SetGeometry(point.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first));
    const std::vector<std::int32_t> none = geometryObjects();
    const auto model = terrain(20);
    ST4_FEATURE f = named("terrain");
    ASSERT_EQ(ST4_OK, f.SetGeometry(model.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
    reopen();
    std::vector<std::int32_t> stored = geometryObjects();
    // The terrain's largest object is a part of its triangles (full to the
    // object size; the records of its index are small).
    std::int32_t part = 0;
    std::uint32_t largest = 0;
    for (const std::int32_t id : stored) {
        GMP::DataObjectC object;
        ASSERT_EQ(GMP::S_OK, geometryFile()->GetObjectByID(id, object));
        // Objects of the baseline are left out, so the pick belongs to the terrain for certain.
        if (std::find(none.begin(), none.end(), id) == none.end() && object.GetSize() > largest) {
            part = id;
            largest = object.GetSize();
        }
    }
    // More than half of the greatest object size confirms that a part filled with triangles was
    // picked and not one of the small index records.
    ASSERT_GT(largest, GMP::DataFileC::GetMaxObjectSize() / 2);
    GMP::DataObjectC victim;
    ASSERT_EQ(GMP::S_OK, geometryFile()->GetObjectByID(part, victim));
    ASSERT_EQ(GMP::S_OK, victim.Delete(false));
    // The removed part is taken off the expected list too, which then describes the damaged file;
    // the failed delete may not take anything more from it.
    stored.erase(std::find(stored.begin(), stored.end(), part));

    ST4_FEATURE kept;
    kept.ulFeatNum = f.ulFeatNum;
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_DelByKey(m_handle, kept));
    // The delete has to notice the gap before it removes a first object, or part of the terrain
    // would be gone while the record stays.
    EXPECT_EQ(stored, geometryObjects());
    EXPECT_EQ(2u, featureCount());
    reopen();
    EXPECT_EQ(stored, geometryObjects());
    EXPECT_EQ(2u, featureCount());
    ST4_FEATURE back;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, back));
    GeometryPtr geometry;
    ASSERT_EQ(ST4_OK, back.GetGeometry(geometry));
    ASSERT_EQ(GMP::GeometryBaseC::eTerrainModel, geometry->GetGeometryType());
    // The model still opens and answers 800 although one part is missing, so neither opening nor
    // the count walks through the parts; the damage shows only when they are visited.
    EXPECT_EQ(800u, static_cast<GMP::TerrainModelC*>(geometry.Get())->GetTriangleCount());
}

// An update whose record cannot be rewritten leaves the feature where it
// was: its stored geometry and its rectangle.
TEST_F(FeaturesTest, AFailedUpdateLeavesTheRectangleWithTheRecord)
{
    const auto line = zigzag(12, 1000, 5000);
    ST4_FEATURE f = named("moving");
    ASSERT_EQ(ST4_OK, f.SetGeometry(line.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
    const std::string before = digest(line.Get());
    // The line covers east 1000 to 1018 and north 5000 to 5000.75, well inside this box; the box
    // for the new place lies around the new line in the same way.
    const double here[2][2] = {{4990, 990}, {5010, 1030}};  // north, east
    const double there[2][2] = {{6990, 2990}, {7010, 3030}};
    ST4_FEATURE moved = named("moving");
    moved.ulFeatNum = f.ulFeatNum;
    ASSERT_EQ(ST4_OK, moved.SetGeometry(zigzag(12, 3000, 7000).Get()));
    // With 0 the first write fails already, so the new rectangle must not be left in the tree
    // without the record that goes with it.
    ST4I_FailWriteAfter(0);
    EXPECT_NE(ST4_OK, ST4_Update(m_handle, moved));
    ST4I_FailWriteAfter(-1);
    EXPECT_EQ(std::set<std::uint32_t>{f.ulFeatNum}, query(1, 30, here[0], here[1]));
    EXPECT_TRUE(query(1, 30, there[0], there[1]).empty());
    ST4_FEATURE back;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, back));
    GeometryPtr geometry;
    ASSERT_EQ(ST4_OK, back.GetGeometry(geometry));
    EXPECT_EQ(before, digest(geometry.Get()));
    // Rewritten, it moves.
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, moved));
    // The same feature object is used for this second try, so the failed update must have left its
    // geometry fit to be stored.
    EXPECT_TRUE(query(1, 30, here[0], here[1]).empty());
    EXPECT_EQ(std::set<std::uint32_t>{f.ulFeatNum}, query(1, 30, there[0], there[1]));

    // A geometry kept in parts of the geometry file keeps them when its
    // replacement fails, and loses them once the replacement is stored.
    ST4_FEATURE large = named("large");
    ASSERT_EQ(ST4_OK, large.SetGeometry(zigzag(5000, 1000, 5000).Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, large));
    reopen();
    const auto stored = [&](std::uint32_t number) {
        ST4_FEATURE out;
        GeometryPtr g;
        // A failed read gives the word none, which can never equal a digest with segment lines, so
        // the comparisons below also catch an unreadable feature.
        return read(number, out) == ST4_OK && out.GetGeometry(g) == ST4_OK ? digest(g.Get()) : std::string("none");
    };
    const std::string largeBefore = stored(large.ulFeatNum);
    // The digest has one line per segment, so counting line ends proves that 5000 segments were
    // read and that the text kept for comparison is a real one.
    ASSERT_EQ(5000u, std::size_t(std::count(largeBefore.begin(), largeBefore.end(), '\n')));
    ST4_FEATURE replacement = named("large");
    replacement.ulFeatNum = large.ulFeatNum;
    const auto other = zigzag(4000, 3000, 7000);
    ASSERT_EQ(ST4_OK, replacement.SetGeometry(other.Get()));
    // Taken before the update is tried, as even an update that fails may already have moved the
    // long list into the geometry file.
    const std::string otherDigest = digest(other.Get());
    ST4I_FailWriteAfter(0);
    EXPECT_NE(ST4_OK, ST4_Update(m_handle, replacement));
    ST4I_FailWriteAfter(-1);
    reopen();
    EXPECT_TRUE(stored(large.ulFeatNum) == largeBefore) << "the stored segments are kept";
    ST4_FEATURE again = named("large");
    again.ulFeatNum = large.ulFeatNum;
    // The line is made anew from the same numbers, so its digest equals the one taken earlier
    // while it shares nothing with the geometry of the failed try.
    ASSERT_EQ(ST4_OK, again.SetGeometry(zigzag(4000, 3000, 7000).Get()));
    ASSERT_EQ(ST4_OK, ST4_Update(m_handle, again));
    reopen();
    EXPECT_TRUE(stored(large.ulFeatNum) == otherDigest) << "the new segments are stored";
}

// A job of features with several kinds of geometry, status bits, types,
// codes and code groups, and a brute-force model of each feature.
class FeatureJobTest : public FeaturesTest {
public:
    // The expected state of one feature. When bounded is false the feature has no geometry and the
    // four bounds mean nothing.
    struct Model {
        std::uint32_t number;
        std::string id;
        std::uint32_t status;
        std::uint8_t type;
        std::uint32_t geometryType;
        std::set<std::uint32_t> codes;
        std::set<std::uint32_t> groups;
        bool bounded;
        double xMin, yMin, xMax, yMax;  // east, north
    };

protected:
    void SetUp() override
    {
        // The base class comes first because everything below writes to the job it opens.
        FeaturesTest::SetUp();
        std::uint32_t groupNums[2] = {};
        for (int g = 0; g < 2; ++g) {
            ST4_CODEGROUP group{};
            std::snprintf(group.szGroupName, sizeof group.szGroupName, "G%d", g);
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, group));
            groupNums[g] = group.ulGroupNum;
        }
        for (int c = 0; c < 4; ++c) {
            ST4_CODE_DESCRIPTOR code{};
            std::snprintf(code.szCodeId, sizeof code.szCodeId, "C%d", c);
            code.ulShortcut = 2147483647u;
            // Codes alternate between the groups: C0 and C2 belong to G0, C1 and C3 to G1. A
            // filter by group therefore accepts two codes.
            code.ulGroupNum = groupNums[c % 2];
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, code));
            m_codes.push_back(code.ulCodeDescrNum);
            m_groupOf[code.ulCodeDescrNum] = code.ulGroupNum;
        }
        m_groups.assign(std::begin(groupNums), std::end(groupNums));
        // The raw output of this generator is fixed by the C++ standard and is only reduced by
        // remainders here, so the job comes out the same on every platform.
        std::mt19937 random(119);
        for (int i = 0; i < 48; ++i) {
            // 48 features share 17 ids, so ids repeat on purpose and finds by id meet several
            // features.
            ST4_FEATURE f = named(("F" + std::to_string(i % 17)).c_str());
            // Bits 1, 2, 8 and 16; bit 4 would lock the geometry to survey points.
            const std::uint32_t bits = std::uint32_t(random() % 16);
            // The bit worth 4 is taken out and shows up as 16 instead. For bits = 13 the mask
            // leaves 9 and the moved bit adds 16, so the status is 25.
            f.ulStatus = (bits & 0xB) | ((bits & 4) != 0 ? 16 : 0);
            f.ucFeatType = std::uint8_t(random() % 4);
            Model m{0, f.szFeatId, f.ulStatus, f.ucFeatType, 0, {}, {}, false, 0, 0, 0, 0};
            const double x = 1000 + (random() % 1000) + 0.37;
            const double y = 5000 + (random() % 1000) + 0.61;
            GeometryPtr geometry;
            // One in four gets a point, two in four a line and one in four no geometry, which
            // makes 12, 24 and 12 of the 48.
            switch (i % 4) {
            case 0: {
                GMP::RefCountPtrC<GMP::Point3DC> p = new GMP::Point3DC(x, y, 1);
                EXPECT_EQ(GMP::S_OK, p->SetSpatialReference(projected()));
                geometry = p.Get();
                m = {0, f.szFeatId, f.ulStatus, f.ucFeatType, 1, {}, {}, true, x, y, x, y};
                break;
            }
            case 1:
            case 2: {
                GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(projected());
                ASSERT_EQ(GMP::S_OK, line->AddSegment(GMP::LineC(GMP::Point3DC(x, y, 0), GMP::Point3DC(x + 0.9, y - 7.3, 0))));
                geometry = line.Get();
                // The bounds are computed by the same expressions as the line above, so model and
                // stored envelope agree exactly and need no tolerance.
                m = {0, f.szFeatId, f.ulStatus, f.ucFeatType, 4, {}, {}, true, x, y - 7.3, x + 0.9, y};
                break;
            }
            default:
                break;  // no geometry
            }
            // Same id and geometry type again is refused; give it a new id.
            if (std::any_of(m_model.begin(), m_model.end(), [&](const Model& o) {
                    return o.id == m.id && o.geometryType == m.geometryType;
                })) {
                // Features 1 and 18, for example, would both be lines named F1, so the later one
                // becomes U18. The model takes over the new id as well, or the expectations would
                // be wrong.
                std::snprintf(f.szFeatId, sizeof f.szFeatId, "U%d", i);
                m.id = f.szFeatId;
            }
            ASSERT_EQ(ST4_OK, f.SetGeometry(geometry.Get()));
            ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f)) << i;
            m.number = f.ulFeatNum;
            for (std::size_t c = 0; c < m_codes.size(); ++c) {
                if ((random() % 3) == 0) {
                    ST4_CODE_INSTANCE instance{};
                    // Owner type 3 stands for a feature here, and the number ties the code to the
                    // feature just added, so the feature has to be stored first.
                    instance.ucOwnerType = 3;
                    instance.ulOwnerNum = f.ulFeatNum;
                    instance.ulCodeDescrNum = m_codes[c];
                    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, instance));
                    m.codes.insert(m_codes[c]);
                    // The group is noted along with the code, since a feature belongs to a group
                    // only through its codes. Two codes of one group leave a single entry in the
                    // set.
                    m.groups.insert(m_groupOf[m_codes[c]]);
                }
            }
            m_model.push_back(m);
        }
    }

    // Every feature an iteration delivers: a find by id from the first id on,
    // then reads to the end.
    // What a find from the start of the index of `key` and the reads after it
    // deliver.
    std::set<std::uint32_t> delivered(ST4_KEYTYPE key = ST4_KEY_FEATURE_ID)
    {
        std::set<std::uint32_t> numbers;
        ST4_ITERATORSTATE state{};
        ST4_FEATURE f;
        // The feature is empty, so greater or equal begins at the start of the index and the reads
        // that follow pass over all of it.
        short rc = ST4_Find(m_handle, f, state, key, ST4_COMP_GREATER_EQUAL, 0);
        while (rc == ST4_OK) {
            // The insert reports whether the number is new, so a feature delivered twice fails
            // here although the returned set could not show it.
            EXPECT_TRUE(numbers.insert(f.ulFeatNum).second) << f.ulFeatNum;
            // The next read fills the same object, so its parts are given back first.
            releaseFeatureParts(m_handle, f);
            rc = ST4_Read(m_handle, f, state, ST4_SEQ_NEXT, 0);
        }
        // Two endings are correct: a filter that accepts nothing may fail the find itself, while
        // otherwise the reads run out of features.
        EXPECT_TRUE(rc == ST4_ERR_NO_DATA || rc == ST4_ERR_NOT_FOUND) << rc;
        return numbers;
    }

    // The model is walked with the same question the filter asks, so the expected set depends
    // neither on an index nor on the filter code.
    std::set<std::uint32_t> expected(const std::function<bool(const Model&)>& passes) const
    {
        std::set<std::uint32_t> numbers;
        for (const Model& m : m_model) {
            if (passes(m)) {
                numbers.insert(m.number);
            }
        }
        return numbers;
    }

    std::vector<std::uint32_t> m_codes;
    std::vector<std::uint32_t> m_groups;
    std::map<std::uint32_t, std::uint32_t> m_groupOf;
    std::vector<Model> m_model;
};

bool overlaps(const FeatureJobTest::Model& m, double n0, double e0, double n1, double e1)
{
    // A feature without geometry passes any area of a filter. A find by area goes through the tree
    // and does not deliver it, which is why the test of those finds asks for bounded as well.
    return !m.bounded || (m.xMax >= std::min(e0, e1) && m.xMin <= std::max(e0, e1) && m.yMax >= std::min(n0, n1) &&
                          m.yMin <= std::max(n0, n1));
}

TEST_F(FeatureJobTest, FiltersDeliverWhatTheModelAccepts)
{
    using M = FeatureJobTest::Model;
    const std::uint32_t someNumbers[] = {m_model[3].number, m_model[10].number, m_model[11].number};
    // F3 and F5 are borne by several features, while U7 names none: replacement ids only begin
    // where the 17 ids repeat, at feature 17. An id without a match must not disturb the others.
    const ST4_POINTID someIds[] = {"F3", "F5", "U7"};
    const std::uint32_t codes[] = {m_codes[1], m_codes[2]};
    const std::uint32_t groups[] = {m_groups[1]};
    struct Case {
        const char* what;
        std::function<void(ST4_FEATUREFILTER&)> set;
        std::function<bool(const M&)> model;
    };
    // Each case pairs the setting of a filter with the same condition written against the model.
    // Conditions of different kinds must hold together, values inside one list are alternatives.
    const std::vector<Case> cases = {
        {"nothing set", [](ST4_FEATUREFILTER&) {}, [](const M&) { return true; }},
        {"geometry types 4", [](ST4_FEATUREFILTER& f) { f.lRef2Mode = 1; f.usRef2Count = 1; f.aulRef2[0] = 4; },
         [](const M& m) { return m.geometryType == 4; }},
        {"all but geometry type 4", [](ST4_FEATUREFILTER& f) { f.lRef2Mode = 2; f.usRef2Count = 1; f.aulRef2[0] = 4; },
         [](const M& m) { return m.geometryType != 4; }},
        {"numbers", [&](ST4_FEATUREFILTER& f) { f.usIdCount = 3; f.pulFeatNums = someNumbers; },
         [&](const M& m) { return std::count(std::begin(someNumbers), std::end(someNumbers), m.number) != 0; }},
        {"ids", [&](ST4_FEATUREFILTER& f) { f.usIdCount = 3; f.pacFeatIds = someIds; },
         [](const M& m) { return m.id == "F3" || m.id == "F5" || m.id == "U7"; }},
        {"ids and numbers share one count", [&](ST4_FEATUREFILTER& f) {
             // With a count of 2 the first two ids and the first two numbers apply, and both lists
             // must accept. Only feature 3 is left, as it is named F3 and is the first number.
             f.usIdCount = 2; f.pacFeatIds = someIds; f.pulFeatNums = someNumbers; },
         [&](const M& m) { return (m.id == "F3" || m.id == "F5") && (m.number == someNumbers[0] || m.number == someNumbers[1]); }},
        {"codes", [&](ST4_FEATUREFILTER& f) { f.ulCodeDescrCount = 2; f.pulCodeDescrNums = codes; },
         [&](const M& m) { return m.codes.count(codes[0]) + m.codes.count(codes[1]) != 0; }},
        {"code groups", [&](ST4_FEATUREFILTER& f) { f.ulGroupCount = 1; f.pulGroupNums = groups; },
         [&](const M& m) { return m.groups.count(groups[0]) != 0; }},
        {"codes win over groups", [&](ST4_FEATUREFILTER& f) {
             // The code belongs to the group that is set too, so the group alone would accept more
             // features. The expected answer goes by the code, the group is ignored.
             f.ulCodeDescrCount = 1; f.pulCodeDescrNums = codes; f.ulGroupCount = 1; f.pulGroupNums = groups; },
         [&](const M& m) { return m.codes.count(codes[0]) != 0; }},
        {"status all of 0x3", [](ST4_FEATUREFILTER& f) { f.lStatusMode = 1; f.ulStatusMask = 3; },
         [](const M& m) { return (m.status & 3) == 3; }},
        {"status any of 0x12", [](ST4_FEATUREFILTER& f) { f.lStatusMode = 2; f.ulStatusMask = 0x12; },
         [](const M& m) { return (m.status & 0x12) != 0; }},
        {"status not all of 0x11", [](ST4_FEATUREFILTER& f) { f.lStatusExclMode = 1; f.ulStatusExclMask = 0x11; },
         [](const M& m) { return (m.status & 0x11) != 0x11; }},
        {"status none of 0x8", [](ST4_FEATUREFILTER& f) { f.lStatusExclMode = 2; f.ulStatusExclMask = 8; },
         [](const M& m) { return (m.status & 8) == 0; }},
        {"feature types 1 and 3", [](ST4_FEATUREFILTER& f) { f.lTypeMode = 1; f.usTypeCount = 2; f.aucTypes[0] = 1; f.aucTypes[1] = 3; },
         [](const M& m) { return m.type == 1 || m.type == 3; }},
        {"all but feature type 0", [](ST4_FEATUREFILTER& f) { f.lTypeMode = 2; f.usTypeCount = 1; f.aucTypes[0] = 0; },
         [](const M& m) { return m.type != 0; }},
        {"area, corners reversed", [](ST4_FEATUREFILTER& f) {
             // The area sits in the second entry and the first stays empty, so the filter has to
             // look at each entry and not stop at an unused one.
             f.astRects[1] = {1, 1, 3, {5800.2, 1700.9, 0, 0}, {5300.7, 1200.1, 0, 0}}; },
         [](const M& m) { return overlaps(m, 5800.2, 1700.9, 5300.7, 1200.1); }},
        {"two areas, one of another system", [](ST4_FEATUREFILTER& f) {
             // The first entry is wide enough to hold the whole job but is of another system, so
             // it must be passed over; only the narrow strip in the third entry decides.
             f.astRects[0] = {1, 0, 2, {5000, 1000, 0, 0}, {6000, 2000, 0, 0}};
             f.astRects[2] = {1, 1, 3, {5100, 1100, 0, 0}, {5150, 1900, 0, 0}}; },
         [](const M& m) { return overlaps(m, 5100, 1100, 5150, 1900); }},
        {"everything at once", [&](ST4_FEATUREFILTER& f) {
             f.lRef2Mode = 2; f.usRef2Count = 1; f.aulRef2[0] = 1; f.ulGroupCount = 1; f.pulGroupNums = groups;
             f.lStatusExclMode = 2; f.ulStatusExclMask = 1;
             f.astRects[0] = {1, 1, 3, {5000, 1000, 0, 0}, {5600, 1600, 0, 0}}; },
         [&](const M& m) { return m.geometryType != 1 && m.groups.count(groups[0]) != 0 && (m.status & 1) == 0 &&
                                  overlaps(m, 5000, 1000, 5600, 1600); }},
    };
    for (const Case& c : cases) {
        // A cleared filter for each case keeps the settings of one case from reaching the next.
        ST4_FEATUREFILTER f{};
        c.set(f);
        ASSERT_EQ(ST4_OK, ST4_SetFilter(m_handle, f)) << c.what;
        const std::set<std::uint32_t> want = expected(c.model);
        EXPECT_EQ(want, delivered()) << c.what;
        // Through geometry type and identifier, whose keys are tested first.
        EXPECT_EQ(want, delivered(ST4_KEY_FEATURE_TYPE_ID)) << c.what << " by geometry type";
        // Each case (but the first) tells features apart in this job.
        EXPECT_TRUE(&c == &cases[0] || (!want.empty() && want.size() < m_model.size())) << c.what;
    }
    // Switched off, every feature is delivered.
    ASSERT_EQ(ST4_OK, ST4_SetFeatureFilterActive(m_handle, 0));
    EXPECT_EQ(expected([](const M&) { return true; }), delivered());
}

TEST_F(FeatureJobTest, AreaFindsEqualBruteForceAndACompactedJobStillFindsThem)
{
    auto areaFind = [&](double n0, double e0, double n1, double e1) {
        ST4_FEATUREFILTER f{};
        f.astRects[0] = {1, 1, 3, {n0, e0, 0, 0}, {n1, e1, 0, 0}};
        EXPECT_EQ(ST4_OK, ST4_SetFilter(m_handle, f));
        std::set<std::uint32_t> numbers;
        ST4_ITERATORSTATE state{};
        ST4_FEATURE probe = named("probe");
        // The find by area only sets up the iteration in the state; the first feature comes with
        // ST4_SEQ_FIRST, which the check of the untouched id confirms.
        EXPECT_EQ(ST4_OK, ST4_Find(m_handle, probe, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0));
        EXPECT_STREQ("probe", probe.szFeatId);  // an area find reads nothing yet
        short rc = ST4_Read(m_handle, probe, state, ST4_SEQ_FIRST, 0);
        while (rc == ST4_OK) {
            EXPECT_TRUE(numbers.insert(probe.ulFeatNum).second);
            releaseFeatureParts(m_handle, probe);
            rc = ST4_Read(m_handle, probe, state, ST4_SEQ_NEXT, 0);
        }
        // The find has succeeded already, so running out of data is the one correct end here,
        // unlike in delivered(), where the find itself may come up empty.
        EXPECT_EQ(ST4_ERR_NO_DATA, rc);
        // The area iteration is closed explicitly even though it ran to its end.
        EXPECT_EQ(ST4_OK, ST4_FinalizeIteration(m_handle, 9, state));
        return numbers;
    };
    std::size_t found = 0;
    auto check = [&](const char* when) {
        // The generator is seeded anew in each call, so the job and its compacted copy are asked
        // about the same 25 areas.
        std::mt19937 random(106);
        for (int q = 0; q < 25; ++q) {
            const double n0 = 5000 + random() % 1000, e0 = 1000 + random() % 1000;
            const double n1 = n0 + (q % 2 ? 1 : -1) * double(random() % 300), e1 = e0 + (q % 3 ? 1 : -1) * double(random() % 300);
            // Features without geometry are in no tree.
            const auto want = expected([&](const Model& m) { return m.bounded && overlaps(m, n0, e0, n1, e1); });
            EXPECT_EQ(want, areaFind(n0, e0, n1, e1)) << when << " " << q;
            // The hits are summed over both runs, so that the test can show at its end that the
            // areas were not simply empty.
            found += want.size();
        }
        // The last area filter is still set in the job and would narrow the walk over all features
        // that follows.
        ASSERT_EQ(ST4_OK, ST4_SetFeatureFilterActive(m_handle, 0));
        EXPECT_EQ(expected([](const Model&) { return true; }), delivered()) << when;
    };
    check("in the job");
    // The job compacted elsewhere still finds every feature, by key and by area.
    ST4I_Lib().current->project.dLastUpdate += 0.5;
    // The job is closed before it is compacted, so the compacting works on finished files and not
    // on a job still in use.
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    const std::string target = (m_dir / "compacted").string();
    std::filesystem::create_directory(target);
    ASSERT_EQ(ST4_OK, ST4Compact(ST4_DBTYPE_CODELISTFILE, "PRJ0001", target.c_str()));
    // The copy has the same job name, so only the changed working directory makes the open below
    // take the compacted job and not the first one.
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(target.c_str()));
    ASSERT_EQ(ST4_OK, open("PRJ0001", m_handle));
    check("in the compacted job");
    EXPECT_GT(found, 20u);  // the areas do hold features
    // And its geometries come back whole.
    for (const Model& m : m_model) {
        ST4_ITERATORSTATE state{};
        ST4_FEATURE f;
        // The numbers noted when the job was built are used here, so compacting has to keep
        // feature numbers as they were.
        f.ulFeatNum = m.number;
        ASSERT_EQ(ST4_OK, ST4_Find(m_handle, f, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0));
        EXPECT_EQ(m.id, f.szFeatId);
        GeometryPtr geometry;
        EXPECT_EQ(m.geometryType != 0 ? ST4_OK : ST4_ERR_NO_DATA, f.GetGeometry(geometry)) << m.number;
        releaseFeatureParts(m_handle, f);
    }
}

TEST_F(FeatureJobTest, KeyedFindsAnswerAsTheirKeysSay)
{
    ST4_ITERATORSTATE state{};
    ST4_FEATURE f;
    f.ulFeatNum = 999999;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_Find(m_handle, f, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0));
    // A number is looked up exactly or not at all: any comparison other than equal is refused as
    // bad input, and a key of another table as a wrong key.
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Find(m_handle, f, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_GREATER_EQUAL, 0));
    EXPECT_EQ(ST4_ERR_INVALID_KEY, ST4_Find(m_handle, f, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
    // By id: the first of the id, then the others of it in index order.
    std::snprintf(f.szFeatId, sizeof f.szFeatId, "F3");
    // Three features are named F3, one without geometry, one point and one line, so the find gives
    // the first and the reads must bring the other two.
    ASSERT_EQ(ST4_OK, ST4_Find(m_handle, f, state, ST4_KEY_FEATURE_ID, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("F3", f.szFeatId);
    std::set<std::uint32_t> ofId = {f.ulFeatNum};
    releaseFeatureParts(m_handle, f);
    // The loop stops at the end of the data or at the first feature with another id. In the second
    // case that feature has been read already, hence the release after the loop.
    while (ST4_Read(m_handle, f, state, ST4_SEQ_NEXT, 0) == ST4_OK && std::string(f.szFeatId) == "F3") {
        ofId.insert(f.ulFeatNum);
        releaseFeatureParts(m_handle, f);
    }
    releaseFeatureParts(m_handle, f);
    EXPECT_EQ(expected([](const Model& m) { return m.id == "F3"; }), ofId);
}

// Geometry locked to survey points takes their main coordinates when it is
// built, east first; points that are gone drop out; the skip flag keeps
// what the stream holds.
TEST_F(FeaturesTest, LockedGeometryFollowsItsSurveyPoints)
{
    std::vector<std::uint32_t> points;
    for (int i = 0; i < 4; ++i) {
        ST4_PNTCOORD p{};
        std::snprintf(p.stPntInfo.szPointId, sizeof p.stPntInfo.szPointId, "P%d", i);
        p.stCoord.ucQualityClass = 40;
        p.stCoord.ucCoordClass = 1;
        p.stCoord.ucCoordSysKind = 3;
        p.stCoord.ucHeightKind = 1;
        // The record keeps north in dX and east in dY, while geometry has east in X; the checks
        // below depend on this exchange.
        p.stCoord.dX = 5000 + i;  // north
        p.stCoord.dY = 1000 + i;  // east
        p.stCoord.dZ = 10 + i;
        ASSERT_EQ(ST4_OK, ST4_Add(m_handle, p, nullptr, nullptr));
        points.push_back(p.stPntInfo.ulPntNum);
    }
    GMP::RefCountPtrC<GMP::MultipointC> cloud = new GMP::MultipointC();
    EXPECT_EQ(GMP::S_OK, cloud->SetSpatialReference(projected()));
    for (std::uint32_t number : points) {
        // The stored coordinates are zero on purpose, so any other value seen later must have come
        // from the survey points.
        GMP::Point3DC vertex(0, 0, 0);
        // The identifier of a vertex is what ties it to a survey point; the coordinates play no
        // part in it.
        vertex.SetID(std::int32_t(number));
        ASSERT_EQ(GMP::S_OK, cloud->AddPoint(vertex));
    }
    GMP::Point3DC unbound(7, 7, 7);  // identifier 0: bound to no point
    ASSERT_EQ(GMP::S_OK, cloud->AddPoint(unbound));
    ST4_FEATURE f = named("locked");
    // Status bit 4 locks the geometry to its survey points. Without it the stream would be taken
    // as stored.
    f.ulStatus = 4;
    ASSERT_EQ(ST4_OK, f.SetGeometry(cloud.Get()));
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, f));
    ST4_COORD gone{};
    // The third point loses its coordinate, so its vertex has nothing left to follow when the
    // geometry is built.
    gone.ulTPntNum = points[2];
    ASSERT_EQ(ST4_OK, ST4_DelByKey(m_handle, gone));
    reopen();

    // The skip flag keeps the stored coordinates.
    ST4_SkipGeometryUpdateOnTheFly(true);
    ST4_FEATURE kept;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, kept));
    GeometryPtr stored;
    ASSERT_EQ(ST4_OK, kept.GetGeometry(stored));
    // The switch takes no job handle and stays on until it is set back, so it is reset before the
    // build below, which must refresh the points.
    ST4_SkipGeometryUpdateOnTheFly(false);
    // All five vertices are still in the stream, also the one of the deleted point and the unbound
    // one; dropping happens when the geometry is built and not when it is stored.
    EXPECT_EQ(5u, static_cast<GMP::MultipointC*>(stored.Get())->GetPointCount());
    EXPECT_EQ(0.0, static_cast<GMP::MultipointC*>(stored.Get())->GetPoint(0)->GetX());

    ST4_FEATURE back;
    ASSERT_EQ(ST4_OK, read(f.ulFeatNum, back));
    GeometryPtr geometry;
    ASSERT_EQ(ST4_OK, back.GetGeometry(geometry));
    const auto& refreshed = *static_cast<GMP::MultipointC*>(geometry.Get());
    // Of the five vertices two drop out, the one whose point is gone and the one bound to no
    // point, which leaves three.
    ASSERT_EQ(3u, refreshed.GetPointCount());
    const int kept3[] = {0, 1, 3};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const GMP::Point3DC& p = *refreshed.GetPoint(i);
        EXPECT_EQ(std::int32_t(points[std::size_t(kept3[i])]), p.GetID());
        // The order of the vertices is kept and the axes change places: the point with index 3 was
        // stored as north 5003 and east 1003 and has to come back as X = 1003, Y = 5003, Z = 13.
        EXPECT_EQ(1000.0 + kept3[i], p.GetX());
        EXPECT_EQ(5000.0 + kept3[i], p.GetY());
        EXPECT_EQ(10.0 + kept3[i], p.GetZ());
    }

    // A locked point feature whose survey point is gone cannot be built.
    GMP::RefCountPtrC<GMP::Point3DC> single = new GMP::Point3DC(0, 0, 0);
    EXPECT_EQ(GMP::S_OK, single->SetSpatialReference(projected()));
    // This binds the point to the survey point deleted above.
    single->SetID(std::int32_t(points[2]));
    ST4_FEATURE pointFeature = named("locked point");
    pointFeature.ulStatus = 4;
    ASSERT_EQ(ST4_OK, pointFeature.SetGeometry(single.Get()));
    // Storing does not look up the survey point, so the add and the read both succeed; the failure
    // comes only when the geometry is to be built.
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, pointFeature));
    ST4_FEATURE lost;
    ASSERT_EQ(ST4_OK, read(pointFeature.ulFeatNum, lost));
    GeometryPtr none;
    // A multipoint can do without a vertex, but a single point would have nothing left, so the
    // build reports an error and not an empty geometry.
    EXPECT_EQ(ST4_ERR_INVALID_DATA, lost.GetGeometry(none));
}

}  // namespace
