// Transformations, their parameter blocks and their control point pairs
// through the handles: blocks of every kind, transformations stored in one
// job and copied into another, assignment to a stored transformation or
// pair, the filters of both families and a transformation's pairs.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbControlPointPairExtent.h"
#include "Api/ODM_DbControlPointPairSet.h"
#include "Api/ODM_DbEllipsoidExtent.h"
#include "Api/ODM_DbGeoidModelExtent.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbProjectionExtent.h"
#include "Api/ODM_DbTESSELModelExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbTransformationExtent.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DbTransformationTests {

using ODM::DbControlPointPairC;
using ODM::DbEllipsoidC;
using ODM::DbGeoidModelC;
using ODM::DbJobC;
using ODM::DbProjectionC;
using ODM::DbTESSELModelC;
using ODM::DbTransformationC;
using ODM::DbTransformationRefC;
using ODM::DbTransformationSetC;
using ODM::DbTransformationSetRefC;
using OdmTest::dbErrorOf;
using Ids = std::vector<unsigned long>;

// Gives a test two open jobs, m_database from the base fixture and m_other beside it, so that
// references across jobs can be tried.
class DbTransformationTest : public OdmTest::DbJobFixture {
protected:
    // The base is set up first, since the second job is opened with its help.
    void SetUp() override
    {
        DbJobFixture::SetUp();
        m_other = openOtherJob("Other");
    }
    void TearDown() override
    {
        // The second job goes before the base is torn down, the reverse of the order in SetUp.
        m_other.reset();
        DbJobFixture::TearDown();
    }

    // A stored transformation of `database` with these values.
    static DbTransformationC* stored(ODM::DbDatabaseC& database, const char16_t* name, std::uint8_t status,
                                     const ODM::DbTransformationParamC* parameters)
    {
        // Must run inside a writing transaction. The clear mask is 0, so bits are only added; a
        // new record starts with status 0 and therefore ends with exactly the status given. Null
        // parameters leave the transformation with an undefined block.
        DbTransformationC* transformation = DbTransformationC::CreateTransformation(&database);
        transformation->SetName(name);
        transformation->ModifyStatus(status, 0);
        transformation->SetTransformationParameters(parameters);
        return transformation;
    }
    static ODM::DbTransformationControlPointC pointNamed(const char16_t* id)
    {
        ODM::DbTransformationControlPointC point;
        point.SetPointId(id);
        return point;
    }
    // A pair of `transformation` with status `status`, its points
    // named `id`.
    static DbControlPointPairC* pairOf(ODM::DbDatabaseC& database, DbTransformationC* transformation,
                                       std::uint8_t status, const char16_t* id)
    {
        DbControlPointPairC* pair = DbControlPointPairC::CreateControlPointPair(&database);
        // The transformation must lie in the same job as the pair; one of another job is refused
        // with 20015.
        pair->SetTransformation(DbTransformationRefC(transformation));
        pair->ModifyStatus(status, 0);
        pair->SetSourcePoint(pointNamed(id));
        pair->SetDestinationPoint(pointNamed(id));
        return pair;
    }
    // The stored transformation of `uniqueId` in `database`, loaded.
    static DbTransformationC* load(ODM::DbDatabaseC& database, unsigned long uniqueId)
    {
        // Both the extent and the reference are temporaries, and a bare pointer is what remains.
        // The tests therefore load a record again after each Begin instead of keeping the pointer
        // from an earlier transaction.
        return ODM::DbTransformationExtentC(&database, false).CreateRefForUniqueId(uniqueId).Ptr();
    }
    // The unique ids an iterator walks.
    template <class IteratorT, class RefT>
    static Ids walked(IteratorT& iterator)
    {
        // The ids come in the order of the iterator, and the tests compare them as sequences, not
        // as sets.
        Ids ids;
        RefT element;
        // Next fills the one reference on each round and returns false at the end, so an empty
        // selection gives an empty list.
        while (iterator.Next(element)) {
            ids.push_back(element->GetUniqueId());
        }
        return ids;
    }

    // The second job, owned here and open from SetUp to TearDown.
    std::unique_ptr<ODM::DbDatabaseC> m_other;
};

TEST(DbTransformationParamTest, EachKindStartsWithItsDefaultsAndCopiesAreIndependent)
{
    ODM::DbUndefinedTrfParamC undefined;
    EXPECT_EQ(ODM::TRF_Undefined, undefined.GetTransformationKind());
    ODM::DbHelmert3dTrfParamC helmert;
    EXPECT_EQ(ODM::TRF_Helmert3d, helmert.GetTransformationKind());
    // Height kind 1 is the Helmert default; the one-dimensional, hybrid and affine column blocks
    // further down start with 2.
    EXPECT_EQ(ODM::DbTransformationParamC::HeightKindT(1), helmert.GetHeightKind());
    EXPECT_EQ(0.0, helmert.GetScale());
    EXPECT_EQ(ODM::TransformationModelKindT(0), helmert.GetModelKind());
    EXPECT_EQ(0.0, ODM::DbHelmert2dTrfParamC().GetScale());
    EXPECT_EQ(ODM::DbTransformationParamC::HeightKindT(2), ODM::DbApprox1dTrfParamC().GetHeightKind());
    EXPECT_EQ(ODM::DbTransformationParamC::HeightKindT(2), ODM::DbHybrid3dTrfParamC().GetHeightKind());
    EXPECT_EQ(ODM::DbTransformationParamC::HeightKindT(2), ODM::DbAffineCol3dTrfParamC().GetHeightKind());
    // A fresh hybrid block names no part yet, so its references have to be checked before they are
    // followed.
    EXPECT_TRUE(ODM::DbHybrid3dTrfParamC().GetLocationTransformation().IsNull());

    ODM::DbAffine2dTrfParamC affine;
    affine.SetA0(1.5);
    affine.SetB2(-2.5);
    // Cloned through the base pointer. The cast that follows succeeds only if the copy has kept
    // its concrete class.
    std::unique_ptr<ODM::DbTransformationParamC> clone(affine.Clone());
    auto* affineClone = dynamic_cast<ODM::DbAffine2dTrfParamC*>(clone.get());
    ASSERT_NE(nullptr, affineClone);
    EXPECT_EQ(1.5, affineClone->GetA0());
    EXPECT_EQ(-2.5, affineClone->GetB2());
    // Changing the clone must not reach the original, which still answers 1.5.
    affineClone->SetA0(9.0);
    EXPECT_EQ(1.5, affine.GetA0());
}

// Runs in two transactions: the first makes the records and tries transient transformations, the
// second loads the stored target afresh and tries to change it.
TEST_F(DbTransformationTest, AStoredTransformationKeepsItsBlockAndRefusesPartsOfAnotherJob)
{
    ODM::DbTransactionC transaction;
    // A transaction is begun without naming a database, and records of both jobs are made within
    // it. These tests call Begin(true, false) where they write and Begin(false, true) where they
    // just read.
    transaction.Begin(true, false);
    DbTransformationC* location = stored(*m_database, u"Location", 0, nullptr);
    DbTransformationC* height = stored(*m_database, u"Height", 0, nullptr);
    DbTransformationC* elsewhere = stored(*m_other, u"Elsewhere", 0, nullptr);
    ODM::DbHybrid3dTrfParamC inJob;
    inJob.SetLocationTransformation(DbTransformationRefC(location));
    inJob.SetHeightTransformation(DbTransformationRefC(height));
    // Starts as a copy with both parts in m_database, then has its height part moved to the other
    // job, so its two parts disagree.
    ODM::DbHybrid3dTrfParamC split = inJob;
    split.SetHeightTransformation(DbTransformationRefC(elsewhere));
    // Copies of a hybrid block name the same records.
    EXPECT_EQ(location, ODM::DbHybrid3dTrfParamC(inJob).GetLocationTransformation().Ptr());

    // A transient transformation takes parts of one job, not of two.
    DbTransformationC transient(u"Transient", 0.0, 0, &inJob);
    EXPECT_EQ(ODM::TRF_Hybrid3d, transient.GetTransformationKind());
    // The refusal comes from the constructor, so no transformation comes into being. dbErrorOf
    // runs the call and gives back its error number.
    EXPECT_EQ(20015u, dbErrorOf([&] { DbTransformationC(u"Split", 0.0, 0, &split); }));

    // A stored one refuses parts of another job and keeps its block.
    ODM::DbHelmert3dTrfParamC helmert;
    helmert.SetShiftdX(12.5);
    DbTransformationC* made = stored(*m_other, u"Target", 0, &helmert);
    // Unique ids are read after a Checkpoint throughout these tests; keep that order, and read
    // them before Commit while the pointers are still in use.
    transaction.Checkpoint();
    const unsigned long targetId = made->GetUniqueId();
    const unsigned long locationId = location->GetUniqueId();
    transaction.Commit();
    transaction.Begin(true, false);
    DbTransformationC* target = load(*m_other, targetId);
    ODM::DbHybrid3dTrfParamC partsInJob;
    // One foreign part is enough for a refusal: the height part stays null, and the location lies
    // in m_database while the target is a record of m_other.
    partsInJob.SetLocationTransformation(
        ODM::DbTransformationExtentC(m_database.get(), false).CreateRefForUniqueId(locationId));
    EXPECT_EQ(20015u, dbErrorOf([&] { target->SetTransformationParameters(&partsInJob); }));
    // The block must still be the Helmert one with its shift of 12.5, which shows that the check
    // precedes any change.
    const auto* kept = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(target->GetTransformationParameters());
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(12.5, kept->GetShiftdX());
    // Its own block again: unchanged.
    target->SetTransformationParameters(target->GetTransformationParameters());
    // Fetched again instead of reusing the earlier pointer, so the check does not rely on the old
    // block having outlived the call.
    const auto* again = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(target->GetTransformationParameters());
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(12.5, again->GetShiftdX());
    // Null does not leave the transformation without a block: the getter answers an undefined
    // block, so callers may follow the pointer.
    target->SetTransformationParameters(nullptr);
    EXPECT_EQ(ODM::TRF_Undefined, target->GetTransformationKind());
    EXPECT_NE(nullptr, dynamic_cast<const ODM::DbUndefinedTrfParamC*>(target->GetTransformationParameters()));
    // A name of 33 characters is too long. The error is the one a long point id gets, and the old
    // name stays.
    EXPECT_EQ(20027u, dbErrorOf([&] { target->SetName(std::u16string(33, u'x').c_str()); }));
    EXPECT_EQ(std::u16string(u"Target"), target->GetName());
    transaction.Commit();
}

// Assignment replaces the content of a stored record but not its identity: the records are found
// again under the ids they had before.
TEST_F(DbTransformationTest, AssigningToAStoredTransformationOrPairIsWrittenAndChecksTheJob)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbTransformationC* target = stored(*m_database, u"Target", 0x01, nullptr);
    DbTransformationC* elsewhere = stored(*m_other, u"Elsewhere", 0, nullptr);
    DbControlPointPairC* pair = pairOf(*m_database, target, 0x01, u"P1");
    transaction.Checkpoint();
    const unsigned long targetId = target->GetUniqueId();
    const unsigned long pairId = pair->GetUniqueId();
    const unsigned long elsewhereId = elsewhere->GetUniqueId();
    transaction.Commit();

    transaction.Begin(true, false);
    target = load(*m_database, targetId);
    // Pairs are fetched through their own extent, in the manner of load, and the pointer is used
    // within this transaction.
    pair = ODM::DbControlPointPairExtentC(m_database.get(), false).CreateRefForUniqueId(pairId).Ptr();
    elsewhere = load(*m_other, elsewhereId);
    ODM::DbApprox1dTrfParamC approximation;
    approximation.SetParA(0.5);
    *target = DbTransformationC(u"Assigned", 42.0, 0x06, &approximation);
    // A transient pair that already names the stored target, so assigning it keeps the pair in its
    // own job.
    DbControlPointPairC replacement(DbTransformationRefC(target), 0x04, pointNamed(u"P2"), pointNamed(u"P2"),
                                    ODM::CoordinatePointC(1.0, 2.0, 3.0));
    *pair = replacement;
    // Parts or a transformation of another job: refused, nothing changed.
    ODM::DbHybrid3dTrfParamC foreign;
    // The height part stays null. All the parts named lie in one job, so the transient
    // transformation itself is acceptable, and it is the assignment to a record of m_database that
    // is refused.
    foreign.SetLocationTransformation(DbTransformationRefC(elsewhere));
    EXPECT_EQ(20015u, dbErrorOf([&] { *target = DbTransformationC(u"Foreign", 0.0, 0, &foreign); }));
    DbControlPointPairC foreignPair;
    // A transient pair may name a transformation of either job; the job is checked once the pair
    // is assigned to a stored one.
    foreignPair.SetTransformation(DbTransformationRefC(elsewhere));
    EXPECT_EQ(20015u, dbErrorOf([&] { *pair = foreignPair; }));
    // The values below must come from storage, not from objects still in memory. A transaction is
    // running again afterwards, which is why the loads need no Begin and the test ends with a
    // Commit.
    commitAndReopen(transaction);
    DbTransformationC* loaded = load(*m_database, targetId);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(std::u16string(u"Assigned"), loaded->GetName());
    EXPECT_EQ(42.0, loaded->GetModificationTime());
    // The status is replaced, not merged: 0x01 combined with 0x06 would read 0x07.
    EXPECT_EQ(0x06, loaded->GetStatus());
    const auto* block = dynamic_cast<const ODM::DbApprox1dTrfParamC*>(loaded->GetTransformationParameters());
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0.5, block->GetParA());
    DbControlPointPairC* loadedPair =
        ODM::DbControlPointPairExtentC(m_database.get(), false).CreateRefForUniqueId(pairId).Ptr();
    ASSERT_NE(nullptr, loadedPair);
    // Likewise 0x04 alone; merged with the old 0x01 it would be 0x05.
    EXPECT_EQ(0x04, loadedPair->GetStatus());
    EXPECT_EQ(3.0, loadedPair->GetDestinationResidual().getOrd3());
    // The refused assignment has left the pair with its first transformation.
    EXPECT_EQ(targetId, loadedPair->GetTransformation()->GetUniqueId());
    transaction.Commit();
}

// References are good within one job, so a copy into another cannot keep them. The test sets what
// a copy carries over, such as names, status and height kind, against what it drops.
TEST_F(DbTransformationTest, CopiesIntoAnotherJobDropItsReferencesAndLeaveThePairs)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbTransformationC* location = stored(*m_database, u"Location", 0, nullptr);
    ODM::DbHybrid3dTrfParamC hybrid;
    hybrid.SetLocationTransformation(DbTransformationRefC(location));
    // The same record serves as both parts, which a hybrid block allows.
    hybrid.SetHeightTransformation(DbTransformationRefC(location));
    hybrid.SetHeightKind(ODM::DbTransformationParamC::HeightKindT(5));
    DbTransformationC* source = stored(*m_database, u"Hybrid", 0x21, &hybrid);
    DbControlPointPairC* pair = pairOf(*m_database, source, 0, u"P");
    // A pair counts once its transformation reference is written.
    EXPECT_EQ(0u, source->GetControlPointPairSet()->Cardinality());
    // Writes the pair's reference. The set of the source counts 0 before this and 1 after it, with
    // no call on the set itself in between.
    transaction.Checkpoint();
    EXPECT_EQ(1u, source->GetControlPointPairSet()->Cardinality());

    // The source lies in m_database and the copy in m_other. Of the hybrid block the kind and the
    // plain values survive, and both part references become null.
    DbTransformationC* copy = DbTransformationC::CreateTransformation(m_other.get(), source);
    EXPECT_EQ(std::u16string(u"Hybrid"), copy->GetName());
    EXPECT_EQ(0x21, copy->GetStatus());
    const auto* copied = dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(copy->GetTransformationParameters());
    ASSERT_NE(nullptr, copied);
    EXPECT_TRUE(copied->GetLocationTransformation().IsNull());
    EXPECT_TRUE(copied->GetHeightTransformation().IsNull());
    EXPECT_EQ(ODM::DbTransformationParamC::HeightKindT(5), copied->GetHeightKind());
    // The pair is copied by itself and arrives without its transformation, although a copy of that
    // transformation exists in the same job. Nothing links the two copies.
    DbControlPointPairC* pairCopy = DbControlPointPairC::CreateControlPointPair(m_other.get(), pair);
    EXPECT_TRUE(pairCopy->GetTransformation().IsNull());
    EXPECT_EQ(std::u16string(u"P"), pairCopy->GetSourcePoint().GetPointId());
    // In the same job a copy keeps them.
    DbControlPointPairC* sameJob = DbControlPointPairC::CreateControlPointPair(m_database.get(), pair);
    // This second pair of the same transformation is why the source counts two pairs at the end.
    EXPECT_EQ(source->GetUniqueId(), sameJob->GetTransformation()->GetUniqueId());
    EXPECT_EQ(20015u, dbErrorOf([&] { pairCopy->SetTransformation(DbTransformationRefC(source)); }));
    // A pair is stored with a transformation only.
    ODM::DbObjectC::DeleteObject(pairCopy);
    // The pair copy had to go before this point, for it names no transformation and could not be
    // written. The same-job copy stays and is written now.
    transaction.Checkpoint();
    const unsigned long sourceId = source->GetUniqueId();
    const unsigned long copyId = copy->GetUniqueId();
    transaction.Commit();

    transaction.Begin(false, true);
    source = load(*m_database, sourceId);
    copy = load(*m_other, copyId);
    // Pairs belong to a transformation by the reference they hold, and theirs name the source, so
    // the copied transformation has none.
    EXPECT_EQ(0u, copy->GetControlPointPairSet()->Cardinality());
    EXPECT_TRUE(copy->GetControlPointPairSet()->IsEmpty());
    // The original pair and its copy within the job. A null filter lets every pair count.
    EXPECT_EQ(2u, source->GetControlPointPairSet()->Count(nullptr));
    // A clone is transient and no stored pair names it, so its set is there but empty, whatever
    // the source has.
    std::unique_ptr<DbTransformationC> clone(source->Clone());
    EXPECT_TRUE(clone->GetControlPointPairSet()->IsEmpty());
    EXPECT_EQ(0u, clone->GetControlPointPairSet()->Count(nullptr));
    transaction.Commit();
}

// Two families read the same masks differently, so a status filter of one cannot be swapped for
// that of the other without changing the selection.
TEST_F(DbTransformationTest, StatusFiltersOfTransformationsNeedEveryBitThoseOfPairsAnyBit)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    const ODM::DbHelmert3dTrfParamC helmert;
    // First has 0x01 and Second 0x03, Third has no flag; First and Third are Helmert
    // transformations, Second has an undefined block. The selections below are worked out from
    // these values.
    DbTransformationC* first = stored(*m_database, u"First", 0x01, &helmert);
    DbTransformationC* second = stored(*m_database, u"Second", 0x03, nullptr);
    DbTransformationC* third = stored(*m_database, u"Third", 0x00, &helmert);
    // By creation order: A with 0x01, B with 0x03 and D with 0x00 belong to First, C with 0x01 to
    // Second. The ids gathered from this list are used by index later.
    const std::vector<DbControlPointPairC*> made = {
        pairOf(*m_database, first, 0x01, u"A"), pairOf(*m_database, first, 0x03, u"B"),
        pairOf(*m_database, second, 0x01, u"C"), pairOf(*m_database, first, 0x00, u"D")};
    transaction.Checkpoint();
    Ids pairs;
    for (const DbControlPointPairC* pair : made) {
        pairs.push_back(pair->GetUniqueId());
    }
    // Kept as numbers, since the pointers are loaded anew in the next transaction.
    const Ids ids = {first->GetUniqueId(), second->GetUniqueId(), third->GetUniqueId()};
    transaction.Commit();

    transaction.Begin(false, true);
    first = load(*m_database, ids[0]);
    second = load(*m_database, ids[1]);
    third = load(*m_database, ids[2]);
    ODM::DbTransformationExtentC transformations(m_database.get(), false);
    // Walks a fresh iterator for each filter, so no selection is left over from the one before.
    const auto selected = [&](ODM::DbTransformationFilterC* filter) {
        ODM::DbTransformationIteratorC iterator;
        transformations.Select(filter, nullptr, iterator, nullptr);
        return walked<ODM::DbTransformationIteratorC, DbTransformationRefC>(iterator);
    };
    // The mask 0x03 wants both bits. First has just 0x01 and fails, Second has 0x03 and passes,
    // Third has neither.
    ODM::DbTrfStatusFilterC both(0x03, 0x00);
    EXPECT_EQ((Ids{second->GetUniqueId()}), selected(&both));
    EXPECT_EQ(1u, transformations.Count(&both, nullptr, nullptr));
    // What the parameter dialog offers: 3D Helmert without flag 0x01.
    ODM::DbTrfStatusFilterC unflagged(0x00, 0x01);
    // With false the listed kinds are the ones let through; true, as used further down, lets
    // through the others.
    ODM::DbTrfKindFilterC helmertOnly(ODM::TRF_Helmert3d, false);
    ODM::DbTransformationFilterListC offered;
    // A record must pass every filter of the list. The first leaves Third alone, since First and
    // Second carry 0x01; the second admits First and Third; the two together give Third.
    offered.AppendFilter(&unflagged);
    offered.AppendFilter(&helmertOnly);
    EXPECT_EQ((Ids{third->GetUniqueId()}), selected(&offered));
    EXPECT_EQ(third->GetUniqueId(), transformations.SelectElement(&offered, nullptr, nullptr)->GetUniqueId());
    ODM::DbTrfKindFilterC notHelmert(ODM::TRF_Helmert3d, true);
    // Excluding Helmert leaves Second, whose block is undefined.
    EXPECT_EQ((Ids{second->GetUniqueId()}), selected(&notHelmert));
    // No kind listed: nothing passes.
    ODM::DbTrfKindFilterC none;
    // An empty list in the including mode admits nothing, so it is not a way to ask for every
    // kind.
    EXPECT_FALSE(transformations.ExistsElement(&none, nullptr, nullptr));
    // The kind is listed already and is added once more, not merged. Indexes 0 and 1 are valid
    // now, and both 2 and -1 are refused.
    notHelmert.AppendTransformationKind(ODM::TRF_Helmert3d);
    EXPECT_EQ(2, notHelmert.GetCount());
    EXPECT_EQ(20031u, dbErrorOf([&] { (void)notHelmert.GetTransformationKindAt(2); }));
    EXPECT_EQ(20031u, dbErrorOf([&] { (void)notHelmert.GetTransformationKindAt(-1); }));
    std::unique_ptr<ODM::DbTrfKindFilterC> kindClone(notHelmert.Clone());
    EXPECT_TRUE(kindClone->GetExclusionMode());
    // Index 1 is the entry appended later, so the clone has the whole list and the mode as well,
    // not just what the constructor was given.
    EXPECT_EQ(ODM::TRF_Helmert3d, kindClone->GetTransformationKindAt(1));

    // The same masks on pairs: any bit of the positive mask.
    ODM::DbCtrlPntPairStatusFilterC eitherBit(0x03, 0x00);
    const ODM::DbControlPointPairSetC* firstPairs = first->GetControlPointPairSet();
    // Of First's pairs, A (0x01) and B (0x03) share a bit with 0x03 and D (0x00) does not, which
    // gives 2. Under the rule for transformations B alone would pass.
    EXPECT_EQ(2u, firstPairs->Count(&eitherBit));
    // Cardinality takes no filter and counts D too.
    EXPECT_EQ(3u, firstPairs->Cardinality());
    // The second mask excludes: A has 0x01 and not 0x02 and passes, B has both and is dropped, D
    // lacks 0x01.
    ODM::DbCtrlPntPairStatusFilterC oneNotTwo(0x01, 0x02);
    ODM::DbControlPointPairIteratorC iterator;
    firstPairs->Select(&oneNotTwo, nullptr, iterator);
    EXPECT_EQ((Ids{pairs[0]}), (walked<ODM::DbControlPointPairIteratorC, ODM::DbControlPointPairRefC>(iterator)));
    ODM::DbControlPointPairExtentC allPairs(m_database.get(), false);
    // The extent covers the pairs of the whole job, so C of Second joins A and B here. The
    // iterator is the one used before; a new Select starts it over.
    allPairs.Select(&eitherBit, nullptr, iterator, nullptr);
    EXPECT_EQ((Ids{pairs[0], pairs[1], pairs[2]}),
              (walked<ODM::DbControlPointPairIteratorC, ODM::DbControlPointPairRefC>(iterator)));
    // Braces are needed: with parentheses this line would declare a function taking a parameter
    // named second.
    ODM::DbCtrlPntPairParentFilterC ofSecond{DbTransformationRefC(second)};
    EXPECT_EQ(second->GetUniqueId(), ofSecond.GetParent()->GetUniqueId());
    allPairs.Select(&ofSecond, nullptr, iterator, nullptr);
    EXPECT_EQ((Ids{pairs[2]}), (walked<ODM::DbControlPointPairIteratorC, ODM::DbControlPointPairRefC>(iterator)));
    // The parent is the very object the set was asked from, not a second handle to the same
    // record.
    EXPECT_EQ(first, firstPairs->GetParent());
    transaction.Commit();
}

// The limit applies to characters, and a refused id leaves the one already set.
TEST(DbTransformationControlPointTest, APointIdOfSixteenCharactersIsKeptOneOfSeventeenRefused)
{
    ODM::DbTransformationControlPointC point;
    EXPECT_EQ(ODM::DbTransformationControlPointC::CoordinateClassEnumT(50), point.GetCoordinateClass());
    EXPECT_EQ(std::u16string(), point.GetPointId());
    // Each euro sign is one UTF-16 unit but three bytes in UTF-8. Sixteen of them would take 48
    // bytes there, so the limit cannot be one on UTF-8 bytes.
    const std::u16string sixteen(16, u'\u20AC');
    point.SetPointId(sixteen.c_str());
    EXPECT_EQ(20027u, dbErrorOf([&] { point.SetPointId(std::u16string(17, u'x').c_str()); }));
    EXPECT_EQ(sixteen, point.GetPointId());
    ODM::DbTransformationControlPointC copy = point;
    // The copy has its own id; changing it leaves the original with sixteen characters.
    copy.SetPointId(u"other");
    EXPECT_EQ(sixteen, point.GetPointId());
}

// A system of `database`: an ellipsoid, a geoid and a TESSEL model, a UTM
// projection, a datum transformation, a hybrid local one of two parts (two
// pairs on its location part, one on its height part) and the set of them;
// its set's unique id.
unsigned long storeSystem(ODM::DbDatabaseC& database, ODM::DbTransactionC& transaction)
{
    // The parameter blocks in this function are locals, while the records go on being read after
    // it has returned.
    const ODM::DbHelmert3dTrfParamC helmert;
    DbTransformationC* datum = DbTransformationC::CreateTransformation(&database);
    datum->SetName(u"Datum");
    datum->SetTransformationParameters(&helmert);
    DbTransformationC* location = DbTransformationC::CreateTransformation(&database);
    location->SetName(u"Location");
    DbTransformationC* height = DbTransformationC::CreateTransformation(&database);
    height->SetName(u"Height");
    // The parts have to exist before the block can name them, and the block has to be complete
    // before it is given to the local transformation.
    ODM::DbHybrid3dTrfParamC parts;
    parts.SetLocationTransformation(DbTransformationRefC(location));
    parts.SetHeightTransformation(DbTransformationRefC(height));
    DbTransformationC* local = DbTransformationC::CreateTransformation(&database);
    local->SetName(u"Local");
    local->SetTransformationParameters(&parts);
    ODM::DbTransformationControlPointC point;
    point.SetPointId(u"CP");
    // The location part is listed twice on purpose: it gets two pairs and the height part one,
    // three in all.
    for (DbTransformationC* owner : {location, location, height}) {
        DbControlPointPairC* pair = DbControlPointPairC::CreateControlPointPair(&database);
        pair->SetTransformation(DbTransformationRefC(owner));
        pair->SetSourcePoint(point);
        pair->SetDestinationPoint(point);
    }
    DbEllipsoidC* ellipsoid = DbEllipsoidC::CreateEllipsoid(&database);
    ellipsoid->SetName(u"Ellipsoid");
    DbGeoidModelC* geoid = DbGeoidModelC::CreateGeoidModel(&database);
    geoid->SetName(u"Geoid");
    DbTESSELModelC* tessel = DbTESSELModelC::CreateTESSELModel(&database);
    tessel->SetName(u"Grid");
    const ODM::DbUtmPrjParamC utm;
    DbProjectionC* projection = DbProjectionC::CreateProjection(&database);
    projection->SetName(u"Projection");
    projection->SetProjectionParameters(&utm);
    DbTransformationSetC* set = DbTransformationSetC::CreateTransformationSet(&database);
    set->SetName(u"System");
    set->SetReferenceEllipsoid(ODM::DbEllipsoidRefC(ellipsoid));
    set->SetGeoidModel(ODM::DbGeoidModelRefC(geoid));
    set->SetTESSELModel(ODM::DbTESSELModelRefC(tessel));
    set->SetProjection(ODM::DbProjectionRefC(projection));
    // Kind 4 and status 0x81 are there to be recognised: the tests check them on a copy or after a
    // search by name.
    set->SetKind(DbTransformationSetC::KindT(4));
    set->ModifyStatus(0x81, 0);
    set->SetDatumTransformation(DbTransformationRefC(datum));
    set->SetLocalTransformation(DbTransformationRefC(local));
    // The set's id is read after this. Committing is left to the caller, who must have begun a
    // writing transaction.
    transaction.Checkpoint();
    return set->GetUniqueId();
}

// The number of records of a family in `database`, counted over all of
// them (sets have no filters).
template <class ExtentT>
unsigned long countOf(ODM::DbDatabaseC& database)
{
    return ExtentT(&database, false).Count(nullptr, nullptr, nullptr);
}

// First copies the set record alone, which loses its parts, then imports the same system, which
// brings the parts along. Both start from the one system stored in m_database.
TEST_F(DbTransformationTest, ASystemCopiedIntoAnotherJobDropsItsPartsAndAnImportCopiesEachRecordOnce)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    const unsigned long setId = storeSystem(*m_database, transaction);
    transaction.Commit();

    transaction.Begin(true, false);
    ODM::DbTransformationSetExtentC sets(m_database.get(), false);
    DbTransformationSetC* source = sets.CreateRefForUniqueId(setId).Ptr();
    // Fatal on failure, because everything below follows this pointer.
    ASSERT_NE(nullptr, source);
    // The set's own values come over. Its six references would point into another job, and each of
    // them is null in the copy.
    DbTransformationSetC* copy = DbTransformationSetC::CreateTransformationSet(m_other.get(), source);
    EXPECT_EQ(std::u16string(u"System"), copy->GetName());
    EXPECT_EQ(DbTransformationSetC::KindT(4), copy->GetKind());
    EXPECT_EQ(0x81, copy->GetStatus());
    EXPECT_TRUE(copy->GetReferenceEllipsoid().IsNull());
    EXPECT_TRUE(copy->GetGeoidModel().IsNull());
    EXPECT_TRUE(copy->GetTESSELModel().IsNull());
    EXPECT_TRUE(copy->GetProjection().IsNull());
    EXPECT_TRUE(copy->GetDatumTransformation().IsNull());
    EXPECT_TRUE(copy->GetLocalTransformation().IsNull());
    // A part of another job is refused, nothing changed.
    const std::vector<std::function<void()>> foreignParts = {
        [&] { copy->SetReferenceEllipsoid(source->GetReferenceEllipsoid()); },
        [&] { copy->SetGeoidModel(source->GetGeoidModel()); },
        [&] { copy->SetTESSELModel(source->GetTESSELModel()); },
        [&] { copy->SetProjection(source->GetProjection()); },
        [&] { copy->SetDatumTransformation(source->GetDatumTransformation()); },
    };
    // Each call takes one part of the source, a record of m_database, and tries to give it to the
    // copy in m_other; each must fail by itself with 20015.
    for (const auto& setForeignPart : foreignParts) {
        EXPECT_EQ(20015u, dbErrorOf(setForeignPart));
    }
    EXPECT_TRUE(copy->GetReferenceEllipsoid().IsNull());
    EXPECT_TRUE(copy->GetGeoidModel().IsNull());
    EXPECT_TRUE(copy->GetTESSELModel().IsNull());
    EXPECT_TRUE(copy->GetProjection().IsNull());
    EXPECT_TRUE(copy->GetDatumTransformation().IsNull());
    // A transient set takes parts of any job; a copy of it in their job
    // keeps them.
    DbTransformationSetC transient(*source);
    // The transient copy still names the same records, whereas the stored copy in the other job
    // had to drop them.
    EXPECT_EQ(source->GetLocalTransformation()->GetUniqueId(), transient.GetLocalTransformation()->GetUniqueId());
    // The source may be transient. What counts is where its parts lie: they are records of
    // m_database, so the new set there keeps them.
    DbTransformationSetC* sameJob = DbTransformationSetC::CreateTransformationSet(m_database.get(), &transient);
    EXPECT_EQ(source->GetDatumTransformation()->GetUniqueId(), sameJob->GetDatumTransformation()->GetUniqueId());
    EXPECT_EQ(source->GetProjection()->GetUniqueId(), sameJob->GetProjection()->GetUniqueId());
    // A null reference clears a part.
    sameJob->SetGeoidModel(ODM::DbGeoidModelRefC());
    // Just this set's reference is cleared; the geoid model itself remains stored and is still
    // imported with the system below.
    EXPECT_TRUE(sameJob->GetGeoidModel().IsNull());
    // Removed so that the job is left with the one system it started with.
    ODM::DbObjectC::DeleteObject(sameJob);
    ODM::DbObjectC::DeleteObject(copy);  // a job holds one coordinate system
    transaction.Commit();

    // The whole system: the set, its ellipsoid, two models and projection,
    // four transformations, three pairs; once.
    ODM::DbJobImportMementoC memento;
    // The memento goes through every import call between PrepareImport and FinishImport and is
    // what ties those calls together.
    DbJobC::PrepareImport(memento);
    transaction.Begin(false, true);
    // The reference is taken in a short reading transaction that is committed at once. The test
    // has none of its own running while the import works.
    const DbTransformationSetRefC reference = sets.CreateRefForUniqueId(setId);
    transaction.Commit();
    // One set, one ellipsoid, two models, one projection, four transformations and three pairs: 1
    // + 1 + 2 + 1 + 4 + 3 = 12.
    EXPECT_EQ(12u, DbJobC::ImportTransformationSet(reference, m_other.get(), memento));
    // With the same memento nothing is copied again, so the result is 0 and the counts below stay
    // at one system.
    EXPECT_EQ(0u, DbJobC::ImportTransformationSet(reference, m_other.get(), memento));
    // A null reference means nothing to import and is no error, while a null destination is
    // refused with 20033.
    EXPECT_EQ(0u, DbJobC::ImportTransformationSet(DbTransformationSetRefC(), m_other.get(), memento));
    EXPECT_EQ(20033u, dbErrorOf([&] { (void)DbJobC::ImportTransformationSet(reference, nullptr, memento); }));
    DbJobC::FinishImport(memento);

    transaction.Begin(false, true);
    // One set, because the plain copy made earlier was deleted before the import.
    EXPECT_EQ(1u, countOf<ODM::DbTransformationSetExtentC>(*m_other));
    EXPECT_EQ(1u, countOf<ODM::DbEllipsoidExtentC>(*m_other));
    EXPECT_EQ(1u, countOf<ODM::DbGeoidModelExtentC>(*m_other));
    EXPECT_EQ(1u, countOf<ODM::DbTESSELModelExtentC>(*m_other));
    EXPECT_EQ(1u, countOf<ODM::DbProjectionExtentC>(*m_other));
    // The datum, the local transformation and the two parts of the local one. The parts are
    // reached only through the hybrid block, so the import must follow that block as well.
    EXPECT_EQ(4u, countOf<ODM::DbTransformationExtentC>(*m_other));
    EXPECT_EQ(3u, countOf<ODM::DbControlPointPairExtentC>(*m_other));
    ODM::DbTransformationSetIteratorC iterator;
    ODM::DbTransformationSetExtentC imported(m_other.get(), false);
    // No filter and no sort criterion: the job holds a single set, so the first element is the one
    // wanted.
    imported.Select(nullptr, nullptr, iterator, nullptr);
    DbTransformationSetRefC element;
    ASSERT_TRUE(iterator.Next(element));
    EXPECT_EQ(std::u16string(u"System"), element->GetName());
    EXPECT_EQ(std::u16string(u"Ellipsoid"), element->GetReferenceEllipsoid()->GetName());
    EXPECT_EQ(std::u16string(u"Geoid"), element->GetGeoidModel()->GetName());
    EXPECT_EQ(std::u16string(u"Grid"), element->GetTESSELModel()->GetName());
    EXPECT_EQ(ODM::PRJ_Utm, element->GetProjection()->GetProjectionParameters()->GetProjectionKind());
    const DbTransformationC* local = element->GetLocalTransformation().Ptr();
    ASSERT_NE(nullptr, local);
    // The hybrid block has come over as a hybrid, and unlike in a plain copy its two references
    // lead to records.
    const auto* parts = dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(local->GetTransformationParameters());
    ASSERT_NE(nullptr, parts);
    // Both pairs of the location part came along and now name the imported transformation, else
    // its set would not count them.
    EXPECT_EQ(2u, parts->GetLocationTransformation()->GetControlPointPairSet()->Cardinality());
    EXPECT_EQ(std::u16string(u"Height"), parts->GetHeightTransformation()->GetName());
    transaction.Commit();
}

// Here the parts disagree with each other, not just with the target: the location lies in the
// target's own job, and the height part alone is foreign.
TEST_F(DbTransformationTest, AHybridWhosePartsLieInTwoJobsIsRefusedAndNothingChanges)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbTransformationC* location = stored(*m_database, u"Location", 0, nullptr);
    DbTransformationC* height = stored(*m_other, u"Height", 0, nullptr);
    // A kind other than undefined, so that a block lost during the refusal would show.
    const ODM::DbAffine2dTrfParamC affine;
    DbTransformationC* target = stored(*m_database, u"Target", 0, &affine);
    ODM::DbHybrid3dTrfParamC split;
    split.SetLocationTransformation(DbTransformationRefC(location));
    split.SetHeightTransformation(DbTransformationRefC(height));
    EXPECT_EQ(20015u, dbErrorOf([&] { target->SetTransformationParameters(&split); }));
    EXPECT_EQ(ODM::TRF_Affine2d, target->GetTransformationKind());
    // Nor on a transient one.
    DbTransformationC transient;
    // A transient transformation belongs to no job, yet a block that spans two is refused all the
    // same, as it is by the constructor.
    EXPECT_EQ(20015u, dbErrorOf([&] { transient.SetTransformationParameters(&split); }));
    EXPECT_EQ(ODM::TRF_Undefined, transient.GetTransformationKind());
    transaction.Commit();
}

// No job takes part here. The global set is opened as a database under its own name, filled and
// closed, then read before and after compaction.
TEST(DbGlobalTransformationSetTest, ASystemOfTheGlobalSetIsReadAndFoundByNameWithNoJobOpenAndKeptByCompaction)
{
    TestSupport::TempDir dir("dbglobalset");
    const std::string work = (dir / "work").string();
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(work.c_str());
    const char* const global = connection.GetGlobalTrafoSetName();
    EXPECT_STREQ("GLOBAL_TRAFO_SET", global);
    // Constructed under the global set's name and tied to the connection before it is opened.
    ODM::DbDatabaseC database(global);
    database.UseConnection(&connection);
    // Opens, fills and closes the database in one go. It must be closed at the end, since the
    // checks open it again themselves.
    const auto stored = [&](bool withRemoved) {
        database.Open(global, ODM::AS_Read_Write);
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        const unsigned long setId = storeSystem(database, transaction);
        if (withRemoved) {
            // Records removed again leave room that compaction gives back.
            for (int i = 0; i < 20; ++i) {
                // Each spare record is written by one Checkpoint and its removal by the next, so
                // it does reach storage before it goes. The twenty names run from "Spare A" to
                // "Spare T".
                DbTransformationC* spare = DbTransformationC::CreateTransformation(&database);
                spare->SetName((u"Spare " + std::u16string(1, char16_t(u'A' + i))).c_str());
                transaction.Checkpoint();
                ODM::DbObjectC::DeleteObject(spare);
                transaction.Checkpoint();
            }
        }
        transaction.Commit();
        database.Close();
        return setId;
    };
    (void)stored(true);
    const std::filesystem::path file = std::filesystem::path(work) / "TRFSET.DAT";
    ASSERT_TRUE(std::filesystem::exists(file));

    // Opens the database, checks the whole system and closes it again, so it can run unchanged on
    // either side of the compaction.
    const auto expectWhole = [&] {
        database.Open(global, ODM::AS_Read_Write);
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        EXPECT_EQ(1u, countOf<ODM::DbTransformationSetExtentC>(database));
        EXPECT_EQ(4u, countOf<ODM::DbTransformationExtentC>(database));
        EXPECT_EQ(3u, countOf<ODM::DbControlPointPairExtentC>(database));
        ODM::DbTransformationSetExtentC sets(&database, false);
        ODM::DbTransformationSetSortCriterionC byName(ODM::SO_Ascending, DbTransformationSetC::SC_Name);
        ODM::DbTransformationSetIteratorC iterator;
        // The iterator is set up with the same criterion that Find is given below.
        sets.SetupIterator(&byName, iterator);
        // A transient set that serves as the search key. It has kind 0 and status 0 where the
        // stored one has 4 and 0x81, and it is found nonetheless: the name, by which the criterion
        // sorts, decides.
        const DbTransformationSetC wanted(DbTransformationSetC::KindT(0), u"System", 0,
                                          DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                          DbTransformationSetC::ResidualDistributionKindT(0));
        ASSERT_TRUE(sets.Find(iterator, wanted, &byName, ODM::CT_Equal, nullptr));
        // Find leaves the iterator standing on the match, and the element is read from there.
        const DbTransformationSetC* set = iterator.GetElement().Ptr();
        ASSERT_NE(nullptr, set);
        EXPECT_EQ(0x81, set->GetStatus());
        EXPECT_EQ(std::u16string(u"Ellipsoid"), set->GetReferenceEllipsoid()->GetName());
        EXPECT_EQ(std::u16string(u"Geoid"), set->GetGeoidModel()->GetName());
        EXPECT_EQ(std::u16string(u"Grid"), set->GetTESSELModel()->GetName());
        EXPECT_EQ(std::u16string(u"Projection"), set->GetProjection()->GetName());
        EXPECT_EQ(std::u16string(u"Datum"), set->GetDatumTransformation()->GetName());
        const auto* parts =
            dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(set->GetLocalTransformation()->GetTransformationParameters());
        ASSERT_NE(nullptr, parts);
        // The height part has one of the three pairs, so the pairs have kept to their own
        // transformations.
        EXPECT_EQ(1u, parts->GetHeightTransformation()->GetControlPointPairSet()->Cardinality());
        transaction.Commit();
        // Outside a transaction a set is not looked up.
        EXPECT_EQ(20047u, dbErrorOf([&] { (void)sets.Find(iterator, wanted, &byName, ODM::CT_Equal, nullptr); }));
        // Closed with no transaction running, and before the file is measured or compacted.
        database.Close();
    };
    expectWhole();
    // Measured after the database is closed, so the size is that of a file no longer in use by it.
    const auto before = std::filesystem::file_size(file);
    connection.CompactGlobalTrafoSet(work.c_str());
    // At most as large as before: the file must not grow, but the test does not insist that it
    // shrinks.
    EXPECT_LE(std::filesystem::file_size(file), before);
    // The same checks again, which shows that compaction has removed none of the records in use
    // and that the references between them still lead to the right ones.
    expectWhole();
}

}  // namespace DbTransformationTests
