// How a unit of work writes new abstract points through the record-layer
// storage, with stand-ins for the point mappers and the point classes: one
// combined record with a new technical point, a record of its own before
// the classes ranked after points, a refusal for a point nobody refers to,
// the undo of a removed pair, and an abstract point renumbered by its
// technical point's mapper.
#include "ODM_ST4StandInMappers.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4PointMappers.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_PointLinks.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using ODM::d_ObjectC;
using ODM::d_Ref_AnyC;
using ODM::DCI_AbstractPoint;
using ODM::DCI_CodeInstance;
using ODM::DCI_TechnicalPoint;
using ODM::ObjectIdC;
using ODM::UnitOfWorkC;

// The constructor chosen decides how the unit of work sees the point: one taking a class id makes
// a new object without a stored number, one taking an object id makes an object that already has
// its place in the database.
class PointStandInC : public d_ObjectC {
public:
    PointStandInC(ODM::DomainClassIDEnumT classId, std::string name) : d_ObjectC(classId), m_name(std::move(name)) {}
    PointStandInC(const ObjectIdC& storedId, std::string name) : d_ObjectC(storedId), m_name(std::move(name)) {}
    // The last test casts a before-image back to this class and reads "P5" from it, so a clone has
    // to keep both the dynamic type and the name.
    PointStandInC(const PointStandInC& other) : d_ObjectC(other), m_name(other.m_name) {}
    const std::string& name() const { return m_name; }
    bool sync_references() override { return true; }
    void record_before_image() override { d_ObjectC::record_before_image(); }
    d_ObjectC* clone() const override { return new PointStandInC(*this); }

private:
    std::string m_name;
};

class TechnicalPointStandInC : public d_ObjectC, public ODM::TechnicalPointLinksI {
public:
    // Leaves the previous reference null, so a new technical point never reports a changed
    // abstract point.
    explicit TechnicalPointStandInC(const d_Ref_AnyC& abstractPoint)
        : d_ObjectC(DCI_TechnicalPoint), m_abstractPoint(abstractPoint)
    {
    }
    // A stored point that has moved from `previous` to `abstractPoint`.
    TechnicalPointStandInC(const ObjectIdC& storedId, const d_Ref_AnyC& abstractPoint, const d_Ref_AnyC& previous)
        : d_ObjectC(storedId), m_abstractPoint(abstractPoint), m_previous(previous)
    {
    }
    TechnicalPointStandInC(const TechnicalPointStandInC& other)
        : d_ObjectC(other), m_abstractPoint(other.m_abstractPoint), m_previous(other.m_previous)
    {
    }

    d_Ref_AnyC getAbstractPoint() const override { return m_abstractPoint; }
    // Leaves m_previous alone, so replacing the reference does not turn the point into one that
    // has moved.
    void setAbstractPoint(const d_Ref_AnyC& point) override { m_abstractPoint = point; }
    d_Ref_AnyC getPreviousAbstractPoint() const override { return m_previous; }
    // A move is recognised by the previous reference alone. Technical point 4 in the last test,
    // going from 5 to 6, answers true; the stored points built with an empty previous reference
    // answer false, even where they refer to a new abstract point.
    bool isAbstractPointChanged() const override { return !m_previous.is_null(); }
    // Passes the member's address so that the reference can be updated in place once its target
    // has an id; the second test checks this on a stored technical point. m_previous is not
    // passed.
    bool sync_references() override { return ODM::d_Ref_AnyC::sync_object_ids({&m_abstractPoint}); }
    void record_before_image() override { d_ObjectC::record_before_image(); }
    d_ObjectC* clone() const override { return new TechnicalPointStandInC(*this); }

private:
    d_Ref_AnyC m_abstractPoint;
    d_Ref_AnyC m_previous;
};

// The owner reference means little without its type: the same id belongs to an abstract point
// under c_abstractPointOwner and to something else under another type. The last test builds two
// instances that differ in nothing but that type.
class CodeInstanceStandInC : public d_ObjectC, public ODM::CodeInstanceOwnerI {
public:
    CodeInstanceStandInC(const d_Ref_AnyC& owner, std::int32_t ownerType)
        : d_ObjectC(DCI_CodeInstance), m_owner(owner), m_ownerType(ownerType)
    {
    }
    CodeInstanceStandInC(const CodeInstanceStandInC& other)
        : d_ObjectC(other), m_owner(other.m_owner), m_ownerType(other.m_ownerType)
    {
    }

    d_Ref_AnyC getOwner() const override { return m_owner; }
    std::int32_t getOwnerType() const override { return m_ownerType; }
    void setOwner(const d_Ref_AnyC& owner, std::int32_t ownerType) override
    {
        m_owner = owner;
        m_ownerType = ownerType;
    }
    // The owner is not brought up to date here, so these tests give code instances owners that are
    // referred to by stored id.
    bool sync_references() override { return true; }
    void record_before_image() override { d_ObjectC::record_before_image(); }
    d_ObjectC* clone() const override { return new CodeInstanceStandInC(*this); }

private:
    d_Ref_AnyC m_owner;
    std::int32_t m_ownerType;
};

// The object a reference holds in memory, without a transaction to ask.
const d_ObjectC* heldObject(const d_Ref_AnyC& reference)
{
    // A reference with a stored id answers null instead of being resolved. The technical point
    // mapper therefore finds a parked abstract point only while the reference is still transient,
    // as it is for a point created in the same unit of work.
    return reference.get_object_id().is_transient() ? reference.get_object() : nullptr;
}

// A null object becomes "0", so a journal line can be written even when no object was found.
std::string pointIdText(const d_ObjectC* object)
{
    return std::to_string(object != nullptr ? object->get_unique_id() : 0);
}

// The point mappers' stand-ins note what they are asked in the journal
// (under their short name, "AP", "TP", "CI"); only the unit of work itself
// writes a point record (an abstract point of its own).
template <class MapperInterfaceT>
class PointMapperStandInT : public MapperInterfaceT {
public:
    // The short name is kept as a bare pointer, so it must outlive the mapper; the callers here
    // pass string literals.
    PointMapperStandInT(ODM::ST4StorageC& storage, OdmTest::StandInJournalT& journal,
                        ODM::DomainClassIDEnumT classId, const char* shortName)
        : m_storage(storage), m_journal(journal), m_classId(classId), m_shortName(shortName)
    {
    }
    void reservePrimaryKey(unsigned short count) override { m_storage.reservePrimaryKey(m_classId, count); }
    ObjectIdC newObjectId() override
    {
        // Numbers come from the storage's reservation for this class, so reservePrimaryKey has to
        // run before new ids are asked for.
        return ObjectIdC(m_storage.getDatabaseRef(), m_classId, m_storage.getReservedPrimaryKey(m_classId));
    }
    // A reserved number that goes unused is not handed back.
    void freePrimaryKey(const ObjectIdC&) override {}
    void insert(d_ObjectC* object) override { noteWrite("insert", object); }
    d_ObjectC* read(const ObjectIdC&) override
    {
        // Asking for a read raises error 30002, so a test that came to depend on reading a point
        // through its mapper fails instead of getting an invented object. The throw is also why no
        // value is returned.
        ODM::DbErrorC::throwSpecializedError(30002, "", "", __FILE__, __LINE__);
    }
    void update(d_ObjectC* object) override { noteWrite("update", object); }
    long remove(const ObjectIdC& id) override
    {
        // Notes the id exactly as it was passed in, which lets the last test tell a removal of 9
        // from a removal of 5.
        m_journal.writes.push_back(std::string("remove ") + m_shortName + " " + std::to_string(id.get_unique_id()));
        return 0;
    }
    void writeDone() override {}
    ODM::ExtentImplI* createExtentImpl() override { return nullptr; }
    ODM::DomainClassIDEnumT getClassId() override { return m_classId; }

protected:
    void noteWrite(const char* what, const d_ObjectC* object)
    {
        // The number is taken at the moment of the call, so a journal line matches the object's
        // later id only if the object was numbered before the mapper was asked.
        m_journal.writes.push_back(std::string(what) + " " + m_shortName + " " + pointIdText(object));
    }

    ODM::ST4StorageC& m_storage;
    OdmTest::StandInJournalT& m_journal;

private:
    ODM::DomainClassIDEnumT m_classId;
    const char* m_shortName;
};

// Shows the three ways an abstract point leaves this mapper: insert parks it for a technical point
// to pick up, objectToRecord fills the record when the unit of work writes it alone, and
// insertPoint brings a removed one back during an undo.
class AbstractPointMapperStandInC : public PointMapperStandInT<ODM::ST4AbstractPointMapperI> {
public:
    AbstractPointMapperStandInC(ODM::ST4StorageC& storage, OdmTest::StandInJournalT& journal)
        : PointMapperStandInT(storage, journal, DCI_AbstractPoint, "AP")
    {
    }
    // Writes no record. The point waits in the storage until the technical point mapper takes it
    // out for a combined record or the unit of work writes it on its own.
    void insert(d_ObjectC* object) override
    {
        noteWrite("park", object);
        m_storage.addPendingAbstractPoint(object);
    }
    void insertPoint(d_ObjectC* point) override { noteWrite("insertPoint", point); }
    void objectToRecord(d_ObjectC* point, ST4_PNTINFO& record) override
    {
        // The unique id becomes the record's key and the name its point id, which is the pair
        // storedPointId looks up. A name longer than the field is cut and still terminated.
        record.ulPntNum = point->get_unique_id();
        std::snprintf(record.szPointId, sizeof record.szPointId, "%s",
                      dynamic_cast<PointStandInC&>(*point).name().c_str());
    }
};

// Decides for each new technical point whether it shares a record with its abstract point, and
// remembers the answer until writeDone so that the caller can ask how the insert went.
class TechPointMapperStandInC : public PointMapperStandInT<ODM::ST4TechPointMapperI> {
public:
    TechPointMapperStandInC(ODM::ST4StorageC& storage, OdmTest::StandInJournalT& journal)
        : PointMapperStandInT(storage, journal, DCI_TechnicalPoint, "TP")
    {
    }
    void insert(d_ObjectC* object) override
    {
        auto* point = dynamic_cast<TechnicalPointStandInC*>(object);
        auto* abstractPoint = const_cast<d_ObjectC*>(heldObject(point->getAbstractPoint()));
        // Taking the point out of the parked ones both answers the question and prevents a second
        // write: if it was parked, this insert covers the two objects; otherwise the technical
        // point is written alone.
        m_combined = m_storage.removePendingAbstractPoint(abstractPoint);
        if (m_combined) {
            m_journal.writes.push_back("insert combined AP " + pointIdText(abstractPoint) + " TP " +
                                       pointIdText(object));
        } else {
            noteWrite("insert", object);
        }
    }
    // Without this reset, wroteCombinedRecord would go on answering for an insert that is already
    // finished.
    void writeDone() override { m_combined = false; }
    bool wroteCombinedRecord() const override { return m_combined; }
    // Used by the undo, where both objects are given and nothing is parked. The journal word
    // "insertCombined" keeps it apart from the "insert combined" of a first write.
    void insertCombined(d_ObjectC* abstractPoint, d_ObjectC* technicalPoint) override
    {
        m_journal.writes.push_back("insertCombined AP " + pointIdText(abstractPoint) + " TP " +
                                   pointIdText(technicalPoint));
    }

private:
    bool m_combined = false;
};

class ST4AbstractPointsTest : public OdmTest::StandInJobFixture {
protected:
    ST4AbstractPointsTest() = default;

    // The makers are members, so they stay in place for the whole test. The three mappers write to
    // one journal, which makes the order across classes visible.
    OdmTest::MapperMakerOverrideC m_abstractPointMapper{DCI_AbstractPoint, [this](ODM::ST4StorageC& storage) {
        return std::unique_ptr<ODM::ClassMapperI>(new AbstractPointMapperStandInC(storage, m_journal));
    }};
    OdmTest::MapperMakerOverrideC m_techPointMapper{DCI_TechnicalPoint, [this](ODM::ST4StorageC& storage) {
        return std::unique_ptr<ODM::ClassMapperI>(new TechPointMapperStandInC(storage, m_journal));
    }};
    OdmTest::MapperMakerOverrideC m_codeInstanceMapper{DCI_CodeInstance, [this](ODM::ST4StorageC& storage) {
        return std::unique_ptr<ODM::ClassMapperI>(
            new PointMapperStandInT<ODM::ClassMapperI>(storage, m_journal, DCI_CodeInstance, "CI"));
    }};

    // The fixture owns the objects and the unit of work gets plain pointers. A unit declared in a
    // test body is gone before m_objects is destroyed, so it does not outlive what it points to.
    template <class ObjectT, class... ArgsT>
    ObjectT* keep(ArgsT&&... args)
    {
        auto object = std::make_unique<ObjectT>(std::forward<ArgsT>(args)...);
        ObjectT* kept = object.get();
        m_objects.push_back(std::move(object));
        return kept;
    }

    ObjectIdC idOf(ODM::DomainClassIDEnumT classId, std::uint32_t uniqueId) const
    {
        return ObjectIdC(databaseRef(), classId, uniqueId);
    }

    // The point id of the point-info record of `key`, or the read's failure.
    std::string storedPointId(std::uint32_t key) const
    {
        // Reads through the record layer, past the mappers and the journal, because a point the
        // unit of work writes itself leaves no journal line of its own. A failed read gives its
        // code as text, so it can be compared like a name.
        ST4_PNTINFO record{};
        record.ulPntNum = key;
        ST4_ITERATORSTATE state{};
        const short rc = ST4_Find(handle(), record, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0);
        return rc == ST4_OK ? std::string(record.szPointId) : "read failed with " + std::to_string(rc);
    }

    std::vector<std::unique_ptr<d_ObjectC>> m_objects;
};

TEST_F(ST4AbstractPointsTest, ANewPointOfANewTechnicalPointIsOneCombinedRecord)
{
    auto* abstractPoint = keep<PointStandInC>(DCI_AbstractPoint, "P1");
    auto* technicalPoint = keep<TechnicalPointStandInC>(d_Ref_AnyC(abstractPoint));
    UnitOfWorkC unit(databaseRef());
    // The technical point is added first, yet the abstract point is expected first in the journal
    // and in the inserted log: the order does not follow that of the add calls.
    unit.add_new(technicalPoint);
    unit.add_new(abstractPoint);
    storage().beginTransaction(false);
    storage().commitUnitOfWork(&unit, true);

    // The numbers are read after the commit, since new objects have none before it.
    const std::string ap = pointIdText(abstractPoint);
    const std::string tp = pointIdText(technicalPoint);
    EXPECT_EQ((std::vector<std::string>{"park AP " + ap, "insert combined AP " + ap + " TP " + tp}), m_journal.writes);
    EXPECT_EQ((UnitOfWorkC::IdListT{abstractPoint->get_object_id(), technicalPoint->get_object_id()}),
              unit.get_inserted_log())
        << "the abstract point before its technical point";
    // A point still parked here would be written a second time or carried into the next unit of
    // work.
    EXPECT_EQ(nullptr, storage().takePendingAbstractPoint());
    EXPECT_EQ(d_ObjectC::Stored, abstractPoint->get_state());
    storage().commitTransaction();
}

// A new abstract point that only a stored technical point refers to is
// written on its own: before the first class ranked after technical points,
// or at the end of the insert pass.
TEST_F(ST4AbstractPointsTest, ANewPointOfAStoredTechnicalPointIsWrittenOnItsOwn)
{
    for (const bool withFeature : {true, false}) {
        SCOPED_TRACE(withFeature ? "with a feature" : "points only");
        m_journal.writes.clear();
        const std::string name = withFeature ? "MOVED1" : "MOVED2";
        auto* abstractPoint = keep<PointStandInC>(DCI_AbstractPoint, name);
        // The previous reference is empty, so this point counts as unchanged although it refers to
        // the new abstract point. Its number differs per round, 1 and then 2.
        auto* technicalPoint =
            keep<TechnicalPointStandInC>(idOf(DCI_TechnicalPoint, withFeature ? 1 : 2), d_Ref_AnyC(abstractPoint), d_Ref_AnyC());
        auto* feature = keep<OdmTest::StandInObjectC>(ODM::DCI_Feature, 5);
        UnitOfWorkC unit(databaseRef());
        if (withFeature) {
            unit.add_new(feature);
        }
        unit.add_new(abstractPoint);
        unit.add_dirty(technicalPoint, true);
        storage().beginTransaction(false);
        storage().commitUnitOfWork(&unit, true);
        storage().commitTransaction();

        const std::string ap = pointIdText(abstractPoint);
        // No insert line for the abstract point follows its "park" line, because no mapper is
        // asked to write it. That the record exists is shown by storedPointId below.
        std::vector<std::string> expected{"park AP " + ap};
        UnitOfWorkC::IdListT inserted{abstractPoint->get_object_id()};
        // The feature was added before the abstract point but is expected after it in the log,
        // since the point's own record goes ahead of classes ranked after technical points.
        if (withFeature) {
            expected.push_back("insert Feature " + pointIdText(feature));
            inserted.push_back(feature->get_object_id());
        }
        expected.push_back("update TP " + pointIdText(technicalPoint));
        EXPECT_EQ(expected, m_journal.writes);
        EXPECT_EQ(inserted, unit.get_inserted_log());
        EXPECT_EQ(name, storedPointId(abstractPoint->get_unique_id()));
        EXPECT_EQ(abstractPoint->get_object_id(), technicalPoint->getAbstractPoint().get_object_id())
            << "the technical point takes the new id";
    }
}

TEST_F(ST4AbstractPointsTest, ANewPointNoTechnicalPointRefersToIsRefused)
{
    auto* abstractPoint = keep<PointStandInC>(DCI_AbstractPoint, "LONELY");
    auto* other = keep<PointStandInC>(DCI_AbstractPoint, "OTHER");
    // A changed technical point is present but refers to the other point, so the refusal depends
    // on who is referred to and not merely on some technical point being in the unit.
    auto* technicalPoint = keep<TechnicalPointStandInC>(idOf(DCI_TechnicalPoint, 3), d_Ref_AnyC(other), d_Ref_AnyC());
    UnitOfWorkC unit(databaseRef());
    unit.add_new(abstractPoint);
    unit.add_dirty(technicalPoint, true);
    storage().beginTransaction(false);
    std::string text;
    EXPECT_EQ(20026u, OdmTest::dbErrorOf([&] { storage().commitUnitOfWork(&unit, true); }, &text));
    EXPECT_NE(std::string::npos, text.find("Cannot create a new AbstractPoint that is not refered to")) << text;
    // The lookup runs inside the still open transaction, so it shows that the record was never
    // written rather than that an abort took it back.
    EXPECT_EQ("read failed with " + std::to_string(ST4_ERR_NOT_FOUND), storedPointId(abstractPoint->get_unique_id()));

    // A discard without undo lets the parked points go and writes nothing.
    storage().addPendingAbstractPoint(other);
    // The refused commit has already parked a point and noted it, so the journal is emptied before
    // the discard is judged.
    m_journal.writes.clear();
    storage().discardUnitOfWork(&unit, false);
    EXPECT_EQ(nullptr, storage().takePendingAbstractPoint());
    EXPECT_TRUE(m_journal.writes.empty());
    storage().abortTransaction();
}

TEST_F(ST4AbstractPointsTest, ARemovedPairOfOneNumberComesBackAsOneCombinedRecord)
{
    UnitOfWorkC unit(databaseRef());
    auto* abstractPoint = keep<PointStandInC>(idOf(DCI_AbstractPoint, 7), "P7");
    auto* technicalPoint = keep<TechnicalPointStandInC>(idOf(DCI_TechnicalPoint, 7), d_Ref_AnyC(abstractPoint), d_Ref_AnyC());
    auto* alone = keep<PointStandInC>(idOf(DCI_AbstractPoint, 8), "P8");
    for (d_ObjectC* removed : std::initializer_list<d_ObjectC*>{abstractPoint, technicalPoint, alone}) {
        // The image is taken before the id is marked deleted; the undo has nothing else to rebuild
        // the object from.
        unit.take_before_image(removed, true);
        unit.add_deleted(removed->get_object_id());
    }
    storage().beginTransaction(false);
    storage().commitUnitOfWork(&unit, true);
    // The technical point goes before the abstract points, and those go in the reverse of the
    // order they were added: 7 and 8 were added, 8 and 7 are removed.
    EXPECT_EQ((std::vector<std::string>{"remove TP 7", "remove AP 8", "remove AP 7"}), m_journal.writes);

    m_journal.writes.clear();
    storage().discardUnitOfWork(&unit, true);
    // The undo runs the other way round: abstract point 7 returns first and brings technical point
    // 7 along in one call, then 8, which has no technical point of its number, returns alone.
    EXPECT_EQ((std::vector<std::string>{"insertCombined AP 7 TP 7", "insertPoint AP 8"}), m_journal.writes)
        << "the technical point comes back once, with its abstract point";
    storage().abortTransaction();
}

// The technical point mapper renumbered abstract point 5 to 9 when a stored
// technical point moved away from it: the unit of work takes 9 wherever it
// held 5.
TEST_F(ST4AbstractPointsTest, ARenumberedPointIsReplacedInTheUnitOfWork)
{
    // Filled by hand as old number to new number, because the technical point mapper used here
    // does no renumbering.
    storage().getAbstractPointRenumbering()[5] = 9;
    const ObjectIdC previous = idOf(DCI_AbstractPoint, 5);
    const ObjectIdC renumbered = idOf(DCI_AbstractPoint, 9);
    auto* moved = keep<TechnicalPointStandInC>(idOf(DCI_TechnicalPoint, 4), d_Ref_AnyC(idOf(DCI_AbstractPoint, 6)),
                                               d_Ref_AnyC(previous));
    auto* newPoint = keep<TechnicalPointStandInC>(d_Ref_AnyC(previous));
    auto* pointCode = keep<CodeInstanceStandInC>(d_Ref_AnyC(previous), ODM::CodeInstanceOwnerI::c_abstractPointOwner);
    // Same owner id as pointCode but another owner type, so its reference must still say 5
    // afterwards.
    auto* featureCode = keep<CodeInstanceStandInC>(d_Ref_AnyC(previous), 2);
    auto* stored = keep<PointStandInC>(previous, "P5");

    UnitOfWorkC unit(databaseRef());
    unit.add_new(newPoint);
    unit.add_new(pointCode);
    unit.add_new(featureCode);
    unit.add_dirty(moved, true);
    // Image and deletion are both entered under 5, so the commit has to move each of them to 9.
    unit.take_before_image(stored, true);
    unit.add_deleted(previous);
    storage().beginTransaction(false);
    storage().commitUnitOfWork(&unit, true);
    storage().commitTransaction();

    // Removing 5 would miss the record, which now carries 9; the removal is also the last write of
    // the commit.
    EXPECT_EQ("remove AP 9", m_journal.writes.back());
    EXPECT_EQ((UnitOfWorkC::IdListT{renumbered}), unit.get_deleted_ids());
    EXPECT_EQ((UnitOfWorkC::IdListT{renumbered}), unit.get_removed_log());
    EXPECT_EQ(renumbered, newPoint->getAbstractPoint().get_object_id());
    EXPECT_EQ(renumbered, pointCode->getOwner().get_object_id());
    EXPECT_EQ(previous, featureCode->getOwner().get_object_id()) << "only an abstract point's code instance";
    // The image is no longer found under 5. It is found under 9, carries 9 as its own id and keeps
    // its name, so an undo would restore the point under its present number.
    EXPECT_EQ(nullptr, unit.get_before_image(previous));
    const d_ObjectC* image = unit.get_before_image(renumbered);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(renumbered, image->get_object_id());
    EXPECT_EQ("P5", dynamic_cast<const PointStandInC*>(image)->name());
}

}  // namespace
