// The record-layer storage's transactions, primary keys, the security level
// parameter, the job object's lookup and its class mappers, on a real job.
#include "ODM_ST4StandInMappers.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using ODM::DCI_Vector;
using OdmTest::dbErrorOf;

class ST4StorageTransactionTest : public OdmTest::StandInJobFixture {};

TEST_F(ST4StorageTransactionTest, ReservedKeysComeInFetchOrder)
{
    storage().beginTransaction(false);
    storage().reservePrimaryKey(DCI_Vector, 3);
    std::vector<std::uint32_t> taken;
    for (int i = 0; i < 4; ++i) {
        taken.push_back(storage().getReservedPrimaryKey(DCI_Vector));
    }
    // The three reserved come in the order fetched, then a fresh one.
    EXPECT_LT(taken[0], taken[1]);
    EXPECT_LT(taken[1], taken[2]);
    EXPECT_LT(taken[2], taken[3]);

    // A key given back comes after the keys reserved before it.
    storage().reservePrimaryKey(DCI_Vector, 2);
    storage().freeReservedPrimaryKey(DCI_Vector, taken[1]);
    storage().freeReservedPrimaryKey(DCI_Vector, taken[1]);
    const std::uint32_t first = storage().getReservedPrimaryKey(DCI_Vector);
    const std::uint32_t second = storage().getReservedPrimaryKey(DCI_Vector);
    EXPECT_LT(taken[3], first);
    EXPECT_LT(first, second);
    EXPECT_EQ(taken[1], storage().getReservedPrimaryKey(DCI_Vector));
    EXPECT_LT(second, storage().getReservedPrimaryKey(DCI_Vector)) << "a key given back is handed out once";

    // A key of a reservation given back before it was handed out stays
    // where it is: the reservation hands out each of its keys once.
    const std::uint32_t before = storage().getReservedPrimaryKey(DCI_Vector);
    storage().reservePrimaryKey(DCI_Vector, 3);
    storage().freeReservedPrimaryKey(DCI_Vector, before + 2);
    for (const std::uint32_t key : {before + 1, before + 2, before + 3, before + 4}) {
        EXPECT_EQ(key, storage().getReservedPrimaryKey(DCI_Vector));
    }

    // A second begin of the owner keeps the reserve; the next transaction
    // starts with none.
    storage().reservePrimaryKey(DCI_Vector, 1);
    storage().beginTransaction(false);
    storage().reservePrimaryKey(DCI_Vector, 1);
    const std::uint32_t kept = storage().getReservedPrimaryKey(DCI_Vector);
    storage().freeReservedPrimaryKey(DCI_Vector, kept);
    storage().commitTransaction();
    storage().beginTransaction(false);
    EXPECT_LT(kept, storage().getReservedPrimaryKey(DCI_Vector));
    storage().commitTransaction();
}

// Many keys reserved, taken and given back in a random order answer as a
// plain list of distinct keys would: oldest first, a key given back while it
// is reserved kept once, and without a reserved key a fresh one, above every
// key fetched before.
TEST_F(ST4StorageTransactionTest, ManyKeysReservedTakenAndGivenBackAnswerAsAListWould)
{
    storage().beginTransaction(false);
    std::deque<std::optional<std::uint32_t>> list;  // empty: a key fetched and not seen yet
    std::vector<std::uint32_t> seen;
    std::uint32_t newest = 0;
    std::mt19937 random(125);
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = random() % 8;
        if (what == 0) {
            const auto count = std::uint16_t(random() % 3000);
            storage().reservePrimaryKey(DCI_Vector, count);
            while (list.size() < count) {
                list.emplace_back();
            }
        } else if (what <= 2 && !seen.empty()) {
            const std::uint32_t key = seen[random() % seen.size()];
            storage().freeReservedPrimaryKey(DCI_Vector, key);
            if (std::find(list.begin(), list.end(), std::optional(key)) == list.end()) {
                list.emplace_back(key);
            }
        } else {
            const std::uint32_t key = storage().getReservedPrimaryKey(DCI_Vector);
            if (!list.empty() && list.front().has_value()) {
                ASSERT_EQ(*list.front(), key) << "a key given back, step " << step;
            } else {
                ASSERT_LT(newest, key) << "a key fetched, step " << step;
                newest = key;
                seen.push_back(key);
            }
            if (!list.empty()) {
                list.pop_front();
            }
        }
    }
    storage().commitTransaction();
}

// Where the keys end, a reserve keeps the keys there were (the largest key
// used up, not handed out) and the reservation is refused; with them taken,
// so is the next fetch.
TEST_F(ST4StorageTransactionTest, AReserveWhereTheKeysEndKeepsTheKeysThereWereAndIsRefused)
{
    storage().beginTransaction(false);
    (void)storage().getReservedPrimaryKey(DCI_Vector);  // the vectors' file made
    KRF_Context* vectors = ST4I_SlotContext(ST4I_SessionSlot(ST4_VECTOR::c_recordType));
    ASSERT_NE(nullptr, vectors);
    ASSERT_EQ(0, KRF_SetNextRecordNumber(vectors, 0x7ffffffb));
    std::string text;
    const unsigned long refused = dbErrorOf([&] { storage().reservePrimaryKey(DCI_Vector, 5); }, &text);
    EXPECT_EQ(10004u, refused);
    EXPECT_NE(std::string::npos, text.find("ST4_GetPrimaryKeys()")) << text;
    for (const std::uint32_t key : {0x7ffffffbu, 0x7ffffffcu, 0x7ffffffdu}) {
        EXPECT_EQ(key, storage().getReservedPrimaryKey(DCI_Vector));
    }
    EXPECT_EQ(refused, dbErrorOf([&] { (void)storage().getReservedPrimaryKey(DCI_Vector); }))
        << "the largest key handed out";
    storage().abortTransaction();
}

// A key the record layer hands out while the reserve holds it (its counter
// set back below keys it handed out, or a key given back that it never
// handed out) is refused with the key: handed out, it would be twice. The
// reserve stays as it was and hands each of its keys out once.
TEST_F(ST4StorageTransactionTest, AKeyHandedOutWhileReservedIsRefused)
{
    struct CaseT {
        const char* what;
        std::function<void(KRF_Context*)> arrange;  // the counter at 100 before it
        std::function<void()> take;
        std::uint32_t held;
        std::vector<std::uint32_t> reserved;  // handed out after the refusal, oldest first
    };
    const auto counterAt = [](KRF_Context* vectors, std::int32_t next) {
        ASSERT_EQ(0, KRF_SetNextRecordNumber(vectors, next));
    };
    const std::vector<CaseT> cases = {
        {"a run over an older run",
         [&](KRF_Context* vectors) {
             storage().reservePrimaryKey(DCI_Vector, 3);
             counterAt(vectors, 102);
         },
         [&] { storage().reservePrimaryKey(DCI_Vector, 6); }, 102, {100, 101, 102}},
        {"a run over a key given back",
         [&](KRF_Context*) { storage().freeReservedPrimaryKey(DCI_Vector, 101); },
         [&] { storage().reservePrimaryKey(DCI_Vector, 3); }, 101, {101}},
        {"a single key of a run",
         [&](KRF_Context* vectors) {
             storage().reservePrimaryKey(DCI_Vector, 2);
             counterAt(vectors, 100);
         },
         [&] { (void)storage().newPrimaryKey(DCI_Vector); }, 100, {100, 101}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        storage().beginTransaction(false);
        (void)storage().getReservedPrimaryKey(DCI_Vector);  // the vectors' file made
        KRF_Context* vectors = ST4I_SlotContext(ST4I_SessionSlot(ST4_VECTOR::c_recordType));
        ASSERT_NE(nullptr, vectors);
        counterAt(vectors, 100);
        c.arrange(vectors);
        std::string text;
        EXPECT_EQ(10004u, dbErrorOf(c.take, &text));
        EXPECT_NE(std::string::npos, text.find("Key " + std::to_string(c.held) + " of class id 6 ")) << text;
        for (const std::uint32_t key : c.reserved) {
            EXPECT_EQ(key, storage().getReservedPrimaryKey(DCI_Vector));
        }
        counterAt(vectors, 200);
        EXPECT_EQ(200u, storage().getReservedPrimaryKey(DCI_Vector)) << "none was reserved twice";
        storage().abortTransaction();
    }
}

TEST_F(ST4StorageTransactionTest, KeysAreRefusedWithAReason)
{
    ODM::ST4StorageC reader;
    reader.connect(m_work.c_str());
    reader.openDatabase("Job", ODM::AS_Read_Only, databaseRef());

    struct CaseT {
        const char* what;
        std::function<void()> call;
        unsigned long kind;
        const char* text;
    };
    const std::vector<CaseT> cases = {
        {"reserve without a transaction", [&] { storage().reservePrimaryKey(DCI_Vector, 5); }, 20047,
         "Cannot reserve pkey for class id 6 \n"},
        {"take without a transaction", [&] { (void)storage().getReservedPrimaryKey(DCI_Vector); }, 20047,
         "Cannot get reserved pkey for class id 6 \n"},
        {"reserve read-only",
         [&] {
             reader.beginTransaction(false);
             reader.reservePrimaryKey(DCI_Vector, 5);
         },
         20041, "Cannot reserve pkey for class id 6 \n"},
        {"fetch read-only", [&] { (void)reader.newPrimaryKey(DCI_Vector); }, 20041,
         "Cannot reserve pkey for class id 6 \n"},
        {"take for the job",
         [&] {
             storage().beginTransaction(false);
             (void)storage().getReservedPrimaryKey(ODM::DCI_Job);
         },
         10003, "Cannot get pkey for class id 4 \n"},
        {"fetch outside the classes", [&] { (void)storage().newPrimaryKey(static_cast<ODM::DomainClassIDEnumT>(32)); },
         10003, "Cannot get pkey for class id 32 \n"},
        {"reserve closed",
         [&] {
             storage().closeDatabase();
             storage().reservePrimaryKey(DCI_Vector, 1);
         },
         20039, "Cannot reserve pkey for class id 6 \n"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        EXPECT_EQ(c.kind, dbErrorOf(c.call, &text));
        EXPECT_NE(std::string::npos, text.find(c.text)) << text;
    }
    reader.abortTransaction();
    storage().openDatabase("Job", ODM::AS_Read_Write, databaseRef());
}

TEST_F(ST4StorageTransactionTest, BeginsOncePerTaskAndEndsWithCommitOrAbort)
{
    EXPECT_EQ(20047u, dbErrorOf([&] { storage().commitTransaction(); })) << "commit without a transaction";
    EXPECT_EQ(20047u, dbErrorOf([&] { storage().checkpointTransaction(); }));
    storage().abortTransaction();  // without a transaction: nothing to end

    // A dirty-read transaction starts nothing and holds nothing.
    storage().beginTransaction(true);
    EXPECT_FALSE(storage().isTransactionActive());

    storage().beginTransaction(false);
    EXPECT_TRUE(storage().isTransactionActive());
    storage().checkpointTransaction();
    EXPECT_TRUE(storage().isTransactionActive());
    {
        // Another task waits for the storage mutex the owner holds.
        OdmTest::ShortStandardWait shortWait(200);
        unsigned long otherKind = 0;
        std::thread other([&] { otherKind = dbErrorOf([&] { storage().beginTransaction(false); }); });
        other.join();
        EXPECT_EQ(30010u, otherKind);
    }
    storage().commitTransaction();
    EXPECT_FALSE(storage().isTransactionActive());
    storage().beginTransaction(false);
    storage().abortTransaction();
    EXPECT_FALSE(storage().isTransactionActive());

    storage().closeDatabase();
    for (const bool dirtyRead : {false, true}) {
        EXPECT_EQ(20039u, dbErrorOf([&] { storage().beginTransaction(dirtyRead); })) << dirtyRead;
    }
    storage().openDatabase("Job", ODM::AS_Read_Write, databaseRef());
}

TEST_F(ST4StorageTransactionTest, SecurityLevelIsTheOnlyParameter)
{
    EXPECT_EQ(std::u16string(u"MEDIUM"), storage().getParameter("SecurityLevel")) << "every open sets it";
    for (const char16_t* level : {u"HIGH", u"LOW", u"MEDIUM"}) {
        storage().setParameter("SecurityLevel", level);
        EXPECT_EQ(std::u16string(level), storage().getParameter("SecurityLevel"));
    }
    EXPECT_EQ(nullptr, storage().getParameter("Other"));

    struct CaseT {
        const char* name;
        const char16_t* value;
        unsigned long kind;
        const char* text;
    };
    const CaseT refused[] = {
        {"SecurityLevel", u"medium", 20007, "ParameterName        = 'SecurityLevel' (value of this parameter is invalid)"},
        {"SecurityLevel", nullptr, 20007, "(value of this parameter is invalid)"},
        {"securitylevel", u"HIGH", 20007, "ParameterName        = 'securitylevel' (is invalid)"},
        {"", u"HIGH", 20016, "ParameterName        = ''"},
        {nullptr, u"HIGH", 20016, "ParameterName        = ''"},
    };
    for (const CaseT& c : refused) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "null");
        std::string text;
        EXPECT_EQ(c.kind, dbErrorOf([&] { storage().setParameter(c.name, c.value); }, &text));
        EXPECT_NE(std::string::npos, text.find(c.text)) << text;
    }
    EXPECT_EQ(std::u16string(u"MEDIUM"), storage().getParameter("SecurityLevel")) << "a refusal changes nothing";
    EXPECT_EQ(20016u, dbErrorOf([&] { (void)storage().getParameter(""); }));
    storage().closeDatabase();
    EXPECT_EQ(20039u, dbErrorOf([&] { storage().setParameter("SecurityLevel", u"HIGH"); }));
    EXPECT_EQ(20039u, dbErrorOf([&] { (void)storage().getParameter("SecurityLevel"); }));
    storage().openDatabase("Job", ODM::AS_Read_Write, databaseRef());
}

TEST_F(ST4StorageTransactionTest, OnlyTheJobIsLookedUp)
{
    const ODM::ObjectIdC job = storage().lookupObject("JOB");
    EXPECT_EQ(ODM::DCI_Job, job.get_class_id());
    EXPECT_EQ(storage().getJobUniqueId(), job.get_unique_id());
    EXPECT_NE(0u, job.get_unique_id());
    EXPECT_EQ(databaseRef(), job.get_database_ref());
    EXPECT_TRUE(storage().lookupObject("job").is_null());
    std::string text;
    EXPECT_EQ(20028u, dbErrorOf([&] { (void)storage().lookupObject(""); }, &text));
    EXPECT_NE(std::string::npos, text.find("Name        = ''")) << text;

    storage().closeDatabase();
    EXPECT_EQ(20039u, dbErrorOf([&] { (void)storage().lookupObject("JOB"); }, &text));
    EXPECT_NE(std::string::npos, text.find("Cannot look for registered persistent object 'JOB'")) << text;
    storage().openDatabase(ODM::ST4StorageC::c_globalTrafoSetName, ODM::AS_Read_Write, databaseRef());
    const ODM::ObjectIdC trafoJob = storage().lookupObject("JOB");
    EXPECT_EQ(ODM::DCI_Job, trafoJob.get_class_id());
    EXPECT_EQ(0u, trafoJob.get_unique_id());
    storage().closeDatabase();
    storage().openDatabase("Job", ODM::AS_Read_Write, databaseRef());
}

TEST_F(ST4StorageTransactionTest, MappersAreMadeOncePerClassUntilTheClose)
{
    ODM::ClassMapperI* application = storage().createClassMapper(ODM::DCI_Application);
    ASSERT_NE(nullptr, application);
    EXPECT_EQ(ODM::DCI_Application, application->getClassId());
    storage().releaseClassMapper(application);
    EXPECT_EQ(application, storage().createClassMapper(ODM::DCI_Application));
    EXPECT_EQ(ODM::DCI_Job, storage().createClassMapper(ODM::DCI_Job)->getClassId());

    struct CaseT {
        int classId;
        unsigned long kind;
    };
    // A class taken out of the makers stands for one without a mapper.
    const OdmTest::MapperMakerOverrideC noMapper(ODM::DCI_Vector, nullptr);
    for (const CaseT& c : {CaseT{0, 10003}, CaseT{32, 10003}, CaseT{-1, 10003}, CaseT{ODM::DCI_Vector, 10001}}) {
        SCOPED_TRACE(c.classId);
        EXPECT_EQ(c.kind, dbErrorOf([&] {
                      (void)storage().createClassMapper(static_cast<ODM::DomainClassIDEnumT>(c.classId));
                  }));
    }

    storage().closeDatabase();
    EXPECT_EQ(20039u, dbErrorOf([&] { (void)storage().createClassMapper(ODM::DCI_Application); }));
    storage().openDatabase("Job", ODM::AS_Read_Write, databaseRef());
    ODM::ClassMapperI* again = storage().createClassMapper(ODM::DCI_Application);
    EXPECT_EQ(ODM::DCI_Application, again->getClassId());
}

}  // namespace
