// Applications stored through their mapper in a real job: committed by the
// object layer, read back field by field after reopening, selected through
// their extent in every order with the record filter their filters map to.
#include "ODM_ST4MapperFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using ODM::ApplicationC;
using ODM::DCI_Application;
using ODM::ObjectIdC;

// Domain kind 2 is bit 2 in a domain filter's mask, so `1u << 2` lets these applications pass and
// `1u << 1` lets none of them pass. The filter tests below depend on this value.
constexpr auto kDomain = ApplicationC::ApplDomainKindT(2);
// Thirty-two characters of three UTF-8 bytes each: the longest identifier.
const std::u16string kLongestApplId(ApplicationC::MAX_APPL_ID_SIZE, u'\u20AC');

// Callers release() the result straight into setGenericSettings or setGenericResult, so the
// unique_ptr owns the block only until the application is given it. Different values (7 and -9, or
// n and -n) keep the two blocks of one application apart, so exchanging them would show.
std::unique_ptr<ODM::GenericResultC> blockHolding(std::int32_t value)
{
    auto block = std::make_unique<ODM::GenericResultC>("block", ApplicationC::c_blockCapacity);
    block->setVariant("v", ODM::VariantC(ODM::VariantC::VT_Long, value));
    return block;
}

// Wraps the mapper fixture for applications. The tests write through commitApplications or their
// own transaction, then read back either one object with load or a whole selection with selected.
class ST4ApplicationMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // The record layer counts the finds and reads of application records
    // while a test runs.
    ST4ApplicationMapperTest() { ST4_CountReadsOf(ST4_APPLICATION::c_recordType); }
    // The record type being counted is handed to a free function and so outlives this object.
    // Setting it back to 0 keeps one test's counting from running on into the next.
    ~ST4ApplicationMapperTest() override { ST4_CountReadsOf(0); }

    // Commits `count` applications numbered 1 .. count (identifier "A<n>",
    // type 15000 + n % types, creation time n); their unique ids.
    std::vector<std::uint32_t> commitApplications(std::uint32_t count, std::uint32_t types = 1)
    {
        // commit returns the unique ids in the order of the vector the lambda returns, so element
        // n - 1 of the result belongs to application "A<n>". Tests that index the ids rely on
        // this.
        return commit([&] {
            std::vector<ODM::d_ObjectC*> created;
            for (std::uint32_t n = 1; n <= count; ++n) {
                const std::string digits = std::to_string(n);
                // The digits are plain ASCII, so widening them one by one gives valid UTF-16.
                const std::u16string id = u"A" + std::u16string(digits.begin(), digits.end());
                // With types = 3, numbers 1, 2, 3 get types 15001, 15002, 15000 and the cycle
                // repeats. With the default of 1 every application has type 15000.
                auto* application =
                    new (m_database.get(), "ApplicationC") ApplicationC(id.c_str(), kDomain, 15000 + n % types);
                // Creation times rise with the number, so sorting by time gives the same sequence
                // as sorting by number.
                application->setCreationTime(double(n));
                created.push_back(application);
            }
            return created;
        });
    }

    // Hides the fixture's template of the same name, so the tests can write load(id) without
    // naming the class.
    ApplicationC* load(std::uint32_t uniqueId) { return ST4MapperFixture::load<ApplicationC>(uniqueId); }

    // The identifiers' numbers of the elements, in iteration order.
    std::vector<std::uint32_t> selected(const ODM::FilterC<ApplicationC>* filter, ODM::SortorderEnumT order,
                                        std::int32_t key = 0)
    {
        ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
        const ODM::SortCriterionC<ApplicationC> sort(order, key);
        ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
        extent.select(filter, &sort, iterator, nullptr);
        std::vector<std::uint32_t> numbers;
        for (; iterator.not_done(); iterator.advance()) {
            // Drops the leading letter and parses the rest, so "A12" gives 12. This works only for
            // identifiers made of one letter and ASCII digits; stoul throws for one with no digit
            // after the first character.
            numbers.push_back(std::uint32_t(std::stoul(std::string(
                iterator.get_element()->getApplId() + 1,
                iterator.get_element()->getApplId() + std::char_traits<char16_t>::length(iterator.get_element()->getApplId())))));
        }
        return numbers;
    }
};

// Sets each plain field to a value of its own, so that a field lost or swapped on the way to the
// file or back shows up. Instrument information and setup are left unset and must come back as
// null references.
TEST_F(ST4ApplicationMapperTest, ACommittedApplicationReadsBackFieldByFieldAfterReopening)
{
    begin();
    // 40000 does not fit a signed sixteen-bit number, so a type narrowed that way anywhere on the
    // path would come back changed.
    auto* application = new (m_database.get(), "ApplicationC") ApplicationC(kLongestApplId.c_str(), kDomain, 40000);
    // Four different bytes, so a version stored in the wrong byte order would not compare equal.
    application->setVersion(0x01020304);
    application->modifyApplInfoFlag(0x5, 0);
    application->modifyLinkedObjectStatus(0x4F, 0);
    // Both times are whole numbers plus a binary fraction (.5 and .25), which a double holds
    // exactly, so they can be compared with EXPECT_EQ below.
    application->setCreationTime(61234.5);
    application->setModificationTime(61235.25);
    application->setGenericSettings(blockHolding(7).release());
    application->setGenericResult(blockHolding(-9).release());
    // Copied before anything is stored, so the comparison at the end is against the values set
    // here and not against anything the mapper may have touched.
    const ApplicationC expected(*application);
    m_transaction->checkpoint();  // gives the application its id
    // The id is only there after the checkpoint, and it is read while the transaction holding the
    // object is still open.
    const std::uint32_t uniqueId = application->get_unique_id();
    m_transaction->commit();
    // After reopening, the object can no longer be answered from memory, so the load below has to
    // go through the stored record.
    reopen();

    begin();
    ApplicationC* loaded = load(uniqueId);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(kLongestApplId, std::u16string(loaded->getApplId()));
    EXPECT_EQ(0x01020304u, loaded->getVersion());
    EXPECT_EQ(kDomain, loaded->getApplDomainKind());
    EXPECT_EQ(40000u, loaded->getApplType());
    EXPECT_EQ(0x5u, loaded->getApplInfoFlag());
    EXPECT_EQ(0x4Fu, loaded->getLinkedObjectStatus());
    EXPECT_EQ(61234.5, loaded->getCreationTime());
    EXPECT_EQ(61235.25, loaded->getModificationTime());
    EXPECT_TRUE(loaded->getInstrumentInfo().is_null());
    EXPECT_TRUE(loaded->getInstrumentSetup().is_null());
    ASSERT_NE(nullptr, loaded->peekGenericSettings());
    ASSERT_NE(nullptr, loaded->peekGenericResult());
    EXPECT_TRUE(loaded->isEqual(expected, false));
}

// Looks at the stored record itself before the object, since an object without blocks alone would
// not show whether empty parts had been written for it.
TEST_F(ST4ApplicationMapperTest, AnApplicationWithoutBlocksStoresNoPartsAndReadsBackWithout)
{
    const std::uint32_t uniqueId = commitApplications(1).front();
    ST4_APPLICATION record{};
    ST4_ITERATORSTATE state{};
    // The record carries the search key into the find: the application number, which is the
    // object's unique id.
    record.ulApplNum = uniqueId;
    begin();
    ASSERT_EQ(0, ST4_Find(handle(), record, state, ST4_KEY_APPL_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(0, record.usBlobLen);
    EXPECT_EQ(0, record.usBlobLen2);
    ApplicationC* loaded = load(uniqueId);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(nullptr, loaded->peekGenericSettings());
    EXPECT_EQ(nullptr, loaded->peekGenericResult());
}

// Writes records whose identifier bytes cannot become a valid identifier, then loads them through
// the mapper, which must raise an error and not hand out a shortened or altered text.
TEST_F(ST4ApplicationMapperTest, StoredIdentifiersThatDoNotDecodeAreRefused)
{
    struct CaseT {
        std::string storedId;
        unsigned long code;
    };
    // (A text filling the whole field without terminator the record layer
    // refuses to store.)
    const CaseT cases[] = {
        {std::string(33, 'A'), 20027},
        {"AB\xE2\x82", 30009},
    };
    // Incremented before use, so the cases store applications 101 and 102 and the second add does
    // not meet the key of the first.
    std::uint32_t number = 100;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.storedId.size());
        ST4_APPLICATION record{};
        record.ulApplNum = ++number;
        // The copy is limited to the field's size, and the zeroed record supplies the terminator
        // after the shorter text.
        std::memcpy(record.szApplId, c.storedId.data(), std::min(c.storedId.size(), sizeof record.szApplId));
        // The record is added in a transaction of the storage itself, past the object layer,
        // because the identifier has to reach the file without being converted from UTF-16.
        storage().beginTransaction(false);
        ASSERT_EQ(0, ST4_Add(handle(), record));
        storage().commitTransaction();
        begin();
        EXPECT_EQ(c.code, OdmTest::dbErrorOf([&] { (void)load(number); }));
        // Drops the object layer's transaction before the next case begins one directly on the
        // storage.
        m_transaction.reset();
    }
}

// Making a reference only combines the database, the class id and the unique id. The record is
// looked up at the first dereference, so an id with no record is noticed there and not when the
// reference is made.
TEST_F(ST4ApplicationMapperTest, AnExtentMakesAReferenceToAUniqueIdWithoutReadingThatLoadsWhenDereferenced)
{
    const std::vector<std::uint32_t> uniqueIds = commitApplications(3);
    reopen();  // nothing loaded, nothing cached
    begin();
    const ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    const ST4_READCOUNTS before = ST4_CountedReads();
    ODM::d_RefC<ApplicationC> second = extent.create_ref_for_unique_id(uniqueIds[1]);
    // An id 1000 past the last one committed, which no record has. Making the reference still
    // succeeds.
    ODM::d_RefC<ApplicationC> absent = extent.create_ref_for_unique_id(uniqueIds[2] + 1000);
    EXPECT_EQ(before, ST4_CountedReads()) << "a record was read for a reference";
    EXPECT_TRUE(second.get_object_id() == ObjectIdC(m_database->get_database_ref(), DCI_Application, uniqueIds[1]));
    ASSERT_NE(nullptr, second.get());
    EXPECT_EQ(std::u16string(u"A2"), second->getApplId());
    // The missing record is reported here, by an error and not by a null pointer.
    EXPECT_EQ(30002u, OdmTest::dbErrorOf([&] { (void)absent.get(); }));
}

// Compares whole sequences, so a repeated, missing or misplaced application anywhere in the 12000
// fails the test, which a bare count would not ensure.
TEST_F(ST4ApplicationMapperTest, TwelveThousandApplicationsComeOnceEachInOrderBothWays)
{
    commitApplications(12000, 7);
    begin();
    std::vector<std::uint32_t> ascending(12000);
    for (std::uint32_t i = 0; i < 12000; ++i) {
        ascending[i] = i + 1;
    }
    EXPECT_EQ(ascending, selected(nullptr, ODM::SO_Ascending));
    // The descending walk must be the exact mirror of the ascending one.
    EXPECT_EQ(std::vector<std::uint32_t>(ascending.rbegin(), ascending.rend()), selected(nullptr, ODM::SO_Descending));
    // By creation time (sort key 2) as by number.
    EXPECT_EQ(ascending, selected(nullptr, ODM::SO_Ascending, 2));
}

// Rounds of commits that add, change and delete applications, each round
// followed by the walks and lookups a model of the records (a map by unique
// id) predicts: every order the index gives, each element loaded with the
// fields it was given, a deleted application not found.
// Some of the applications refer to an instrument, changed or dropped by
// later commits; the others to none.
TEST_F(ST4ApplicationMapperTest, CommitsWalksAndLookupsAgreeWithAModelOfTheApplications)
{
    // What the model expects of one application. The unique id is the map's key and so is not
    // repeated here.
    struct FieldsT {
        std::u16string applId;
        std::uint32_t type;
        double created;
        std::uint32_t instrument = 0;  // the unique id of the instrument information, 0 for none
    };
    std::map<std::uint32_t, FieldsT> model;
    // Fixed seeds make the drawn numbers the same in each run.
    std::mt19937 random(125);
    // A generator of its own for the instruments, so that drawing them does not shift the sequence
    // from which the types, times and picked applications come.
    std::mt19937 referring(126);
    // Committed first, because the applications refer to the instruments by unique id and an
    // instrument has none until it is stored.
    const std::vector<std::uint32_t> instruments = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (int i = 0; i < 3; ++i) {
            made.push_back(new (m_database.get(), "InstrumentInfoC") ODM::InstrumentInfoC());
        }
        return made;
    });
    // An instrument of the three, or none, set on `application`.
    const auto referTo = [&](ApplicationC& application, FieldsT& fields) {
        // Draws 0 to 4: 0, 1 and 2 choose one of the three instruments, 3 and 4 choose none.
        // Setting the null reference also takes away an instrument the application had before.
        const std::uint32_t pick = referring() % 5;
        fields.instrument = pick < 3 ? instruments[pick] : 0;
        application.setInstrumentInfo(fields.instrument != 0 ? refTo<ODM::InstrumentInfoC>(fields.instrument)
                                                             : ODM::d_RefC<ODM::InstrumentInfoC>());
    };
    // Compares a loaded application with its model entry; the id is there only to label a failure.
    // EXPECT, not ASSERT, lets the remaining fields be reported too.
    const auto expectFields = [](const FieldsT& fields, const ApplicationC& application, std::uint32_t id) {
        EXPECT_EQ(fields.applId, std::u16string(application.getApplId())) << id;
        EXPECT_EQ(fields.type, application.getApplType()) << id;
        EXPECT_EQ(fields.created, application.getCreationTime()) << id;
        // A null reference yields unique id 0, the same value the model uses for no instrument, so
        // one comparison covers both cases.
        EXPECT_EQ(fields.instrument, application.getInstrumentInfo().get_object_id().get_unique_id()) << id;
        EXPECT_TRUE(application.getInstrumentSetup().is_null()) << id;
    };
    // Runs on through all the rounds, so the identifiers go from M1 to M2400 (six rounds of 400)
    // and none is used twice.
    std::uint32_t made = 0;
    // Needs a model that is not empty: with size 0 the upper bound, size() - 1, would wrap round
    // to the largest size_t.
    const auto pick = [&] {
        auto at = model.begin();
        std::advance(at, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random));
        return at->first;
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Filled while the commit below builds its objects and carried over into the model only
        // once it has returned. Until then `model` holds the state of the round before, from which
        // pick draws.
        std::vector<std::uint32_t> deleted;
        std::map<std::uint32_t, FieldsT> changed;
        std::vector<FieldsT> given;  // of the applications added, in turn
        const std::vector<std::uint32_t> added = commit([&] {
            // The first round has nothing to change or delete yet, so the condition on `round`
            // keeps pick from being called on an empty model.
            for (int i = 0; i < 20 && round > 0; ++i) {
                const std::uint32_t id = pick();
                // An application is touched at most once in a round. Without this check one
                // already deleted could be changed, or one already changed be deleted and then put
                // back into the model as changed.
                if (changed.count(id) != 0 || std::find(deleted.begin(), deleted.end(), id) != deleted.end()) {
                    continue;
                }
                // Even turns delete, odd turns change, so a round does at most ten of each; a
                // skipped turn is not made up for.
                if (i % 2 == 0) {
                    refTo<ApplicationC>(id).delete_object();
                    deleted.push_back(id);
                    continue;
                }
                ApplicationC* application = load(id);
                // Starts from the known values, so what this change leaves alone, such as the
                // identifier, is still expected afterwards.
                FieldsT fields = model.at(id);
                fields.type = 15000 + std::uint32_t(random() % 4);
                fields.created = double(random() % 100);
                application->setApplType(fields.type);
                application->setCreationTime(fields.created);
                // About half of the changes draw the instrument anew, so the others check that a
                // change of type and time keeps the reference as it was.
                if (referring() % 2 == 0) {
                    referTo(*application, fields);
                }
                changed[id] = fields;
            }
            // Only new applications go into the returned vector, so `added` holds their ids alone
            // and runs parallel to `given`.
            std::vector<ODM::d_ObjectC*> created;
            for (int i = 0; i < 400; ++i) {
                const std::string digits = std::to_string(++made);
                // A braced list is evaluated from left to right, so the type is drawn before the
                // time with every compiler. The instrument keeps its default of 0.
                FieldsT fields{u"M" + std::u16string(digits.begin(), digits.end()),
                               15000 + std::uint32_t(random() % 4), double(random() % 100)};
                auto* application = new (m_database.get(), "ApplicationC")
                    ApplicationC(fields.applId.c_str(), kDomain, fields.type);
                application->setCreationTime(fields.created);
                // One new application in four goes through referTo, and three in five of those get
                // an instrument: about 60 of the 400.
                if (referring() % 4 == 0) {
                    referTo(*application, fields);
                }
                created.push_back(application);
                // Moved only here, after the constructor has used the identifier and referTo has
                // recorded the instrument.
                given.push_back(std::move(fields));
            }
            return created;
        });
        // Deleted ids leave the model before the new ones enter it. A new application given the id
        // of one deleted in the same round would therefore be accepted by the emplace, but it
        // would fail the check of the deleted ids at the end of the round.
        for (const std::uint32_t id : deleted) {
            model.erase(id);
        }
        for (const auto& [id, fields] : changed) {
            model[id] = fields;
        }
        ASSERT_EQ(given.size(), added.size());
        for (std::size_t i = 0; i < added.size(); ++i) {
            ASSERT_TRUE(model.emplace(added[i], given[i]).second) << "unique id " << added[i] << " given twice";
        }
        // Odd rounds walk from a cold start. Even rounds walk the database as the commit left it,
        // so both ways of finding an element are covered.
        if (round % 2 == 1) {
            reopen();  // nothing loaded, nothing cached
        }
        begin();
        // The orders: by number both ways, by type (equal types by number).
        std::vector<std::uint32_t> byNumber;
        for (const auto& entry : model) {
            byNumber.push_back(entry.first);
        }
        std::vector<std::uint32_t> byType = byNumber;
        // The input is already in order of number and the sort is stable, so applications of equal
        // type stay in that order, as the walk by type must give them.
        std::stable_sort(byType.begin(), byType.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return model.at(a).type < model.at(b).type; });
        ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
        // Returns the ids in walking order and checks the fields of each element on the way, so
        // the comparisons after it only need to look at the sequence.
        const auto walk = [&](ODM::SortorderEnumT order, std::int32_t key) {
            const ODM::SortCriterionC<ApplicationC> sort(order, key);
            ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
            extent.select(nullptr, &sort, iterator, nullptr);
            std::vector<std::uint32_t> ids;
            for (; iterator.not_done(); iterator.advance()) {
                const ApplicationC& application = *iterator.get_element().get();
                const std::uint32_t id = application.get_unique_id();
                ids.push_back(id);
                const auto found = model.find(id);
                if (found == model.end()) {
                    // An ASSERT cannot be used here: it returns without a value, and this lambda
                    // returns a vector. The id has already been noted, so the comparison of the
                    // sequence fails as well.
                    ADD_FAILURE() << "application " << id << " is not in the model";
                    continue;
                }
                expectFields(found->second, application, id);
            }
            return ids;
        };
        EXPECT_EQ(byNumber, walk(ODM::SO_Ascending, 0));
        EXPECT_EQ(std::vector<std::uint32_t>(byNumber.rbegin(), byNumber.rend()), walk(ODM::SO_Descending, 0));
        // Sort key 1 is the type; key 0 above is the number.
        EXPECT_EQ(byType, walk(ODM::SO_Ascending, 1));
        m_transaction->commit();
        // Lookups by unique id, from a cold start.
        reopen();
        begin();
        for (const auto& [id, fields] : model) {
            const ApplicationC* application = load(id);
            ASSERT_NE(nullptr, application) << id;
            expectFields(fields, *application, id);
        }
        // Covers the applications deleted in this round. Any error will do, since the test asks
        // only that the load does not succeed.
        for (const std::uint32_t id : deleted) {
            EXPECT_NE(0u, OdmTest::dbErrorOf([&] { (void)load(id); })) << "deleted " << id;
        }
        m_transaction->commit();
        m_transaction.reset();
    }
}

// Inside one transaction a walk hands out the objects the transaction holds:
// the one it changed (not the stored record), null for one it deleted, and
// after a checkpoint the very objects it added; a second walk the same
// objects again. Each is checked against a map of what the transaction did.
TEST_F(ST4ApplicationMapperTest, AWalkInsideTheTransactionAgreesWithAModelOfItsOwnChanges)
{
    // One application as the transaction should see it. `object` stays null until a walk or the
    // creation has shown which object the transaction holds, and from then on the same pointer is
    // required.
    struct ExpectedT {
        std::uint32_t type;
        const ApplicationC* object = nullptr;  // the transaction's, when known
        bool deleted = false;
    };
    std::map<std::uint32_t, ExpectedT> model;
    for (const std::uint32_t id : commitApplications(3000, 4)) {
        model[id] = {15000 + id % 4};  // commitApplications numbers them from 1, in turn
    }
    std::mt19937 random(1250);
    begin();
    // Steps through the extent and the model side by side; both run in order of unique id. The
    // model is an output too: each object met is written into it, so the first walk records the
    // pointers and later ones compare with them.
    const auto walk = [&](const char* when) {
        SCOPED_TRACE(when);
        ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
        const ODM::SortCriterionC<ApplicationC> sort(ODM::SO_Ascending, 0);
        ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
        extent.select(nullptr, &sort, iterator, nullptr);
        auto expected = model.begin();
        for (; iterator.not_done(); iterator.advance(), ++expected) {
            const ODM::d_RefC<ApplicationC> element = iterator.get_element();
            // Checked before `expected` is read, as it may have reached the end of the map. A
            // failing ASSERT leaves only this lambda, not the test.
            ASSERT_NE(model.end(), expected) << "more elements than applications";
            // The reference knows its id without its object, so even a deleted application is
            // checked for its place in the order.
            ASSERT_EQ(expected->first, element.get_object_id().get_unique_id());
            const ApplicationC* application = element.get();
            if (expected->second.deleted) {
                EXPECT_EQ(nullptr, application) << expected->first;
                // The loop header still moves both the iterator and `expected` on, so skipping a
                // deleted application does not put the two out of step.
                continue;
            }
            ASSERT_NE(nullptr, application) << expected->first;
            EXPECT_EQ(expected->second.type, application->getApplType()) << expected->first;
            if (expected->second.object != nullptr) {
                EXPECT_EQ(expected->second.object, application) << "another object for " << expected->first;
            }
            expected->second.object = application;
        }
        EXPECT_EQ(model.end(), expected) << "fewer elements than applications";
    };
    walk("before any change");
    for (int i = 0; i < 200; ++i) {
        // Draws from 1 to 3000, the ids just committed. The same one may come up again, so an
        // application can be changed several times or be deleted after a change.
        const std::uint32_t id = 1 + std::uint32_t(random() % 3000);
        ExpectedT& expected = model.at(id);
        if (expected.deleted) {
            continue;
        }
        if (i % 3 == 0) {
            refTo<ApplicationC>(id).delete_object();
            // The object pointer is dropped with the deletion, and the entry stays: until the
            // checkpoint the walk still comes to this application and has to yield null for it.
            expected = {expected.type, nullptr, true};
            continue;
        }
        ApplicationC* application = load(id);
        // The first walk has already made an object for every application, so this load must
        // return that one and not build a second.
        ASSERT_EQ(expected.object, application) << "loaded twice, another object: " << id;
        // New types lie between 16000 and 16099, the stored ones between 15000 and 15003. A walk
        // that showed the stored record in place of the changed object would always be noticed.
        expected.type = 16000 + std::uint32_t(random() % 100);
        application->setApplType(expected.type);
    }
    walk("after changes and deletes");
    // Repeated with nothing changed in between, to see that walking itself neither replaces the
    // objects nor loses the changes.
    walk("again");
    std::vector<ApplicationC*> created;
    for (int i = 0; i < 500; ++i) {
        // All 500 share the identifier "N". Only the type, 17000 + i, tells them apart, and it
        // ties each id to its creation index below.
        created.push_back(new (m_database.get(), "ApplicationC") ApplicationC(u"N", kDomain, 17000 + i));
    }
    m_transaction->checkpoint();  // the changes stored, the new applications numbered
    // The new objects have unique ids only after the checkpoint. Their pointers go into the model
    // with them, so the next walk must hand out these very objects.
    for (std::size_t i = 0; i < created.size(); ++i) {
        const std::uint32_t id = created[i]->get_unique_id();
        ASSERT_TRUE(model.emplace(id, ExpectedT{17000 + std::uint32_t(i), created[i]}).second) << id;
    }
    // Once the deletes are stored, the walk no longer comes to those applications at all, so their
    // entries must leave the model or the two would get out of step.
    for (auto entry = model.begin(); entry != model.end();) {
        entry = entry->second.deleted ? model.erase(entry) : std::next(entry);
    }
    walk("after a checkpoint");
    m_transaction->commit();
    m_transaction.reset();
    reopen();
    // The pointers belong to the transaction that has ended. Cleared, they let the next walk
    // record its own objects while the types are still compared, now with what was stored.
    for (auto& [id, expected] : model) {
        expected.object = nullptr;
    }
    begin();
    walk("in the next transaction");
    m_transaction->commit();
}

// A walk builds each element from the image its step left in the storage's
// cache, whose buffers and parts the later steps take over: the objects keep
// what was stored (identifiers of one to three bytes a character, the
// longest among them, each block or none) once the cache has moved on, and
// so do the same applications read again from the file in that transaction,
// each in place of the object the walk made.
TEST_F(ST4ApplicationMapperTest, ElementsBuiltFromTheCachedImageKeepTheStoredValuesOnceTheCacheMovesOn)
{
    std::map<std::uint32_t, std::unique_ptr<ApplicationC>> model;  // transient copies, by unique id
    {
        std::vector<ApplicationC*> created;
        // Copies in the order of `created`, held here until the checkpoint has given the ids under
        // which the model keeps them.
        std::vector<std::unique_ptr<ApplicationC>> copies;
        begin();
        for (std::uint32_t n = 0; n < 40; ++n) {
            const std::string digits = std::to_string(n);
            const std::u16string number(digits.begin(), digits.end());
            // The remainder by 3 chooses the width of the characters: 0 gives the longest
            // identifier, 1 a text starting with a two-byte character, such as n = 4 with the
            // number 4 at its end, and 2 plain ASCII such as "A5".
            const std::u16string applId =
                n % 3 == 0 ? kLongestApplId : (n % 3 == 1 ? u"\u00DCbung " + number : u"A" + number);
            auto* application =
                new (m_database.get(), "ApplicationC") ApplicationC(applId.c_str(), kDomain, 15000 + n);
            application->setVersion(n);
            application->modifyApplInfoFlag(n, 0);
            application->setCreationTime(60000.0 + n);
            application->setModificationTime(n / 7.0);
            // Together with the test for 5 below this gives each combination: n = 0 has both
            // blocks, 2 only settings, 5 only a result, 1 neither. Neighbours in the walk
            // therefore differ in their parts, and one left over from another step would show.
            if (n % 2 == 0) {
                application->setGenericSettings(blockHolding(std::int32_t(n)).release());
            }
            if (n % 5 == 0) {
                application->setGenericResult(blockHolding(-std::int32_t(n)).release());
            }
            created.push_back(application);
            copies.push_back(std::make_unique<ApplicationC>(*application));
        }
        m_transaction->checkpoint();
        for (std::size_t i = 0; i < created.size(); ++i) {
            ASSERT_TRUE(model.emplace(created[i]->get_unique_id(), std::move(copies[i])).second);
        }
        m_transaction->commit();
        m_transaction.reset();
    }
    reopen();
    begin();
    // Finds the expected copy by unique id, since a third of the applications share one
    // identifier. Whether each block is there is compared separately from isEqual.
    const auto agrees = [&](const ApplicationC& application, const char* when) {
        const ApplicationC& expected = *model.at(application.get_unique_id());
        EXPECT_EQ(std::u16string(expected.getApplId()), std::u16string(application.getApplId()))
            << when << " " << application.get_unique_id();
        EXPECT_TRUE(application.isEqual(expected, true)) << when << " " << application.get_unique_id();
        EXPECT_EQ(expected.peekGenericSettings() != nullptr, application.peekGenericSettings() != nullptr);
        EXPECT_EQ(expected.peekGenericResult() != nullptr, application.peekGenericResult() != nullptr);
    };
    // The objects are only collected during the walk and compared after it, when the cache has
    // gone on to other records. They remain in use after the iterator and extent are gone, as the
    // transaction holds them.
    std::vector<const ApplicationC*> walked;
    {
        ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
        const ODM::SortCriterionC<ApplicationC> sort(ODM::SO_Ascending, 0);
        ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
        extent.select(nullptr, &sort, iterator, nullptr);
        for (; iterator.not_done(); iterator.advance()) {
            walked.push_back(iterator.get_element().get());
            ASSERT_NE(nullptr, walked.back());
        }
    }
    ASSERT_EQ(model.size(), walked.size());
    // Makes sure the test tests something: with no more applications than the cache has entries,
    // each image could still be in place when the objects are compared.
    ASSERT_GT(walked.size(), ODM::ST4StorageCacheC::c_maxEntries);
    for (const ApplicationC* application : walked) {
        agrees(*application, "walked");
    }
    for (const auto& [uniqueId, expected] : model) {
        // Passing true makes the transaction read the application again although it already holds
        // one. The pointers in `walked` are not used from here on, because the new object takes
        // the place of the old.
        const ODM::d_ObjectC* reloaded = m_transaction->find_or_load(refTo<ApplicationC>(uniqueId).get_object_id(), true);
        const auto* application = dynamic_cast<const ApplicationC*>(reloaded);
        ASSERT_NE(nullptr, application) << uniqueId;
        agrees(*application, "read again");
        EXPECT_EQ(application, load(uniqueId)) << "the transaction holds the object read again: " << uniqueId;
    }
    m_transaction->commit();
}

// Deletes the record behind the element's back, so that the only place its fields can still come
// from is the image kept in the cache.
TEST_F(ST4ApplicationMapperTest, TheElementJustVisitedIsReadFromTheCache)
{
    commitApplications(3);
    begin();
    ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
    extent.select(nullptr, nullptr, iterator, nullptr);
    iterator.advance();
    // The record is gone from the file; the element still loads from the
    // image its step left in the cache.
    const ODM::d_RefC<ApplicationC> element = iterator.get_element();
    ST4_APPLICATION record{};
    record.ulApplNum = element.get_object_id().get_unique_id();
    // Checked before the record is deleted: without a cached image the test could not say where
    // the element was loaded from. Asking for the id does not dereference the element.
    ASSERT_NE(nullptr, storage().getCache()->get(element.get_object_id()));
    ASSERT_EQ(0, ST4_DelByKey(handle(), record));
    // The first dereference of the element comes after the delete. One advance from the start
    // stands on the second application, hence "A2".
    EXPECT_EQ(u"A2", std::u16string(element->getApplId()));
}

TEST_F(ST4ApplicationMapperTest, FiltersSelectThroughTheRecordLayer)
{
    commitApplications(30, 3);  // types 15000, 15001, 15002 in turn
    begin();
    ODM::ApplTypeFilterC type(15001, false);
    // Type 15001 belongs to the numbers that leave 1 when divided by 3: ten of the thirty, which
    // leaves twenty for the excluding filter below.
    EXPECT_EQ((std::vector<std::uint32_t>{1, 4, 7, 10, 13, 16, 19, 22, 25, 28}), selected(&type, ODM::SO_Ascending));
    ODM::ApplTypeFilterC notType(15001, true);
    EXPECT_EQ(20u, selected(&notType, ODM::SO_Descending).size());

    ODM::FilterListC<ApplicationC, ODM::FT_ApplicationList> list(false);
    ODM::ApplDomainFilterC otherDomain(1u << 1, false);
    list.appendFilter(&type);
    list.appendFilter(&otherDomain);
    // An application must pass all filters of a list. Ten have the type, but none is of domain 1,
    // so nothing is left.
    EXPECT_TRUE(selected(&list, ODM::SO_Ascending).empty());

    ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    EXPECT_EQ(10u, extent.count(&type, nullptr, nullptr));
    // The filter given to count just before has no effect on cardinality, which counts the whole
    // extent.
    EXPECT_EQ(30u, extent.cardinality());
}

// A plain walk does not clear the record layer's application filter again
// while no filter was set since it last did. Stepped in turn with a walk
// through a type filter, and with a filter put on the project directly
// between its steps, each walk still comes to the applications a model of
// its own selection holds, in order.
TEST_F(ST4ApplicationMapperTest, APlainWalkSteppedBetweenFilteredStepsSeesEveryApplication)
{
    commitApplications(30, 3);  // types 15000, 15001, 15002 in turn
    begin();
    std::vector<std::uint32_t> all(30);
    std::iota(all.begin(), all.end(), 1u);
    std::vector<std::uint32_t> ofType;  // type 15001: numbers 1, 4, ..., 28
    std::copy_if(all.begin(), all.end(), std::back_inserter(ofType), [](std::uint32_t n) { return n % 3 == 1; });

    ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    const ODM::SortCriterionC<ApplicationC> byNumber(ODM::SO_Ascending, 0);
    const ODM::ApplTypeFilterC type(15001, false);
    using IteratorT = ODM::d_IteratorC<ODM::d_RefC<ApplicationC>>;
    // Two walks of one extent over one project. The record layer's filter belongs to the project
    // and not to a walk, so each step of one can leave behind a filter that is wrong for the
    // other.
    IteratorT plain;
    IteratorT filtered;
    extent.select(nullptr, &byNumber, plain, nullptr);
    extent.select(&type, &byNumber, filtered, nullptr);
    const auto numberOf = [](const IteratorT& iterator) {
        const std::u16string id(iterator.get_element()->getApplId());
        return std::uint32_t(std::stoul(std::string(id.begin() + 1, id.end())));
    };
    // Type 15002 only, put on the project as the record layer's own filter.
    ST4_APPLFILTER other{};
    other.lTypeMode = 1;
    other.usTypeCount = 1;
    other.aulTypes[0] = 15002;

    struct CaseT {
        const char* between;  // what runs between two steps of the plain walk
        bool filteredStep;
        bool directFilter;
    };
    const CaseT cases[] = {
        {"nothing", false, false},
        {"a step of the filtered walk", true, false},
        {"a filter set on the project", false, true},
        {"both", true, true},
    };
    std::vector<std::uint32_t> plainSeen;
    std::vector<std::uint32_t> filteredSeen;
    // The four cases take turns, so the plain walk steps after each kind of disturbance several
    // times within its 30 applications.
    for (std::size_t step = 0; plain.not_done(); ++step) {
        const CaseT& c = cases[step % std::size(cases)];
        SCOPED_TRACE(c.between);
        plainSeen.push_back(numberOf(plain));
        if (c.filteredStep && filtered.not_done()) {
            filteredSeen.push_back(numberOf(filtered));
            filtered.advance();
        }
        // Comes after the filtered step, so in the case "both" this is the last filter set before
        // the plain walk moves on.
        if (c.directFilter) {
            ASSERT_EQ(ST4_OK, ST4_SetFilter(handle(), other));
        }
        plain.advance();
    }
    // Collects whatever the loop above left over. The filtered walk moves on odd steps and has ten
    // elements, so it is normally used up by step 19 and nothing remains for this loop.
    for (; filtered.not_done(); filtered.advance()) {
        filteredSeen.push_back(numberOf(filtered));
    }
    EXPECT_EQ(all, plainSeen);
    EXPECT_EQ(ofType, filteredSeen);
}

// Three applications share each type, so the type alone does not say where to stand. By type, then
// number, the order is 3, 6, 9, 1, 4, 7, 2, 5, 8.
TEST_F(ST4ApplicationMapperTest, AFindStandsOnTheVeryApplicationAmongThoseOfItsType)
{
    const std::vector<std::uint32_t> uniqueIds = commitApplications(9, 3);
    begin();
    ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    const ODM::SortCriterionC<ApplicationC> byType(ODM::SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
    extent.select(nullptr, &byType, iterator, nullptr);
    // Number 5, of type 15002 and with number 2 before it in that type. A find that stopped at the
    // first application of equal type would stand on 2.
    ApplicationC* wanted = load(uniqueIds[4]);
    ASSERT_TRUE(extent.get_impl()->find(iterator.get_impl(), wanted, &byType, 6));
    EXPECT_EQ(uniqueIds[4], iterator.get_element().get_object_id().get_unique_id());
    ApplicationC* sameType = load(uniqueIds[1]);
    ASSERT_TRUE(extent.get_impl()->find(iterator.get_impl(), sameType, &byType, 1));
    // This find is called with 1 where the one above has 6, and only the type of the element it
    // stands on is checked.
    EXPECT_EQ(15002u, iterator.get_element()->getApplType());
}

// Holds the extent's shortcuts (count, exists_element, select_element) against a plain walk that
// tests every application here, so an expected result does not depend on the filter mapping being
// tested.
TEST_F(ST4ApplicationMapperTest, CountFirstElementAndEmptinessAgreeWithAWalkOverEveryApplication)
{
    begin();
    {
        ODM::d_ExtentC<ApplicationC> empty(m_database.get(), false);
        EXPECT_TRUE(empty.is_empty());
        EXPECT_FALSE(empty.exists_element(nullptr, nullptr, nullptr));
        // An empty extent answers with a null reference and not with an error.
        EXPECT_TRUE(empty.select_element(nullptr, nullptr, nullptr).is_null());
    }
    m_transaction->commit();
    commitApplications(30, 3);  // types 15000, 15001, 15002 in turn, all of domain kind 2
    begin();
    ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    EXPECT_FALSE(extent.is_empty());
    EXPECT_EQ(30u, extent.cardinality());

    ODM::ApplTypeFilterC type(15001, false);
    ODM::ApplTypeFilterC notType(15001, true);
    ODM::ApplDomainFilterC ownDomain(1u << 2, false);
    ODM::ApplDomainFilterC otherDomain(1u << 1, false);
    ODM::FilterListC<ApplicationC, ODM::FT_ApplicationList> typeAndOtherDomain(false);
    typeAndOtherDomain.appendFilter(&type);
    typeAndOtherDomain.appendFilter(&otherDomain);
    // `passes` states in plain code what `filter` should let through; the two have to be kept in
    // agreement when a case is added. A lambda without captures converts to this function pointer.
    struct CaseT {
        const char* name;
        const ODM::FilterC<ApplicationC>* filter;
        bool (*passes)(const ApplicationC&);
    };
    const CaseT cases[] = {
        {"type", &type, [](const ApplicationC& a) { return a.getApplType() == 15001; }},
        {"not type", &notType, [](const ApplicationC& a) { return a.getApplType() != 15001; }},
        {"own domain", &ownDomain, [](const ApplicationC&) { return true; }},
        {"other domain", &otherDomain, [](const ApplicationC&) { return false; }},
        {"type and other domain", &typeAndOtherDomain, [](const ApplicationC&) { return false; }},
    };
    const ODM::SortCriterionC<ApplicationC> byNumber(ODM::SO_Ascending, 0);
    const ODM::SortCriterionC<ApplicationC> byTimeDescending(ODM::SO_Descending, 2);
    for (const CaseT& c : cases) {
        // Two orders, because the first element depends on the order: for type 15001 it is
        // application 1 by number and 28 by time descending.
        for (const auto* sort : {&byNumber, &byTimeDescending}) {
            SCOPED_TRACE(std::string(c.name) + (sort == &byNumber ? ", by number" : ", by time descending"));
            // The walk: every application in the order, tested here.
            std::uint32_t passing = 0;
            ObjectIdC first;
            ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> all;
            extent.setup_iterator(sort, all);
            for (; all.not_done(); all.advance()) {
                if (c.passes(*all.get_element().get())) {
                    // Takes the id only at the first application that passes; the increment counts
                    // the later ones without replacing it.
                    first = passing++ == 0 ? all.get_element().get_object_id() : first;
                }
            }
            EXPECT_EQ(passing, extent.count(c.filter, sort, nullptr));
            EXPECT_EQ(passing > 0, extent.exists_element(c.filter, sort, nullptr));
            const ODM::d_RefC<ApplicationC> element = extent.select_element(c.filter, sort, nullptr);
            // Nothing selected must come back as a null reference, so the id is compared only when
            // the walk found something.
            EXPECT_EQ(passing == 0, element.is_null());
            if (passing > 0) {
                EXPECT_EQ(first.get_unique_id(), element.get_object_id().get_unique_id());
            }
        }
    }
}

TEST_F(ST4ApplicationMapperTest, TheExtentFindsAnApplicationInASelectionAndRefusesAnIteratorWithout)
{
    const std::vector<std::uint32_t> uniqueIds = commitApplications(9, 3);
    begin();
    ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    const ODM::SortCriterionC<ApplicationC> byNumber(ODM::SO_Ascending, 0);
    ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
    extent.setup_iterator(&byNumber, iterator);
    ASSERT_TRUE(extent.find(iterator, load(uniqueIds[6]), &byNumber, 6));
    EXPECT_EQ(uniqueIds[6], iterator.get_element().get_object_id().get_unique_id());
    iterator.advance();
    // The find has to leave the iterator in a state from which the walk continues, not merely
    // pointing at one element.
    EXPECT_EQ(uniqueIds[7], iterator.get_element().get_object_id().get_unique_id()) << "goes on from there";
    // Never passed to select or setup_iterator, so there is no selection to search in. The
    // application itself exists; the error is about the iterator.
    ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> none;
    EXPECT_EQ(20009u, OdmTest::dbErrorOf([&] { (void)extent.find(none, load(uniqueIds[0]), &byNumber, 6); }));
}

// Counts what a walk costs: the step reads the record, and the element is then built from that
// image, so each application is read once and not twice.
TEST_F(ST4ApplicationMapperTest, EachStepReadsItsRecordOnceAndTheElementLoadsWithoutAnotherRead)
{
    const std::vector<std::uint32_t> uniqueIds = commitApplications(5);
    reopen();  // nothing loaded, nothing cached
    begin();
    ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
    const ODM::SortCriterionC<ApplicationC> byNumber(ODM::SO_Ascending, 0);
    ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
    extent.select(nullptr, &byNumber, iterator, nullptr);
    std::vector<std::uint32_t> visited;
    while (iterator.not_done()) {
        // Taken anew for each element, so the differences below belong to this element and the
        // step after it alone.
        const ST4_READCOUNTS before = ST4_CountedReads();
        const ApplicationC* application = iterator.get_element().get();
        ASSERT_NE(nullptr, application);
        EXPECT_EQ(before, ST4_CountedReads()) << "the element's record was read again";
        visited.push_back(application->get_unique_id());
        iterator.advance();
        const ST4_READCOUNTS after = ST4_CountedReads();
        EXPECT_EQ(0u, after.finds - before.finds);
        // Holds for the last step as well, which runs past the fifth application: that one also
        // counts one read and no find.
        EXPECT_EQ(1u, after.reads - before.reads);
    }
    EXPECT_EQ(uniqueIds, visited);

    // An application no step stood on is found in the records.
    m_transaction->commit();
    reopen();
    begin();
    const ST4_READCOUNTS before = ST4_CountedReads();
    ASSERT_NE(nullptr, load(uniqueIds[2]));
    EXPECT_EQ(1u, ST4_CountedReads().finds - before.finds);
}

// One pair of filters and the record filter it should become. `mapped` false means no wrapper
// comes back, either because the filters restrict nothing or because `error` is raised. In both
// modes 0 stands for no restriction, 1 for only the listed values and 2 for all but those.
struct FilterMappingCaseT {
    const char* name;
    std::vector<std::uint32_t> types;
    bool excludeTypes;
    std::uint32_t domainMask;
    bool excludeDomains;
    unsigned long error;
    bool mapped;
    std::int32_t typeMode;
    std::int32_t domainMode;
    std::vector<std::uint8_t> domains;
};

// `count` application types from 15000 on.
std::vector<std::uint32_t> typesFrom15000(std::uint32_t count)
{
    std::vector<std::uint32_t> types(count);
    std::iota(types.begin(), types.end(), 15000u);
    return types;
}

TEST(ST4ApplicationFilterMappingTest, FiltersBecomeTheRecordFilterBytes)
{
    // Bit n of the mask is domain n, so 0b0101 lists domains 0 and 2. Allowing all four restricts
    // nothing and gives no wrapper. Excluding all four becomes mode 1 with 99, which is none of
    // the numbers 0 to 3. A 65th type does not fit the 64 slots and is an error, not a shortened
    // list.
    const FilterMappingCaseT cases[] = {
        {"no types, no domains", {}, false, 0, false, 0, false, 0, 0, {}},
        {"64 types", typesFrom15000(64), false, 0, false, 0, true, 1, 0, {}},
        {"65 types", typesFrom15000(65), false, 0, false, 20012, false, 0, 0, {}},
        {"types excluded", {15001, 15003}, true, 0, false, 0, true, 2, 0, {}},
        {"two domains", {}, false, 0b0101, false, 0, true, 0, 1, {0, 2}},
        {"a domain excluded", {}, false, 0b1000, true, 0, true, 0, 2, {3}},
        {"all four domains", {}, false, 0b1111, false, 0, false, 0, 0, {}},
        {"all four domains excluded", {}, false, 0b1111, true, 0, true, 0, 1, {99}},
        {"domain bit 4", {}, false, 0x10, false, 20006, false, 0, 0, {}},
        {"types and domains", {15002}, false, 0b0010, false, 0, true, 1, 1, {1}},
    };
    for (const FilterMappingCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ODM::ApplTypeFilterC type;
        for (const std::uint32_t t : c.types) {
            // Outside dbErrorOf, so even the 65 types must be accepted here; the refusal is
            // expected from the mapping.
            type.appendApplicationType(t);
        }
        type.setExclusionMode(c.excludeTypes);
        ODM::ApplDomainFilterC domain(c.domainMask, c.excludeDomains);
        ODM::FilterListC<ApplicationC, ODM::FT_ApplicationList> list(false);
        list.appendFilter(&type);
        list.appendFilter(&domain);
        // Declared outside the lambda, so it stays null when the mapping throws and can be checked
        // after the error code.
        std::unique_ptr<ODM::ST4ApplicationFilterWrapperC> wrapper;
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { wrapper = ODM::mapApplicationFilter(&list); }));
        ASSERT_EQ(c.mapped, wrapper != nullptr);
        if (!wrapper) {
            continue;
        }
        const ST4_APPLFILTER& filter = wrapper->getFilter();
        EXPECT_EQ(c.typeMode, filter.lTypeMode);
        ASSERT_EQ(c.types.size(), filter.usTypeCount);
        // Goes over all 64 slots and not just the used ones, so a slot past the count must be
        // zero.
        for (std::size_t i = 0; i < 64; ++i) {
            EXPECT_EQ(i < c.types.size() ? c.types[i] : 0u, filter.aulTypes[i]);
        }
        EXPECT_EQ(c.domainMode, filter.lDomainMode);
        ASSERT_EQ(c.domains.size(), filter.usDomainCount);
        for (std::size_t i = 0; i < sizeof filter.aucDomains; ++i) {
            EXPECT_EQ(i < c.domains.size() ? c.domains[i] : 0, filter.aucDomains[i]);
        }
    }
}

// A list holds one filter of each kind. An untyped list with two of one
// kind is refused as the typed list refuses the second append: mapping the
// second over the first would select more than both together let pass.
TEST(ST4ApplicationFilterMappingTest, AnUntypedListWithTwoFiltersOfOneKindIsRefused)
{
    ODM::ApplTypeFilterC firstType;
    firstType.appendApplicationType(15001);
    ODM::ApplTypeFilterC secondType;
    secondType.appendApplicationType(15002);
    ODM::ApplDomainFilterC firstDomain(0b0001, false);
    ODM::ApplDomainFilterC secondDomain(0b0010, false);
    struct CaseT {
        const char* name;
        std::vector<ODM::AnyFilterC*> members;
        unsigned long error;
    };
    const CaseT cases[] = {
        {"two type filters", {&firstType, &secondType}, 20023},
        {"two domain filters", {&firstDomain, &secondDomain}, 20023},
        {"two domain filters apart", {&firstDomain, &firstType, &secondDomain}, 20023},
        {"one of each kind", {&firstDomain, &secondType}, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ODM::AnyFilterListC list(false);
        for (ODM::AnyFilterC* member : c.members) {
            list.appendFilter(member);
        }
        std::unique_ptr<ODM::ST4ApplicationFilterWrapperC> wrapper;
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { wrapper = ODM::mapApplicationFilter(&list); }));
        EXPECT_EQ(c.error == 0, wrapper != nullptr);
    }
    ODM::FilterListC<ApplicationC, ODM::FT_ApplicationList> typed(false);
    typed.appendFilter(&firstType);
    // The typed list refuses with the same code, but already when the filter is appended and not
    // when the list is mapped.
    EXPECT_EQ(20023u, OdmTest::dbErrorOf([&] { typed.appendFilter(&secondType); }));
}

// A null wrapper means that nothing is restricted, so a filter the mapping cannot express must
// raise an error: returning null for it would select every application. A missing filter has an
// error code of its own.
TEST(ST4ApplicationFilterMappingTest, AFilterOfAnotherClassIsRefusedNotDropped)
{
    ODM::TechPointStatusFilterC status(0, 1);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)ODM::mapApplicationFilter(&status); }));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { (void)ODM::mapApplicationFilter(nullptr); }));
}

}  // namespace
