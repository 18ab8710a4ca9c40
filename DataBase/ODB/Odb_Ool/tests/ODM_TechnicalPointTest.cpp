/*
 * Tests how technical points, point results and vectors behave as objects of a job, with two jobs
 * on in-memory storages. Typically an object is built as if loaded from the first job, a
 * transaction is begun, a setter, copy or assignment is tried, and the error number, state and
 * fields are read back. Three rules recur: a stored object takes no reference into another job, it
 * changes just inside a transaction, and an accepted change marks it Modified. Transactions end in
 * abort, except in the move test, which commits because it must load its objects again.
 */
#include "ODM_CrossJobCopyCheck.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_Vector.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

// Supplies object ids in either job and objects in the stored state. The objects are built with
// their loading constructors and held by unique_ptr, so a test gets a stored object without first
// writing one to the storage.
class TechnicalPointTest : public OdmTest::TwoJobsFixture {
protected:
    // Names an object of the first job without creating it; most tests need just the id, and
    // nothing has to exist under it.
    ObjectIdC stored(DomainClassIDEnumT classId, uint32_t uniqueId = 7) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    // The same for the second job. References made from these ids are the ones a stored object of
    // the first job must refuse.
    ObjectIdC elsewhere(DomainClassIDEnumT classId, uint32_t uniqueId = 5) const
    {
        return ObjectIdC(m_other->get_database_ref(), classId, uniqueId);
    }
    // A point as the mapper loads it, hanging on the abstract point with
    // unique id `abstractPointId`.
    std::unique_ptr<TechnicalPointC> storedPoint(uint32_t uniqueId = 7, uint32_t abstractPointId = 7,
                                                 GPSMeasDataContainerC* container = nullptr) const
    {
        // By default the point and its abstract point both have number 7, the shared numbering
        // under which a move is noted. The time stamp 1.0 and the null application are what the
        // refusal cases expect to find unchanged.
        return std::make_unique<TechnicalPointC>(stored(DCI_TechnicalPoint, uniqueId),
                                                 d_RefC<AbstractPointC>(stored(DCI_AbstractPoint, abstractPointId)),
                                                 PositionC(), 1.0, d_RefC<ApplicationC>(), 0, 0, nullptr, container);
    }
    std::unique_ptr<PointResultC> storedResult() const
    {
        // Role "role" and sequence number 1 differ from the values that the refused changes try to
        // bring in, so a change that slips through is visible.
        return std::make_unique<PointResultC>(stored(DCI_PointResult), "role", 1, nullptr, 0,
                                              d_RefC<TechnicalPointC>(), d_RefC<ApplicationC>(), 0.0);
    }
    std::unique_ptr<VectorC> storedVector() const
    {
        return std::make_unique<VectorC>(stored(DCI_Vector), u"V1", d_RefC<TechnicalPointC>(),
                                         d_RefC<TechnicalPointC>(), 0, 0.0, VectorC::BearingC(), 0, 0.0f, 0.0f, 0.0f,
                                         0.0, 0.0, 0.0);
    }
    OdmTest::MemoryStorageC& otherStorage()
    {
        // The cast is unchecked: it relies on the fixture having opened the second connection on a
        // MemoryStorageC.
        return static_cast<OdmTest::MemoryStorageC&>(*m_otherConnection.getStorage());
    }
};

// Makes a record that differs from a default one in its time and flags, so that a test can tell
// kept data from emptied data.
SDI::GPSMeasDataImplC pointMeasData(uint16_t week)
{
    SDI::GPSMeasDataImplC data;
    data.time = SDI::GPSTimeC(week, 1000u);
    data.setStaticFlag();
    return data;
}

// Reduces a reference to its unique id. The job is not part of the text, so ids 3, 5, 7 and 8 are
// used to keep the targets apart.
std::string idText(const d_Ref_AnyC& reference)
{
    return std::to_string(reference.get_object_id().get_unique_id());
}

// Each class is made in the first job with references into it, then
// copied: into the second job every reference is cleared, within the
// first job and as a clone every reference is kept.
TEST_F(TechnicalPointTest, CopiesIntoAnotherJobClearTheirReferences)
{
    auto point = [](const d_ObjectC& o) -> const TechnicalPointC& { return dynamic_cast<const TechnicalPointC&>(o); };
    auto result = [](const d_ObjectC& o) -> const PointResultC& { return dynamic_cast<const PointResultC&>(o); };
    auto vector = [](const d_ObjectC& o) -> const VectorC& { return dynamic_cast<const VectorC&>(o); };
    // The copy is made by the copy constructor in the target job; the name is the type name given
    // to the database's operator new.
    const OdmTest::CopyIntoT copyPoint = OdmTest::copyConstructed<TechnicalPointC>("TechnicalPointC");
    const OdmTest::CopyIntoT copyResult = OdmTest::copyConstructed<PointResultC>("PointResultC");
    const OdmTest::CopyIntoT copyVector = OdmTest::copyConstructed<VectorC>("VectorC");
    using ReferencesT = std::vector<d_Ref_AnyC>;
    // Each case sets a single reference, so a failure names the one member that was not cleared or
    // not kept. The source is created in the job handed to the lambda, and its reference goes to
    // number 3 of the first job.
    const OdmTest::CrossJobCopyCaseT cases[] = {
        {"technical point: abstract point",
         [&](d_DatabaseC* db) -> d_ObjectC* {
             auto* p = new (db, "TechnicalPointC") TechnicalPointC();
             p->setAbstractPoint(d_Ref_AnyC(stored(DCI_AbstractPoint, 3)));
             return p;
         },
         copyPoint, [&](const d_ObjectC& o) { return ReferencesT{point(o).getAbstractPoint()}; }, nullptr},
        {"technical point: creator application",
         [&](d_DatabaseC* db) -> d_ObjectC* {
             auto* p = new (db, "TechnicalPointC") TechnicalPointC();
             p->setCreatorApplication(d_Ref_AnyC(stored(DCI_Application, 3)));
             return p;
         },
         copyPoint, [&](const d_ObjectC& o) { return ReferencesT{point(o).getCreatorApplication()}; }, nullptr},
        {"point result: technical point",
         [&](d_DatabaseC* db) -> d_ObjectC* {
             auto* r = new (db, "PointResultC") PointResultC();
             r->setTechnicalPoint(d_Ref_AnyC(stored(DCI_TechnicalPoint, 3)));
             return r;
         },
         copyResult, [&](const d_ObjectC& o) { return ReferencesT{result(o).getTechnicalPoint()}; }, nullptr},
        {"point result: application",
         [&](d_DatabaseC* db) -> d_ObjectC* {
             auto* r = new (db, "PointResultC") PointResultC();
             r->setApplication(d_Ref_AnyC(stored(DCI_Application, 3)));
             return r;
         },
         copyResult, [&](const d_ObjectC& o) { return ReferencesT{result(o).getApplication()}; }, nullptr},
        {"vector: base point",
         [&](d_DatabaseC* db) -> d_ObjectC* {
             auto* v = new (db, "VectorC") VectorC();
             v->setBasePoint(d_Ref_AnyC(stored(DCI_TechnicalPoint, 3)));
             return v;
         },
         copyVector, [&](const d_ObjectC& o) { return ReferencesT{vector(o).getBasePoint()}; }, nullptr},
        {"vector: end point",
         [&](d_DatabaseC* db) -> d_ObjectC* {
             auto* v = new (db, "VectorC") VectorC();
             v->setEndPoint(d_Ref_AnyC(stored(DCI_TechnicalPoint, 3)));
             return v;
         },
         copyVector, [&](const d_ObjectC& o) { return ReferencesT{vector(o).getEndPoint()}; }, nullptr},
    };
    for (const OdmTest::CrossJobCopyCaseT& c : cases) {
        // Runs the copy into the second job, the copy within the first and the clone for one case.
        OdmTest::expectCrossJobCopy(c, *m_database, *m_other);
    }
}

// Every setter that refuses a value, and every assignment that would bring
// in a reference of another job, leaves the stored object as it was and
// unmarked; outside a transaction a stored object takes no change at all.
TEST_F(TechnicalPointTest, RefusedChangesLeaveTheObjectUnchangedAndUnmarked)
{
    // Each class has two casts, one for the change and a const one for the text. Casting to a
    // reference throws when a case pairs an object with the wrong class.
    auto point = [](d_ObjectC& o) -> TechnicalPointC& { return dynamic_cast<TechnicalPointC&>(o); };
    auto cpoint = [](const d_ObjectC& o) -> const TechnicalPointC& { return dynamic_cast<const TechnicalPointC&>(o); };
    auto result = [](d_ObjectC& o) -> PointResultC& { return dynamic_cast<PointResultC&>(o); };
    auto cresult = [](const d_ObjectC& o) -> const PointResultC& { return dynamic_cast<const PointResultC&>(o); };
    auto vector = [](d_ObjectC& o) -> VectorC& { return dynamic_cast<VectorC&>(o); };
    auto cvector = [](const d_ObjectC& o) -> const VectorC& { return dynamic_cast<const VectorC&>(o); };
    auto makePoint = [&] { return std::unique_ptr<d_ObjectC>(storedPoint()); };
    auto makeResult = [&] { return std::unique_ptr<d_ObjectC>(storedResult()); };
    auto makeVector = [&] { return std::unique_ptr<d_ObjectC>(storedVector()); };
    // The text is compared before and after the refused change, so a member left out here could
    // change unnoticed. It includes the move flag, because a refused move must not leave a note of
    // itself behind.
    auto showPoint = [&](const d_ObjectC& o) {
        const TechnicalPointC& p = cpoint(o);
        return idText(p.getAbstractPoint()) + "/" + idText(p.getCreatorApplication()) + "/"
               + std::to_string(p.getTimeStamp()) + "/" + std::to_string(p.peekGenericResult() != nullptr) + "/"
               + std::to_string(p.isAbstractPointChanged());
    };
    auto showResult = [&](const d_ObjectC& o) {
        const PointResultC& r = cresult(o);
        return std::string(r.getRoleName()) + "/" + std::to_string(r.getSequenceNumber()) + "/"
               + idText(r.getTechnicalPoint()) + "/" + idText(r.getApplication());
    };
    auto showVector = [&](const d_ObjectC& o) {
        const VectorC& v = cvector(o);
        const std::u16string id = v.getVectorId();
        // Narrows the id character by character, which is enough for the plain ASCII ids used
        // here.
        return std::string(id.begin(), id.end()) + "/" + idText(v.getBasePoint()) + "/" + idText(v.getEndPoint())
               + "/" + std::to_string(v.getTimeStamp());
    };
    // One more than the sixteen that a role name and a vector id may have.
    const std::string role17(17, 'r');
    const std::u16string id17(17, u'v');
    // Each row holds the expected error, whether a transaction is running, how to make the object,
    // the change and the text. The rows with 20047 run without a transaction and use values that
    // would otherwise be accepted, so the missing transaction is the one reason left.
    const OdmTest::RefusedChangeCaseT cases[] = {
        {"point: abstract point of another job", 20015, true, makePoint,
         [&](d_ObjectC& o) { point(o).setAbstractPoint(d_Ref_AnyC(elsewhere(DCI_AbstractPoint))); }, showPoint},
        {"point: abstract point of another class", 20005, true, makePoint,
         [&](d_ObjectC& o) { point(o).setAbstractPoint(d_Ref_AnyC(stored(DCI_Application, 3))); }, showPoint},
        {"point: creator application of another job", 20015, true, makePoint,
         [&](d_ObjectC& o) { point(o).setCreatorApplication(d_Ref_AnyC(elsewhere(DCI_Application))); }, showPoint},
        {"point: block over 15000 bytes", 20020, true, makePoint,
         [&](d_ObjectC& o) {
             // The constant is 15000, so this block has room for 15001 bytes, the smallest size
             // that is refused. The capacity counts, not the content, since the block is empty.
             GenericResultC block("big", TechnicalPointC::c_blockCapacity + 1);
             point(o).setGenericResult(&block);
         },
         showPoint},
        {"point: assigned a creator application of another job", 20015, true, makePoint,
         [&](d_ObjectC& o) {
             // The source belongs to no job and so accepts a reference into the second one; the
             // refusal must come from the assignment. Its time stamp 9.0 differs from the target's
             // 1.0, so an assignment that copied the time before checking the reference would show
             // up in the text.
             TechnicalPointC source;
             source.setTimeStamp(9.0);
             source.setCreatorApplication(d_Ref_AnyC(elsewhere(DCI_Application)));
             point(o) = source;
         },
         showPoint},
        {"point: assigned an abstract point of another job", 20015, true, makePoint,
         [&](d_ObjectC& o) {
             // The same for the abstract point, which is checked separately from the creator
             // application: one good reference must not let the other through.
             TechnicalPointC source;
             source.setTimeStamp(9.0);
             source.setAbstractPoint(d_Ref_AnyC(elsewhere(DCI_AbstractPoint)));
             point(o) = source;
         },
         showPoint},
        {"point: moved outside a transaction", 20047, false, makePoint,
         [&](d_ObjectC& o) { point(o).setAbstractPoint(d_Ref_AnyC(stored(DCI_AbstractPoint, 8))); }, showPoint},
        {"point: time outside a transaction", 20047, false, makePoint,
         [&](d_ObjectC& o) { point(o).setTimeStamp(5.0); }, showPoint},
        {"result: role name of 17 bytes", 20027, true, makeResult,
         [&](d_ObjectC& o) { result(o).setRoleName(role17.c_str()); }, showResult},
        {"result: technical point of another job", 20015, true, makeResult,
         [&](d_ObjectC& o) { result(o).setTechnicalPoint(d_Ref_AnyC(elsewhere(DCI_TechnicalPoint))); }, showResult},
        {"result: application of another job", 20015, true, makeResult,
         [&](d_ObjectC& o) { result(o).setApplication(d_Ref_AnyC(elsewhere(DCI_Application))); }, showResult},
        {"result: assigned an application of another job", 20015, true, makeResult,
         [&](d_ObjectC& o) {
             // Sequence number 9 against the target's 1 reveals a half-done assignment.
             PointResultC source;
             source.setSequenceNumber(9);
             source.setApplication(d_Ref_AnyC(elsewhere(DCI_Application)));
             result(o) = source;
         },
         showResult},
        {"result: sequence number outside a transaction", 20047, false, makeResult,
         [&](d_ObjectC& o) { result(o).setSequenceNumber(4); }, showResult},
        {"vector: id of 17 characters", 20027, true, makeVector,
         [&](d_ObjectC& o) { vector(o).setVectorId(id17.c_str()); }, showVector},
        {"vector: base point of another job", 20015, true, makeVector,
         [&](d_ObjectC& o) { vector(o).setBasePoint(d_Ref_AnyC(elsewhere(DCI_TechnicalPoint))); }, showVector},
        {"vector: end point of another job", 20015, true, makeVector,
         [&](d_ObjectC& o) { vector(o).setEndPoint(d_Ref_AnyC(elsewhere(DCI_TechnicalPoint))); }, showVector},
        {"vector: assigned an end point of another job", 20015, true, makeVector,
         [&](d_ObjectC& o) {
             // Both the id, "W" against "V1", and the time, 9.0 against 0.0, would betray members
             // copied before the end point was refused.
             VectorC source(u"W");
             source.setTimeStamp(9.0);
             source.setEndPoint(d_Ref_AnyC(elsewhere(DCI_TechnicalPoint)));
             vector(o) = source;
         },
         showVector},
        {"vector: time outside a transaction", 20047, false, makeVector,
         [&](d_ObjectC& o) { vector(o).setTimeStamp(5.0); }, showVector},
    };
    for (const OdmTest::RefusedChangeCaseT& c : cases) {
        // Checks the error number, the text and that the object is not marked for writing.
        OdmTest::expectRefused(c);
    }
}

// The limits themselves pass, and a stored object that takes a change,
// by a setter or by assignment, is marked for writing.
TEST_F(TechnicalPointTest, AcceptedChangesMarkTheStoredObject)
{
    struct CaseT {
        const char* name;
        std::function<std::unique_ptr<d_ObjectC>()> makeStored;
        std::function<void(d_ObjectC&)> change;
    };
    // Sixteen is the largest length accepted; together with the seventeen of the refusal cases
    // this pins the limit from both sides.
    const std::string role16(16, 'r');
    const std::u16string id16(16, u'v');
    const CaseT cases[] = {
        {"point: assignment", [&] { return std::unique_ptr<d_ObjectC>(storedPoint()); },
         [](d_ObjectC& o) { dynamic_cast<TechnicalPointC&>(o) = TechnicalPointC(); }},
        {"point: coordinate class", [&] { return std::unique_ptr<d_ObjectC>(storedPoint()); },
         [](d_ObjectC& o) { dynamic_cast<TechnicalPointC&>(o).setCoordinateClass(PositionC::CoordinateClassEnumT{20}); }},
        {"point: block of 15000 bytes", [&] { return std::unique_ptr<d_ObjectC>(storedPoint()); },
         [](d_ObjectC& o) {
             // Exactly 15000 bytes, the largest capacity the point takes.
             dynamic_cast<TechnicalPointC&>(o).setGenericResult(new GenericResultC("b", TechnicalPointC::c_blockCapacity));
         }},
        {"result: role name of 16 bytes", [&] { return std::unique_ptr<d_ObjectC>(storedResult()); },
         [&](d_ObjectC& o) { dynamic_cast<PointResultC&>(o).setRoleName(role16.c_str()); }},
        {"result: assignment", [&] { return std::unique_ptr<d_ObjectC>(storedResult()); },
         [](d_ObjectC& o) { dynamic_cast<PointResultC&>(o) = PointResultC(); }},
        {"vector: id of 16 characters", [&] { return std::unique_ptr<d_ObjectC>(storedVector()); },
         [&](d_ObjectC& o) { dynamic_cast<VectorC&>(o).setVectorId(id16.c_str()); }},
        {"vector: assignment", [&] { return std::unique_ptr<d_ObjectC>(storedVector()); },
         [](d_ObjectC& o) { dynamic_cast<VectorC&>(o) = VectorC(); }},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a Modified state can come from this case's change alone.
        std::unique_ptr<d_ObjectC> object = c.makeStored();
        d_TransactionC transaction;
        transaction.begin();
        EXPECT_EQ(dbErrorOf([&] { c.change(*object); }), 0u);
        EXPECT_EQ(object->get_state(), d_ObjectC::Modified);
        // Aborted because the object was never written to the storage; the state has been read by
        // then.
        transaction.abort();
    }
}

// A point stored with a new abstract point shares that point's unique id.
// Moved away it notes the move and the abstract point it left; moved again
// it keeps the first one, the one whose number the storage must change.
TEST_F(TechnicalPointTest, AStoredPointMovedTwiceKeepsTheFirstAbstractPointItLeft)
{
    // The copies must be kept before the first commit, because the second transaction loads the
    // point back through its reference.
    storage().keepCopiesOf({DCI_AbstractPoint, DCI_TechnicalPoint});
    {
        d_TransactionC transaction;
        transaction.begin();
        auto* first = new (m_database.get(), "AbstractPointC") AbstractPointC(u"P1");
        auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
        point->setAbstractPoint(d_RefC<AbstractPointC>(first));
        (void)new (m_database.get(), "AbstractPointC") AbstractPointC(u"P2");
        (void)new (m_database.get(), "AbstractPointC") AbstractPointC(u"P3");
        // Setting the same abstract point again on a point created in this transaction must not
        // count as a move either.
        point->setAbstractPoint(d_RefC<AbstractPointC>(first));
        EXPECT_FALSE(point->isAbstractPointChanged()) << "a new point never moves";
        // At commit the point and its abstract point P1 both end up with number 1, as the
        // assertion after the reload confirms. Numbers 2 and 3 below are the targets of the moves.
        transaction.commit();
    }
    d_TransactionC transaction;
    transaction.begin();
    // Fetches the stored point by number, so it is no longer new and a move counts from here on.
    TechnicalPointC* point = d_RefC<TechnicalPointC>(stored(DCI_TechnicalPoint, 1)).get();
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->getAbstractPoint().get_object_id(), stored(DCI_AbstractPoint, 1));
    EXPECT_FALSE(point->isAbstractPointChanged());

    // First move, from 1 to 2: the flag is set and number 1 is noted as the abstract point left.
    point->setAbstractPoint(d_Ref_AnyC(stored(DCI_AbstractPoint, 2)));
    EXPECT_TRUE(point->isAbstractPointChanged());
    EXPECT_EQ(point->getPreviousAbstractPoint().get_object_id(), stored(DCI_AbstractPoint, 1));

    point->setAbstractPoint(d_Ref_AnyC(stored(DCI_AbstractPoint, 3)));
    EXPECT_TRUE(point->isAbstractPointChanged());
    // Still 1, not 2. The storage knows the point under number 1, so overwriting the note with the
    // stop in between would lose the number it has to change.
    EXPECT_EQ(point->getPreviousAbstractPoint().get_object_id(), stored(DCI_AbstractPoint, 1));
    EXPECT_EQ(point->getAbstractPoint().get_object_id(), stored(DCI_AbstractPoint, 3));
    EXPECT_EQ(point->get_state(), d_ObjectC::Modified);
    transaction.abort();

    // A stored point on an abstract point of another number moves freely.
    std::unique_ptr<TechnicalPointC> other = storedPoint(7, 4);
    d_TransactionC second;
    second.begin();
    other->setAbstractPoint(d_Ref_AnyC(stored(DCI_AbstractPoint, 8)));
    EXPECT_FALSE(other->isAbstractPointChanged());
    EXPECT_TRUE(other->getPreviousAbstractPoint().is_null());
    second.abort();
}

// A point in a job keeps its GNSS data in a container its job's storage
// makes; a copy into another job asks that job's storage; a clone keeps a
// plain container with the data.
TEST_F(TechnicalPointTest, GnssDataLivesInAContainerOfThePointsJob)
{
    const SDI::GPSMeasDataImplC data = pointMeasData(2200);
    d_TransactionC transaction;
    transaction.begin();
    auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
    EXPECT_FALSE(point->hasGPSMeasData());
    // Counts how often a storage was asked for a container by looking through its recorded calls,
    // which tells the two jobs' storages apart.
    const auto made = [](OdmTest::MemoryStorageC& s) {
        return std::count(s.calls().begin(), s.calls().end(), "createGPSMeasDataContainer");
    };
    point->setGPSMeasData(data);
    // Setting the data asks the first job's storage exactly once; the check before it shows that a
    // new point has no container yet.
    EXPECT_EQ(made(storage()), 1);
    SDI::GPSMeasDataImplC out;
    ASSERT_TRUE(point->getGPSMeasData(&out));
    EXPECT_EQ(out.time, data.time);

    // Creating the copy in the second job is enough to trigger the request there, since the
    // container cannot be shared between jobs.
    auto* copy = new (m_other.get(), "TechnicalPointC") TechnicalPointC(*point);
    EXPECT_EQ(made(otherStorage()), 1);
    SDI::GPSMeasDataImplC copied;
    ASSERT_TRUE(copy->getGPSMeasData(&copied));
    EXPECT_EQ(copied.time, data.time);

    // The clone holds its own data without belonging to a job, so the first storage's count stays
    // at 1.
    const std::unique_ptr<d_ObjectC> clone(point->clone());
    SDI::GPSMeasDataImplC cloned;
    ASSERT_TRUE(dynamic_cast<TechnicalPointC&>(*clone).getGPSMeasData(&cloned));
    EXPECT_EQ(cloned.time, data.time);
    EXPECT_EQ(made(storage()), 1) << "a transient clone asks no storage";
    transaction.abort();

    // Runs after the abort and belongs to no job: a transient point takes GNSS data with neither a
    // transaction nor a storage.
    TechnicalPointC transient;
    transient.setGPSMeasData(data);
    EXPECT_TRUE(transient.hasGPSMeasData());
}

// Assigned from a point without GNSS data, a point that had some keeps an
// empty record (so the stored data is overwritten), not its old data.
TEST_F(TechnicalPointTest, AssignmentFromAPointWithoutGnssDataEmptiesTheTargetsData)
{
    const SDI::GPSMeasDataImplC data = pointMeasData(2200);
    // The target starts with data loaded from the storage. Simply dropping the container on
    // assignment would leave nothing to write, and the stored record would survive.
    std::unique_ptr<TechnicalPointC> target = storedPoint(7, 7, new GPSMeasDataContainerC(&data));
    ASSERT_TRUE(target->hasGPSMeasData());
    TechnicalPointC source;
    source.setTimeStamp(4.0);
    d_TransactionC transaction;
    transaction.begin();
    *target = source;
    // Filled with the old data on purpose: if the call below left its argument untouched, the
    // comparison with an empty record would fail.
    SDI::GPSMeasDataImplC out = data;
    EXPECT_TRUE(target->getGPSMeasData(&out));
    EXPECT_EQ(out.time, SDI::GPSMeasDataImplC().time);
    EXPECT_EQ(out.flags, 0u);
    // The emptied record counts as a position change, which is separate from the object's Modified
    // state.
    EXPECT_TRUE(target->isPositionChanged());
    EXPECT_EQ(target->getTimeStamp(), 4.0);
    EXPECT_EQ(target->get_state(), d_ObjectC::Modified);
    // Marking the object clean must also reset the position flag, or the next write would treat
    // the position as changed again.
    target->mark_clean();
    EXPECT_FALSE(target->isPositionChanged());
    transaction.abort();

    // The counterpart: a target that had no data gets no empty record, because there is nothing
    // stored to overwrite.
    TechnicalPointC plain;
    plain = source;
    EXPECT_FALSE(plain.hasGPSMeasData()) << "no data on either side: no container made";
}

TEST_F(TechnicalPointTest, TheBlockIsMadeOnceWithRoomFor15000Bytes)
{
    TechnicalPointC point;
    GenericResultC* block = point.getGenericResult("first");
    // The name matters just when the block is made. The second call finds the block and returns
    // it, so the type stays "first".
    EXPECT_EQ(point.getGenericResult("second"), block);
    EXPECT_STREQ(block->getResultType(), "first");
    EXPECT_EQ(block->getCapacity(), 15000u);
    // Handing back the block the point already holds must not make it free that block first, or
    // the point would be left with a dangling pointer.
    point.setGenericResult(block);
    EXPECT_EQ(point.peekGenericResult(), block) << "handed its own block, the point keeps it";

    PointResultC result;
    GenericResultC* resultBlock = result.getGenericPointResData("r");
    EXPECT_EQ(resultBlock->getCapacity(), 15000u);
    // Results follow the same rule as points: one block, made on first request, with the same
    // capacity.
    EXPECT_EQ(result.getGenericPointResData("s"), resultBlock);
}

TEST_F(TechnicalPointTest, StatusWordsAreSetThenCleared)
{
    TechnicalPointC point;
    // The first argument gives the bits to set, the second the bits to clear. Starting from 0x6,
    // setting 0x1 gives 0x7 and clearing 0x4 leaves 0x3.
    point.modifyStatus(0x6, 0);
    point.modifyStatus(0x1, 0x4);
    EXPECT_EQ(point.getStatus(), 0x3u);
    point.modifyAveragingStatus(0xF000, 0);
    // 0xF000 with 0x0001 set is 0xF001; without 0x8000 that is 0x7001. The averaging status is a
    // word of its own and does not touch the status above.
    point.modifyAveragingStatus(0x0001, 0x8000);
    EXPECT_EQ(point.getAveragingStatus(), 0x7001u);
    PointResultC result;
    result.modifyPointResultFlag(0x0300, 0);
    // 0x0300 becomes 0x0301 and then, without 0x0100, 0x0201.
    result.modifyPointResultFlag(0x0001, 0x0100);
    EXPECT_EQ(result.getPointResultFlag(), 0x0201u);
}

// Time stamps one step of a double apart are equal; with references not
// compared, points on other abstract points and applications are equal.
TEST_F(TechnicalPointTest, PointsCompareTimeTolerantlyAndReferencesOnRequest)
{
    TechnicalPointC a;
    a.setTimeStamp(1000.0);
    // Starts as a plain copy, so each later difference comes from the one change made just before
    // the comparison.
    TechnicalPointC b(a);
    EXPECT_TRUE(a.isEqual(b, true));
    // The next double above 1000, about 1.1e-13 away. The difference of 0.001 further down is
    // already too much.
    b.setTimeStamp(std::nextafter(1000.0, 2000.0));
    EXPECT_TRUE(a.isEqual(b, true));
    b.setTimeStamp(1000.001);
    EXPECT_FALSE(a.isEqual(b, true));
    // The time is set back first, so that the references are the sole difference when the two
    // comparisons disagree.
    b.setTimeStamp(1000.0);
    b.setAbstractPoint(d_Ref_AnyC(stored(DCI_AbstractPoint, 3)));
    b.setCreatorApplication(d_Ref_AnyC(stored(DCI_Application, 3)));
    EXPECT_FALSE(a.isEqual(b, true));
    EXPECT_TRUE(a.isEqual(b, false));
    // Leaving out the references does not leave out the rest: a differing status still makes the
    // points unequal.
    b.modifyStatus(0x2, 0);
    EXPECT_FALSE(a.isEqual(b, false));
}

// Assigned from a result without block, a result with one drops it; from
// one with a block, it takes a copy that is not marked changed.
TEST_F(TechnicalPointTest, AResultAssignedTakesTheSourcesBlockOrNone)
{
    // Given to the loading constructor, so the target starts as a stored result that has a block.
    auto* block = new GenericResultC("old", PointResultC::c_blockCapacity);
    std::unique_ptr<PointResultC> target = std::make_unique<PointResultC>(
        stored(DCI_PointResult), "role", 1, block, 0, d_RefC<TechnicalPointC>(), d_RefC<ApplicationC>(), 0.0);
    d_TransactionC transaction;
    transaction.begin();
    *target = PointResultC();
    // Unlike the GNSS data of a point, a block missing in the source leaves no empty one behind in
    // the target.
    EXPECT_EQ(target->peekGenericPointResData(), nullptr);
    EXPECT_EQ(target->get_state(), d_ObjectC::Modified);

    PointResultC source;
    // One variant is put in so that the comparison below is about content, not two empty blocks.
    source.getGenericPointResData("new")->setVariant("v", VariantC(VariantC::VT_Long, 5));
    *target = source;
    ASSERT_NE(target->peekGenericPointResData(), nullptr);
    // Different blocks with equal content: the target must not share the source's block, as both
    // objects would then refer to the same one.
    EXPECT_NE(target->peekGenericPointResData(), source.peekGenericPointResData());
    EXPECT_TRUE(target->peekGenericPointResData()->isEqual(*source.peekGenericPointResData()));
    // The copy starts unmodified although the source's block was just written to; the pending
    // change is carried by the result's own state.
    EXPECT_FALSE(target->peekGenericPointResData()->isModified());
    transaction.abort();
}

}  // namespace
