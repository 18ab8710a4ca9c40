// Features, their relations and their results through their handles in a
// real job: a change of the geometry type alone marks a feature; an
// assignment to a stored feature written, one that brings an application of
// another job refused, the block limits kept; a line of many segments
// stored and read back equal; a ring refused with nothing stored; a
// feature's children by sequence number; an application's results by role
// name.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureRelationSet.h"
#include "Api/ODM_DbFeatureResultSet.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_Ring.h"
#include "GMP_SpatialReference.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace DbFeatureTests {

using ODM::DbFeatureC;
using ODM::DbFeatureRefC;
using ODM::DbFeatureRelationC;
using ODM::DbFeatureResultC;
using OdmTest::dbErrorOf;

using GeometryPtr = GMP::RefCountPtrC<GMP::GeometryBaseC>;

// Takes the common base of the handles, so references of different kinds can be compared by their
// stored identity without comparing pointers.
std::uint32_t uniqueIdOf(const ODM::DbRefAnyC& reference)
{
    return reference.GetImpl()->get_object_id().get_unique_id();
}

// A line through `count` + 1 points of a spiral in the plane.
GMP::RefCountPtrC<GMP::Polyline2DC> spiral(std::uint32_t count)
{
    GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(new GMP::ProjectedCoordinateSystemC());
    // The radius equals the angle: i = 0 gives (1000, 2000, 0), and i = 100 gives angle 1 and
    // about (1000.54, 2000.84, 50). The height grows with i, so no two points coincide.
    const auto at = [](std::uint32_t i) {
        const double angle = 0.01 * i;
        return GMP::Point3DC(1000.0 + angle * std::cos(angle), 2000.0 + angle * std::sin(angle), 0.5 * i);
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        // The end of one segment and the start of the next come from the same call at(i + 1), so
        // they are equal to the last bit. EXPECT is used because ASSERT cannot return from a
        // function with a result.
        EXPECT_EQ(GMP::S_OK, line->AddSegment(GMP::LineC(at(i), at(i + 1))));
    }
    return line;
}

// The end points of every segment, in order.
std::vector<double> segmentPoints(const GeometryPtr& geometry)
{
    std::vector<double> points;
    const auto* line = dynamic_cast<const GMP::Polyline2DC*>(geometry.Get());
    if (line == nullptr) {
        // A null geometry or one of another class gives an empty list, so the caller's comparison
        // fails instead of the access here.
        return points;
    }
    for (std::uint32_t i = 0; i < line->GetSegmentCount(); ++i) {
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        EXPECT_EQ(GMP::S_OK, line->GetSegment(i, segment));
        // Six numbers per segment. Shared points appear twice, so a gap between neighbouring
        // segments would show up as well.
        for (const GMP::Point3DC* point : {segment->GetFromPoint(), segment->GetToPoint()}) {
            points.insert(points.end(), {point->GetX(), point->GetY(), point->GetZ()});
        }
    }
    return points;
}

// A new application record of `database` named `id`.
ODM::DbApplicationC* newApplication(ODM::DbDatabaseC* database, const char16_t* id)
{
    // `source` is a local that just supplies the values; the record returned is a separate object
    // belonging to `database`.
    ODM::DbApplicationC source(id, ODM::DbApplicationC::ApplDomainKindT(1), 15000);
    return ODM::DbApplicationC::CreateApplication(database, &source);
}

class DbFeatureTest : public OdmTest::DbJobFixture {
protected:
    DbFeatureC* newFeature(const char16_t* id)
    {
        DbFeatureC* feature = DbFeatureC::CreateFeature(m_database.get());
        feature->SetFeatureId(id);
        return feature;
    }

    // The stored feature of unique id `uniqueId`.
    DbFeatureC* feature(std::uint32_t uniqueId)
    {
        // The pointer belongs to the current transaction. The tests fetch a feature again after
        // each new Begin and carry just its unique id across a commit.
        ODM::DbFeatureExtentC extent(m_database.get(), false);
        return extent.CreateRefForUniqueId(uniqueId).Ptr();
    }

    // Commits what `make` does to the job; the unique id of the feature it
    // returns.
    template <class MakeT>
    std::uint32_t committed(MakeT make)
    {
        // `make` runs after Begin, so whatever it creates belongs to this transaction. The id is
        // taken after the checkpoint and before the commit, and is all that callers keep.
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbFeatureC* made = make();
        transaction.Checkpoint();
        const std::uint32_t id = made->GetImpl()->get_unique_id();
        transaction.Commit();
        return id;
    }
};

// Follows two features through a commit: one with nothing but its geometry type changed, and one
// assigned to, first with a refused source and then with an acceptable one.
TEST_F(DbFeatureTest, TheGeometryTypeAloneMarksAFeatureAndAnAssignmentToAStoredOneIsWritten)
{
    const std::unique_ptr<ODM::DbDatabaseC> otherJob = openOtherJob("Other");
    ODM::DbApplicationRefC foreignApplication;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        const ODM::DbApplicationC* made = newApplication(otherJob.get(), u"Other");
        transaction.Checkpoint();
        // Made from the object id so that the handle can be used in the later transaction, where
        // the pointer `made` is no longer valid.
        foreignApplication = ODM::DbApplicationRefC(new ODM::d_RefC<ODM::ApplicationC>(made->GetImpl()->get_object_id()));
        transaction.Commit();
    }
    // Each feature is committed on its own beforehand, so it is loaded as Stored below and a
    // change to Modified can be put down to the one call made on it.
    const std::uint32_t typed = committed([&] { return newFeature(u"T"); });
    const std::uint32_t assigned = committed([&] { return newFeature(u"A"); });
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        // No other change: the feature is marked all the same.
        DbFeatureC* retyped = feature(typed);
        retyped->SetGeometryType(GMP::GeometryBaseC::eTerrainModel);
        EXPECT_EQ(ODM::d_ObjectC::Modified, retyped->GetImpl()->get_state());

        DbFeatureC* target = feature(assigned);
        DbFeatureC foreign;
        foreign.SetFeatureId(u"FOREIGN");
        foreign.SetCreatorApplication(foreignApplication);
        // The refusal has to come before any member is copied: the id is still "A" and the state
        // still Stored, although the source's id was set as well.
        EXPECT_EQ(20015u, dbErrorOf([&] { *target = foreign; }));
        EXPECT_EQ(std::u16string(u"A"), target->GetFeatureId()) << "nothing changed";
        EXPECT_EQ(ODM::d_ObjectC::Stored, target->GetImpl()->get_state());

        // A second transient source without a foreign reference. Its generic block was never set,
        // so the call for "settings" is what makes it exist and lets the test see blocks being
        // assigned too.
        DbFeatureC source;
        source.SetFeatureId(u"NEW");
        source.SetFeatureType(4);
        source.ModifyStatus(0x80, 0);
        (void)source.GetGenericResult("settings");
        *target = source;  // no setter after it
        // The assignment has to mark the target by itself. Left unmarked, the new values would be
        // in memory and missing after the commit.
        EXPECT_EQ(ODM::d_ObjectC::Modified, target->GetImpl()->get_state());
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    // The stored record takes the type of its geometry: none.
    EXPECT_EQ(GMP::GeometryBaseC::TypeT(0), feature(typed)->GetGeometryType());
    DbFeatureC* read = feature(assigned);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(std::u16string(u"NEW"), read->GetFeatureId());
    EXPECT_EQ(4, read->GetFeatureType());
    EXPECT_EQ(0x80u, read->GetStatus());
    // Peek returns null where no block exists, so a block found here was really read back; its
    // capacity 4096 is also the limit for a feature's block.
    ASSERT_NE(nullptr, read->PeekGenericResult());
    EXPECT_EQ(4096u, read->PeekGenericResult()->GetCapacity());
    // `source` never set this member, and this is the value an unset one reads back with.
    EXPECT_EQ(0xFFFFFFFFu, read->GetClosestGeometryPart());

    // A block over the feature's limit is refused and the feature stays
    // unmarked.
    ODM::DbGenericResultC larger("larger", 4097);
    // 4097 bytes is one over the limit of 4096.
    EXPECT_EQ(20020u, dbErrorOf([&] { read->SetGenericResult(&larger); }));
    EXPECT_EQ(ODM::d_ObjectC::Stored, read->GetImpl()->get_state());
    transaction.Commit();
    otherJob->Close();
}

// Stores a line of 3000 segments, then lets a commit with a ring fail, and reads the job to see
// that the first survived and the second left no trace.
TEST_F(DbFeatureTest, ALineOfManySegmentsIsReadBackEqualAndARingIsRefused)
{
    constexpr std::uint32_t kSegments = 3000;
    const GMP::RefCountPtrC<GMP::Polyline2DC> line = spiral(kSegments);
    // Taken before the line is stored, so the comparison has values that storing cannot have
    // altered.
    const std::vector<double> written = segmentPoints(line.Get());
    const std::uint32_t stored = committed([&] {
        DbFeatureC* made = newFeature(u"SPIRAL");
        made->SetGeometry(line.Get());
        made->SetGeometryType(GMP::GeometryBaseC::ePolyline2D);
        return made;
    });

    // A ring is no geometry a feature stores: the commit writes nothing.
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        GMP::RefCountPtrC<GMP::RingC> ring = new GMP::RingC(new GMP::ProjectedCoordinateSystemC());
        const GMP::Point3DC corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
        for (int i = 0; i < 3; ++i) {
            // The index (i + 1) % 3 leads the third segment from corner 2 back to corner 0 and
            // closes the ring.
            ASSERT_EQ(GMP::S_OK, ring->AddSegment(GMP::LineC(corners[i], corners[(i + 1) % 3])));
        }
        DbFeatureC* refused = newFeature(u"RING");
        refused->SetGeometry(ring.Get());
        refused->SetGeometryType(GMP::GeometryBaseC::TypeT(17));
        // A feature with nothing wrong in the same transaction. It must be absent afterwards too,
        // which shows that the failed commit is undone as a whole.
        newFeature(u"BESIDE");
        std::string text;
        // The commit reports its own error 10005 and carries the cause 20013 in the text, so both
        // are checked.
        EXPECT_EQ(10005u, dbErrorOf([&] { transaction.Commit(); }, &text));
        EXPECT_TRUE(OdmTest::carriesTextOf(text, 20013u)) << text;
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    ODM::DbFeatureExtentC extent(m_database.get(), false);
    EXPECT_EQ(1u, extent.Cardinality()) << "nothing of the refused commit";
    const DbFeatureC* read = feature(stored);
    ASSERT_NE(nullptr, read);
    const GeometryPtr geometry = read->GetGeometry();
    ASSERT_TRUE(geometry);
    EXPECT_EQ(GMP::GeometryBaseC::ePolyline2D, geometry->GetGeometryType());
    // Compared without tolerance: the coordinates must come back as the same doubles.
    EXPECT_EQ(written, segmentPoints(geometry));
    // Two empty lists would also be equal, so the length is checked too: 3000 segments times 6
    // numbers is 18000.
    EXPECT_EQ(std::size_t(kSegments) * 6, written.size());
    transaction.Commit();
}

// Builds one layer with three children, reads the relations from both ends, and then tries blocks
// one byte over the limit on a stored relation and on a transient result.
TEST_F(DbFeatureTest, AFeaturesChildrenComeBySequenceNumberAndBlocksOverTheirLimitAreRefused)
{
    std::uint32_t layerId = 0;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbFeatureC* layer = newFeature(u"LAYER");
        layer->SetFeatureType(2);
        // Clone() hands its result to the caller, which deletes it below. A feature outside any
        // job still answers with relation sets, and they are empty.
        const DbFeatureC* transientChild = DbFeatureC().Clone();
        EXPECT_TRUE(transientChild->GetChildrenFeatureRelationSet()->IsEmpty()) << "a feature of no job";
        EXPECT_EQ(0u, transientChild->GetParentFeatureRelationSet()->Cardinality());
        delete transientChild;
        // Created as 3, 1, 2, so an iteration in order of creation would give S3, S1, S2 and fail
        // the comparison.
        for (std::uint32_t sequence : {3u, 1u, 2u}) {
            const std::u16string id = u"S" + std::u16string(1, char16_t(u'0' + sequence));
            DbFeatureRelationC* relation = DbFeatureRelationC::CreateFeatureRelation(m_database.get());
            relation->SetParentFeature(DbFeatureRefC(layer));
            relation->SetChildFeature(DbFeatureRefC(newFeature(id.c_str())));
            relation->SetChildSequenceNumber(sequence);
            // Just the relation of sequence 1 gets 0x4, which later identifies it as the first one
            // delivered.
            relation->ModifyRolesOfChildFlag(sequence == 1 ? 0x4 : 0x8, 0);
        }
        transaction.Checkpoint();
        layerId = layer->GetImpl()->get_unique_id();
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    const DbFeatureC* layer = feature(layerId);
    ASSERT_NE(nullptr, layer);
    const ODM::DbFeatureRelationSetC* children = layer->GetChildrenFeatureRelationSet();
    EXPECT_TRUE(children->GetUseParentRelation());
    EXPECT_EQ(3u, children->Cardinality());
    EXPECT_TRUE(layer->GetParentFeatureRelationSet()->IsEmpty());
    ODM::DbFeatureRelationIteratorC iterator;
    children->SetupIterator(nullptr, iterator);
    std::vector<std::u16string> ids;
    ODM::DbFeatureRelationRefC element;
    DbFeatureRelationC* first = nullptr;
    while (iterator.Next(element)) {
        // Keeps the pointer of the first element alone; the following rounds leave it as it is.
        first = first != nullptr ? first : element.Ptr();
        ids.emplace_back(element->GetChildFeature()->GetFeatureId());
    }
    EXPECT_EQ((std::vector<std::u16string>{u"S1", u"S2", u"S3"}), ids);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0x4u, first->GetRolesOfChildFlag());
    // From the child S1 back to its parents: the same relation is found from the other end, and
    // this set reports that it does not go by the parent side.
    const ODM::DbFeatureRelationSetC* parents = first->GetChildFeature()->GetParentFeatureRelationSet();
    EXPECT_FALSE(parents->GetUseParentRelation());
    EXPECT_EQ(1u, parents->Cardinality());

    // Relation and result blocks hold at most 15000 bytes.
    ODM::DbGenericResultC larger("larger", 15001);
    EXPECT_EQ(20020u, dbErrorOf([&] { first->SetGenericResult(&larger); }));
    // Checked before GetGenericResult is called, because that call gives the relation a block of
    // its own.
    EXPECT_EQ(ODM::d_ObjectC::Stored, first->GetImpl()->get_state());
    EXPECT_EQ(15000u, first->GetGenericResult("a")->GetCapacity());
    DbFeatureResultC result;
    EXPECT_EQ(20020u, dbErrorOf([&] { result.SetGenericFeatureResData(&larger); }));
    // The refused block was not attached to the result.
    EXPECT_EQ(nullptr, result.PeekGenericFeatureResData());
    transaction.Commit();
}

// Four role names for each of two applications make eight results, all on one feature. The set of
// one application has to deliver its own four and accept no filter that names another.
TEST_F(DbFeatureTest, AnApplicationsResultsComeByRoleNameAndItsSetTakesNoSecondParent)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC* application =
        newApplication(m_database.get(), u"Roads");
    ODM::DbApplicationC* other =
        newApplication(m_database.get(), u"Other");
    const DbFeatureRefC line(newFeature(u"L"));
    for (const char* role : {"b", "A", "a", "B"}) {
        for (ODM::DbApplicationC* owner : {application, other}) {
            DbFeatureResultC* result = DbFeatureResultC::CreateFeatureResult(m_database.get());
            result->SetApplication(ODM::DbApplicationRefC(owner));
            result->SetFeature(line);
            result->SetRoleName(role);
            // Sets 0x3 and clears 0x1, which leaves 0x2, the value checked on reading.
            result->ModifyFeatureResultFlag(0x3, 0x1);
        }
    }
    // The name has seventeen characters, 0 to 9 and A to G.
    EXPECT_EQ(20027u, dbErrorOf([&] { DbFeatureResultC().SetRoleName("0123456789ABCDEFG"); }));
    transaction.Checkpoint();
    const std::uint32_t applicationId = application->GetImpl()->get_unique_id();
    // Kept as a handle, since it is needed for a filter in the next transaction.
    const ODM::DbApplicationRefC otherRef(other);
    transaction.Commit();

    transaction.Begin(false, true);
    // The old pointer ended with the commit, so the variable is filled again through the unique id
    // before the lambda below captures it.
    application = ODM::DbApplicationExtentC(m_database.get(), false).CreateRefForUniqueId(applicationId).Ptr();
    ASSERT_NE(nullptr, application);
    const ODM::DbFeatureResultSetC* results = application->GetFeatureResultSet();
    const auto roles = [&](ODM::DbFeatureResultFilterC* filter) {
        ODM::DbFeatureResultIteratorC iterator;
        results->Select(filter, nullptr, iterator);
        std::vector<std::string> listed;
        ODM::DbFeatureResultRefC element;
        while (iterator.Next(element)) {
            // Each result delivered must belong to this application; the other one has results
            // with the same four role names.
            EXPECT_EQ(uniqueIdOf(ODM::DbApplicationRefC(application)), uniqueIdOf(element->GetApplication()));
            EXPECT_EQ(0x2, element->GetFeatureResultFlag());
            listed.emplace_back(element->GetRoleName());
        }
        return listed;
    };
    // Names are ordered by character code, capitals first: A is 65, B 66, a 97 and b 98. An order
    // ignoring case would put "a" next to "A".
    EXPECT_EQ((std::vector<std::string>{"A", "B", "a", "b"}), roles(nullptr));
    ODM::DbFeatureResultRolenameFilterC named("a");
    // The filter distinguishes case as well, so "A" is not selected.
    EXPECT_EQ((std::vector<std::string>{"a"}), roles(&named));
    EXPECT_EQ(1u, results->Count(&named));
    EXPECT_EQ(4u, results->Cardinality());
    ODM::DbFeatureResultParentFilterC parent(otherRef);
    // The set already fixes the application as parent, so a parent filter is refused as a second
    // condition of that type.
    EXPECT_EQ(20023u, dbErrorOf([&] { (void)roles(&parent); }));
    ODM::DbFeatureResultStatusFilterC status(0x4, 0);
    EXPECT_EQ(20006u, dbErrorOf([&] { (void)roles(&status); }));
    transaction.Commit();
}

}  // namespace DbFeatureTests
