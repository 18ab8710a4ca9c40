// Geoid and TESSEL models stored through their mappers: selected by unique
// id and by name (the name order checked against `LC_ALL=C sort`), found
// on the name index, their record bytes as the record layer keeps them,
// stored texts the objects cannot hold refused on loading, and the models
// of the global transformation set read in their own work directory after
// a storage of another directory was used by the same task.
#include "ODM_ST4JobFixture.h"
#include "ODM_ST4SortProgram.h"

#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/ODM_ST4GeoidModelExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TESSELModelExtentImpl.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4ModelMapperTests {

using ODM::GeoidModelC;
using ODM::ObjectIdC;
using ODM::TESSELModelC;

// Gives a name as UTF-8 bytes, the form in which names are compared with the output of the sort
// program.
std::string utf8(const char16_t* text)
{
    // A UTF-16 unit takes at most three bytes of UTF-8, so 32 units and the terminator fit in 97
    // bytes. A surrogate pair needs four bytes for its two units and stays within that.
    char buffer[3 * 32 + 1] = {};
    (void)ODM::WStringC<32>(text).convertToUtf8(buffer, sizeof buffer);
    return buffer;
}

// Kinds and time are the same for each model made here, so in the order tests only name and unique
// id can decide the place of a model. Callers have a transaction open.
GeoidModelC* newGeoidModel(ODM::d_DatabaseC* database, const char16_t* name, const char* fileName)
{
    return new (database, "GeoidModelC")
        GeoidModelC(name, fileName, GeoidModelC::CoordSystemKindT(2), GeoidModelC::GeodeticDatumKindT(0), 0.0);
}

// The counterpart for TESSEL models, again with fixed kind and time. The third text argument stays
// empty.
TESSELModelC* newTESSELModel(ODM::d_DatabaseC* database, const char16_t* name, const char* fileName)
{
    return new (database, "TESSELModelC") TESSELModelC(name, fileName, "", TESSELModelC::TESSELModelKindT(1), 0.0);
}

// Commits one model of each name; their unique ids in that order.
template <class T>
std::vector<std::uint32_t> commitModels(ODM::d_DatabaseC* database, const std::vector<std::u16string>& names)
{
    // Begins and commits a transaction of its own, so callers open theirs only after this returns.
    ODM::d_TransactionC transaction;
    transaction.begin();
    std::vector<ODM::d_ObjectC*> made;
    for (const std::u16string& name : names) {
        // Any type other than GeoidModelC takes the second branch, so a third model family would
        // need a branch of its own here.
        if constexpr (std::is_same_v<T, GeoidModelC>) {
            made.push_back(newGeoidModel(database, name.c_str(), "model.ggf"));
        } else {
            made.push_back(newTESSELModel(database, name.c_str(), "model.tsl"));
        }
    }
    // The ids are asked for after the checkpoint and before the commit, so the pointers in `made`
    // are used only while this transaction is open.
    transaction.checkpoint();
    std::vector<std::uint32_t> ids;
    for (const ODM::d_ObjectC* object : made) {
        ids.push_back(object->get_unique_id());
    }
    transaction.commit();
    return ids;
}

// The elements of a selection of `database`'s extent of T, in order.
template <class T>
std::vector<T*> selected(ODM::d_DatabaseC* database, ODM::SortorderEnumT order, std::int32_t key,
                         const ODM::AnyFilterC* filter = nullptr)
{
    // The caller must have a transaction open and use the returned pointers within it, as they are
    // plain pointers taken out of the references.
    ODM::d_ExtentC<T> extent(database, false);
    const ODM::SortCriterionC<T> sort(order, key);
    ODM::d_IteratorC<ODM::d_RefC<T>> iterator;
    // Called through the base class because its select takes an AnyFilterC. That lets checkOrders
    // pass a filter written for a class other than T.
    static_cast<ODM::d_Extent_BaseC&>(extent).select(filter, &sort, iterator, nullptr);
    std::vector<T*> elements;
    for (; iterator.not_done(); iterator.advance()) {
        elements.push_back(iterator.get_element().get());
    }
    return elements;
}

// Keeps the order of the selection, so a comparison of the result checks order and content at
// once.
template <class T>
std::vector<std::string> namesOf(const std::vector<T*>& models)
{
    std::vector<std::string> names;
    for (const T* model : models) {
        names.push_back(utf8(model->getName()));
    }
    return names;
}

// The counterpart of namesOf for checks by unique id, also in the order of the selection.
template <class T>
std::vector<std::uint32_t> idsOf(const std::vector<T*>& models)
{
    std::vector<std::uint32_t> ids;
    for (const T* model : models) {
        ids.push_back(model->get_unique_id());
    }
    return ids;
}

class ST4ModelMapperTest : public OdmTest::ST4JobFixture {
protected:
    // Each family selected in both indices and both directions; a filter
    // of another class changes nothing.
    template <class T>
    void checkOrders()
    {
        // Upper before lower case, digits before letters, a blank before
        // anything printable, multi-byte characters after every ASCII one.
        const std::vector<std::u16string> names = {u"zeta", u"Zeta", u"b", u"a b", u"a",      u"10",
                                                   u"9",    u"_x",   u"~", u"\u00E9clair", u"\u20ACuro", u"B"};
        // The names are committed out of name order, so a selection that fell back to unique ids
        // could not pass for one by name.
        const std::vector<std::uint32_t> ids = commitModels<T>(m_database.get(), names);
        std::vector<std::string> utf8Names;
        for (const std::u16string& name : names) {
            utf8Names.push_back(utf8(name.c_str()));
        }
        // By bytes this gives 10, 9, B, Zeta, _x, a, "a b", b, zeta, ~, then the two names that
        // begin with a multi-byte character (first bytes 0xC3 and 0xE2).
        const std::vector<std::string> expected = OdmTest::sortedInTheCLocale(utf8Names);
        // Stops here when the sort gave no usable answer, since the order checks below would then
        // compare with nothing.
        ASSERT_EQ(names.size(), expected.size()) << "LC_ALL=C sort is needed";

        ODM::d_TransactionC transaction;
        transaction.begin();
        // Sort key 1 is the name, sort key 0 the unique id.
        EXPECT_EQ(expected, namesOf(selected<T>(m_database.get(), ODM::SO_Ascending, 1)));
        // Descending is the exact reverse only because all twelve names differ. Equal names would
        // leave their order among themselves open.
        std::vector<std::string> descending(expected.rbegin(), expected.rend());
        EXPECT_EQ(descending, namesOf(selected<T>(m_database.get(), ODM::SO_Descending, 1)));
        // Sorted here, so the test does not rely on unique ids being given out in the order of
        // creation.
        std::vector<std::uint32_t> byId = ids;
        std::sort(byId.begin(), byId.end());
        EXPECT_EQ(byId, idsOf(selected<T>(m_database.get(), ODM::SO_Ascending, 0)));
        EXPECT_EQ(byId, idsOf(selected<T>(m_database.get(), ODM::SO_Ascending, 7))) << "unknown keys: unique id";
        std::reverse(byId.begin(), byId.end());
        EXPECT_EQ(byId, idsOf(selected<T>(m_database.get(), ODM::SO_Descending, 0)));
        // A filter on applications. The selection of models passes over it and still returns all
        // twelve, whereas a selection of point results refuses the same filter with error 20005.
        const ODM::ApplTypeFilterC notForModels(15000, false);
        EXPECT_EQ(expected, namesOf(selected<T>(m_database.get(), ODM::SO_Ascending, 1, &notForModels)));

        ODM::d_ExtentC<T> extent(m_database.get(), false);
        // The cardinality and a count without filter must agree with the number of names
        // committed.
        EXPECT_EQ(names.size(), extent.cardinality());
        EXPECT_EQ(names.size(), extent.count(nullptr, nullptr, nullptr));
    }

    // A find on the name index stands on the model of exactly that name.
    template <class T>
    void checkFindByName(const std::function<std::unique_ptr<T>(const char16_t*)>& probe)
    {
        // "Alpha" is the beginning of "Alphabet", so a comparison that stopped at the end of the
        // shorter name would mix up the two.
        const std::vector<std::uint32_t> ids = commitModels<T>(m_database.get(), {u"Alpha", u"Alphabet", u"Beta"});
        ODM::d_TransactionC transaction;
        transaction.begin();
        ODM::d_ExtentC<T> extent(m_database.get(), false);
        const ODM::SortCriterionC<T> byName(ODM::SO_Ascending, 1);
        ODM::d_IteratorC<ODM::d_RefC<T>> iterator;
        // The selection by name comes first, since each find below moves this same iterator.
        extent.select(nullptr, &byName, iterator, nullptr);
        // The probe is a model made outside the database that only lends its name to the search.
        const std::unique_ptr<T> beta = probe(u"Beta");
        ASSERT_TRUE(extent.get_impl()->find(iterator.get_impl(), beta.get(), &byName, 1));
        EXPECT_EQ(ids[2], iterator.get_element().get_object_id().get_unique_id());
        // "Alpha" sorts before "Beta", where the iterator now stands, so this find has to go
        // backwards. A search that only read on from the current place would miss it.
        const std::unique_ptr<T> alpha = probe(u"Alpha");
        ASSERT_TRUE(extent.get_impl()->find(iterator.get_impl(), alpha.get(), &byName, 1));
        EXPECT_EQ(ids[0], iterator.get_element().get_object_id().get_unique_id());
        // The next name after "Alph" is "Alpha". A find that settled for the next greater name
        // would stand there, but it must fail and leave the iterator at its end.
        const std::unique_ptr<T> prefix = probe(u"Alph");
        EXPECT_FALSE(extent.get_impl()->find(iterator.get_impl(), prefix.get(), &byName, 1));
        EXPECT_FALSE(iterator.not_done());
    }
};

TEST_F(ST4ModelMapperTest, GeoidModelsSelectByUniqueIdAndByNameInTheOrderOfTheCLocale)
{
    checkOrders<GeoidModelC>();
}

TEST_F(ST4ModelMapperTest, TESSELModelsSelectByUniqueIdAndByNameInTheOrderOfTheCLocale)
{
    checkOrders<TESSELModelC>();
}

TEST_F(ST4ModelMapperTest, AFindOnTheNameIndexStandsOnlyOnTheModelOfThatName)
{
    {
        // Each block ends its trace before the next begins, so a failure names the right family.
        SCOPED_TRACE("geoid");
        checkFindByName<GeoidModelC>([](const char16_t* name) {
            return std::make_unique<GeoidModelC>(name, "", GeoidModelC::CoordSystemKindT(2),
                                                 GeoidModelC::GeodeticDatumKindT(0), 0.0);
        });
    }
    {
        SCOPED_TRACE("TESSEL");
        checkFindByName<TESSELModelC>([](const char16_t* name) {
            // Kind and file name differ from those of the stored models (kind 1, "model.tsl"), so
            // a match shows that the name alone decides.
            return std::make_unique<TESSELModelC>(name, "", "", TESSELModelC::TESSELModelKindT(0), 0.0);
        });
    }
}

TEST_F(ST4ModelMapperTest, RecordsKeepTheLowBytesOfTheKindsAndTheGeoidRecordAlwaysHoldsTwoAfterThem)
{
    ObjectIdC geoidId, tesselId;
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        // Both kinds exceed one byte and differ in their low bytes: 0x104 must be kept as 0x04 and
        // 0x2FE as 0xFE, so exchanged fields would show too.
        auto* geoid = new (m_database.get(), "GeoidModelC")
            GeoidModelC(u"G", "", GeoidModelC::CoordSystemKindT(0x104), GeoidModelC::GeodeticDatumKindT(0x2FE), 5.0);
        auto* tessel = new (m_database.get(), "TESSELModelC")
            TESSELModelC(u"T", "", "", TESSELModelC::TESSELModelKindT(0x1FF), 6.0);
        transaction.checkpoint();
        // The ids outlive this block, while the objects are used only inside its transaction.
        geoidId = geoid->get_object_id();
        tesselId = tessel->get_object_id();
        transaction.commit();
    }
    // From here the record layer is called directly, below the objects, in a transaction of the
    // storage itself. The object transaction above has to be over by then.
    storage().beginTransaction(false);
    ST4_ITERATORSTATE state{};
    ST4_GEOIDMODEL geoidRecord{};
    // Only the key field is set. The find fills in the rest of the record.
    geoidRecord.ulGeoidNum = geoidId.get_unique_id();
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), geoidRecord, state, ST4_KEY_GEOID_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(0xFE, geoidRecord.ucAttr1) << "datum kind";
    EXPECT_EQ(0x04, geoidRecord.ucAttr2) << "system kind";
    EXPECT_EQ(2, geoidRecord.ucAttr3);
    EXPECT_EQ(5.0, geoidRecord.dTime);
    // The state belonged to the search for the geoid record and is cleared before another kind of
    // record is searched.
    state = {};
    ST4_TESSEL tesselRecord{};
    tesselRecord.ulTesselNum = tesselId.get_unique_id();
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), tesselRecord, state, ST4_KEY_TESSEL_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(0xFF, tesselRecord.ucAttr);
    // The byte after the kinds is never read: another value loads the same.
    geoidRecord.ucAttr3 = 9;
    // The record still holds everything the find read, so the update changes the one byte from 2
    // to 9 and leaves the others as they were.
    ASSERT_EQ(ST4_OK, ST4_Update(handle(), geoidRecord));
    storage().commitTransaction();

    ODM::d_TransactionC transaction;
    transaction.begin();
    const GeoidModelC* geoid = ODM::d_RefC<GeoidModelC>(geoidId).get();
    // The high byte is gone after loading: the system kind made as 0x104 comes back as 4.
    EXPECT_EQ(4, geoid->getSystemKind());
    EXPECT_EQ(0xFE, geoid->getDatumKind());
    EXPECT_EQ(0xFF, ODM::d_RefC<TESSELModelC>(tesselId).get()->getModelKind());
}

TEST_F(ST4ModelMapperTest, StoredTextsTheModelsCannotHoldAreRefusedOnLoading)
{
    // One stored text: `store` adds the record under the given number and returns the record
    // layer's answer, and `code` is the error that loading it must raise.
    struct CaseT {
        const char* what;
        std::function<short(std::uint32_t)> store;
        ODM::DomainClassIDEnumT classId;
        unsigned long code;
    };
    // One character more than a model name may have. The TESSEL case uses the same text.
    const std::string overName(GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE + 1, 'N');
    const CaseT cases[] = {
        {"geoid name of 33 characters",
         [&](std::uint32_t n) {
             ST4_GEOIDMODEL r{};
             r.ulGeoidNum = n;
             std::strcpy(r.szName, overName.c_str());
             return ST4_Add(handle(), r);
         },
         ODM::DCI_GeoidModel, 20027},
        {"geoid name cut in a character",
         [&](std::uint32_t n) {
             ST4_GEOIDMODEL r{};
             r.ulGeoidNum = n;
             // The last two bytes begin a three-byte character whose third byte is absent. The
             // text is short enough, so the error is that of the conversion (30009) and not that
             // of the length (20027).
             std::strcpy(r.szName, "AB\xE2\x82");
             return ST4_Add(handle(), r);
         },
         ODM::DCI_GeoidModel, 30009},
        {"TESSEL name of 33 characters",
         [&](std::uint32_t n) {
             ST4_TESSEL r{};
             r.ulTesselNum = n;
             std::strcpy(r.szName, overName.c_str());
             return ST4_Add(handle(), r);
         },
         ODM::DCI_TESSELModel, 20027},
    };
    std::uint32_t number = 100;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases are stored under 101, 102 and 103, so each load meets only the record of its
        // own case.
        ++number;
        storage().beginTransaction(false);
        // The record layer takes these texts without complaint. The refusal comes only when an
        // object is made from the record.
        ASSERT_EQ(ST4_OK, c.store(number));
        storage().commitTransaction();
        ODM::d_TransactionC transaction;
        transaction.begin();
        // The reference is built from database, class and number alone, since no object was ever
        // made for this record.
        EXPECT_EQ(c.code, OdmTest::dbErrorOf([&] {
                      (void)ODM::d_Ref_AnyC(ObjectIdC(m_database->get_database_ref(), c.classId, number)).get_object();
                  }));
    }
}

// The global transformation sets of two work directories, each open in a
// storage of its own; the models of the first are read in one transaction
// of the task right after it began its transaction in the second, which
// left the record layer in the second directory.
class ST4GlobalSetModelTest : public ::testing::Test {
protected:
    // The connection is declared before the database, so the database, which uses it, is destroyed
    // first.
    struct SetT {
        // The order counts: the storage type is chosen before connecting, and the database gets
        // its connection before it is opened.
        explicit SetT(const std::string& work)
        {
            EXPECT_TRUE(connection.selectStorageType(nullptr));
            connection.connect(work.c_str());
            database = std::make_unique<ODM::d_DatabaseC>(ODM::ST4StorageC::c_globalTrafoSetName);
            database->use_connection(&connection);
            database->open(ODM::ST4StorageC::c_globalTrafoSetName, ODM::AS_Read_Write);
        }
        ODM::ConnectionC connection;
        std::unique_ptr<ODM::d_DatabaseC> database;
    };

    // Runs `check` in a transaction that enlisted the near set and then
    // the far one.
    void afterTheFarSet(const std::function<void()>& check)
    {
        // Each call has a transaction of its own, so that `check` is the first to read after the
        // far set was enlisted.
        ODM::d_TransactionC transaction;
        transaction.begin();
        transaction.enlist_database(m_near.database->get_database_ref());
        // Enlisted last on purpose. With the two exchanged, the record layer would already be in
        // the near directory and the checks would show nothing.
        transaction.enlist_database(m_far.database->get_database_ref());
        check();
    }

    // Declared before the two sets that lie in it, so the directory is made first and removed
    // last.
    TestSupport::TempDir m_dir{"st4global"};
    SetT m_near{(m_dir / "near").string()};
    SetT m_far{(m_dir / "far").string()};
};

TEST_F(ST4GlobalSetModelTest, ModelsOfTheGlobalSetAreReadInItsOwnDirectoryAfterAnotherDirectorysStorageWasUsed)
{
    // One model of each class here against two in the far set: a wrong directory shows in the
    // counts as well as in the names.
    const std::vector<std::uint32_t> nearGeoids = commitModels<GeoidModelC>(m_near.database.get(), {u"NearGeoid"});
    const std::vector<std::uint32_t> nearTessels = commitModels<TESSELModelC>(m_near.database.get(), {u"NearTessel"});
    // The far set holds more models, the first under the same unique ids.
    (void)commitModels<GeoidModelC>(m_far.database.get(), {u"FarGeoid", u"FarGeoid2"});
    (void)commitModels<TESSELModelC>(m_far.database.get(), {u"FarTessel", u"FarTessel2"});

    ODM::d_DatabaseC* nearSet = m_near.database.get();
    const ODM::DatabaseRefC nearRef = nearSet->get_database_ref();
    afterTheFarSet([&] {
        // The same id exists in the far set too, so a read in the wrong directory would not fail
        // but return "FarGeoid". Hence the check of the name.
        const GeoidModelC* model = ODM::d_RefC<GeoidModelC>(ObjectIdC(nearRef, ODM::DCI_GeoidModel, nearGeoids[0])).get();
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(u"NearGeoid", std::u16string(model->getName()));
    });
    afterTheFarSet([&] {
        const TESSELModelC* model =
            ODM::d_RefC<TESSELModelC>(ObjectIdC(nearRef, ODM::DCI_TESSELModel, nearTessels[0])).get();
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(u"NearTessel", std::u16string(model->getName()));
    });
    // The far set would answer 2 here.
    afterTheFarSet([&] { EXPECT_EQ(1u, ODM::d_ExtentC<GeoidModelC>(nearSet, false).cardinality()); });
    afterTheFarSet([&] { EXPECT_EQ(1u, ODM::d_ExtentC<TESSELModelC>(nearSet, false).cardinality()); });
    afterTheFarSet([&] {
        // Read in the far directory, this would give FarGeoid and FarGeoid2.
        EXPECT_EQ(std::vector<std::string>{"NearGeoid"},
                  namesOf(selected<GeoidModelC>(nearSet, ODM::SO_Ascending, 1)));
    });
    // The same by descending unique id, so both sort keys are covered.
    afterTheFarSet([&] {
        EXPECT_EQ(std::vector<std::string>{"NearTessel"},
                  namesOf(selected<TESSELModelC>(nearSet, ODM::SO_Descending, 0)));
    });
}

}  // namespace ST4ModelMapperTests
