// Applications committed through the job database's object layer in one
// transaction, then iterated in number order with each one loaded, beside
// the same fields in SQLite: one table with a column for each stored field
// of the application record (the settings and result blocks as blobs) and
// an index on each field the application records are indexed by (type and
// creation time).
//
// Durability matches: a commit writes the job's files back and syncs them,
// so that the next open finds the job as of the last commit; SQLite keeps a
// rollback journal with synchronous FULL, all rows in one transaction. At
// "LOW" that is all the job's files do; at "MEDIUM", the level every open
// sets, the record files also write their header at the end of each record
// operation (the key taken for a new object and the add are one each); that
// row runs 10^4 applications.
//
// Opening, filling or reading, and closing are inside the timing on both
// sides. Before a rate counts, each side reads back what it stored
// (untimed after a commit): every application once, in number order, with
// the identifier, type and creation time it was given.
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

using ODM::ApplicationC;

constexpr auto kDomain = ApplicationC::ApplDomainKindT(2);

const TestSupport::TempDir& scratch()
{
    static const TestSupport::TempDir dir("applbench");
    return dir;
}

void fail(const char* what)
{
    std::fprintf(stderr, "benchmark failed: %s\n", what);
    std::abort();
}

// The identifier, type and creation time of the n-th application (from 1).
std::u16string applIdOf(std::uint32_t n)
{
    const std::string digits = "APPL" + std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
std::uint32_t typeOf(std::uint32_t n) { return 15000 + n % 50; }
double creationTimeOf(std::uint32_t n) { return 60000.0 + n / 86400.0; }

// What a side read back: how many applications, and how many of them were
// the n-th application stored, n counting in the order they came.
struct ReadBackT {
    std::uint32_t count = 0;
    std::uint32_t inPlace = 0;

    void add(std::uint32_t idNumber, std::uint32_t type, double created)
    {
        ++count;
        if (idNumber == count && type == typeOf(count) && created == creationTimeOf(count)) {
            ++inPlace;
        }
    }
};

void check(const ReadBackT& read, std::uint32_t count, const char* side)
{
    if (read.count != count || read.inPlace != count) {
        std::fprintf(stderr, "%s read back %u applications, %u of them in place, %u stored\n", side, read.count,
                     read.inPlace, count);
        fail("read back");
    }
}

// The number in an identifier "APPL<n>", read as digits after the prefix.
template <class CharT>
std::uint32_t idNumberOf(std::basic_string_view<CharT> id)
{
    std::uint32_t n = 0;
    for (std::size_t i = 4; i < id.size(); ++i) {
        n = n * 10 + std::uint32_t(id[i] - CharT('0'));
    }
    return n;
}

// The job "Bench" in `work`, open for reading and writing.
class JobC {
public:
    JobC(const std::string& work, bool create, const char16_t* level = u"MEDIUM")
    {
        if (!m_connection.selectStorageType(nullptr)) {
            fail("storage type");
        }
        m_connection.connect(work.c_str());
        if (create) {
            m_connection.createDatabase("Bench");
        }
        m_database = std::make_unique<ODM::d_DatabaseC>("Bench");
        m_database->use_connection(&m_connection);
        m_database->open("Bench", ODM::AS_Read_Write);
        m_connection.getStorage()->setParameter("SecurityLevel", level);
    }
    ~JobC() { m_database->close(); }
    JobC(const JobC&) = delete;
    JobC& operator=(const JobC&) = delete;

    ODM::d_DatabaseC* database() { return m_database.get(); }

private:
    ODM::ConnectionC m_connection;
    std::unique_ptr<ODM::d_DatabaseC> m_database;
};

std::string jobWork()
{
    return (scratch() / "work").string();
}

void commitApplications(std::uint32_t count, const char16_t* level)
{
    std::filesystem::remove_all(jobWork());
    std::filesystem::create_directories(jobWork());
    JobC job(jobWork(), true, level);
    ODM::d_TransactionC transaction;
    transaction.begin();
    for (std::uint32_t n = 1; n <= count; ++n) {
        auto* application =
            new (job.database(), "ApplicationC") ApplicationC(applIdOf(n).c_str(), kDomain, typeOf(n));
        application->setCreationTime(creationTimeOf(n));
    }
    transaction.commit();
}

ReadBackT iterateApplications()
{
    JobC job(jobWork(), false);
    ODM::d_TransactionC transaction;
    transaction.begin();
    ODM::d_ExtentC<ApplicationC> extent(job.database(), false);
    const ODM::SortCriterionC<ApplicationC> byNumber(ODM::SO_Ascending, 0);
    ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
    extent.select(nullptr, &byNumber, iterator, nullptr);
    ReadBackT read;
    for (; iterator.not_done(); iterator.advance()) {
        const ApplicationC* application = iterator.get_element().get();
        read.add(idNumberOf(std::u16string_view(application->getApplId())), application->getApplType(), application->getCreationTime());
    }
    transaction.commit();
    return read;
}

// state.range(0): the applications; state.range(1): 0 "LOW", 1 "MEDIUM".
void Applications_Commit_ours(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    for (auto _ : state) {
        commitApplications(count, state.range(1) == 0 ? u"LOW" : u"MEDIUM");
    }
    check(iterateApplications(), count, "ours");
    state.SetItemsProcessed(state.iterations() * count);
}

void Applications_Iterate_ours(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    commitApplications(count, u"LOW");
    for (auto _ : state) {
        const ReadBackT read = iterateApplications();
        check(read, count, "ours");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(db));
    }
}

std::string sqlitePath()
{
    return (scratch() / "applications.sqlite").string();
}

sqlite3* openSqlite()
{
    sqlite3* db = nullptr;
    if (sqlite3_open(sqlitePath().c_str(), &db) != SQLITE_OK) {
        fail("sqlite open");
    }
    exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    return db;
}

void insertApplications(std::uint32_t count)
{
    std::filesystem::remove(sqlitePath());
    sqlite3* db = openSqlite();
    exec(db,
         "CREATE TABLE applications(num INTEGER PRIMARY KEY, info INTEGER, setup INTEGER, appl_id TEXT,"
         " version INTEGER, domain INTEGER, type INTEGER, status INTEGER, linked INTEGER, created REAL,"
         " modified REAL, settings BLOB, result BLOB);"
         "CREATE INDEX application_type ON applications(type);"
         "CREATE INDEX application_created ON applications(created);");
    exec(db, "BEGIN");
    sqlite3_stmt* add = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO applications VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &add, nullptr) !=
        SQLITE_OK) {
        fail(sqlite3_errmsg(db));
    }
    for (std::uint32_t n = 1; n <= count; ++n) {
        const std::u16string id = applIdOf(n);
        const std::string utf8(id.begin(), id.end());  // the identifiers are ASCII
        int col = 1;
        sqlite3_bind_int64(add, col++, n);
        sqlite3_bind_int64(add, col++, 0);
        sqlite3_bind_int64(add, col++, 0);
        sqlite3_bind_text(add, col++, utf8.c_str(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(add, col++, 0);
        sqlite3_bind_int(add, col++, int(kDomain));
        sqlite3_bind_int64(add, col++, typeOf(n));
        sqlite3_bind_int64(add, col++, 0);
        sqlite3_bind_int64(add, col++, 0);
        sqlite3_bind_double(add, col++, creationTimeOf(n));
        sqlite3_bind_double(add, col++, 0.0);
        sqlite3_bind_null(add, col++);
        sqlite3_bind_null(add, col++);
        if (sqlite3_step(add) != SQLITE_DONE) {
            fail(sqlite3_errmsg(db));
        }
        sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

ReadBackT readRows()
{
    sqlite3* db = openSqlite();
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM applications ORDER BY num", -1, &read, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(db));
    }
    ReadBackT rows;
    while (sqlite3_step(read) == SQLITE_ROW) {
        // Every column, as the object layer loads every field.
        double others = 0;
        for (int col = 0; col < 13; ++col) {
            switch (sqlite3_column_type(read, col)) {
            case SQLITE_INTEGER: others += double(sqlite3_column_int64(read, col)); break;
            case SQLITE_FLOAT: others += sqlite3_column_double(read, col); break;
            case SQLITE_TEXT: others += sqlite3_column_bytes(read, col); break;
            default: break;
            }
        }
        benchmark::DoNotOptimize(others);
        const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(read, 3));
        rows.add(idNumberOf(std::string_view(id != nullptr ? id : "")), std::uint32_t(sqlite3_column_int64(read, 6)),
                 sqlite3_column_double(read, 9));
    }
    sqlite3_finalize(read);
    sqlite3_close(db);
    return rows;
}

void Applications_Commit_sqlite(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    for (auto _ : state) {
        insertApplications(count);
    }
    check(readRows(), count, "sqlite");
    state.SetItemsProcessed(state.iterations() * count);
}

void Applications_Iterate_sqlite(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    insertApplications(count);
    for (auto _ : state) {
        const ReadBackT rows = readRows();
        check(rows, count, "sqlite");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(Applications_Commit_ours)->Name("applications_1e5_commit/ours")->Args({100000, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Applications_Commit_sqlite)->Name("applications_1e5_commit/sqlite")->Args({100000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Applications_Commit_ours)->Name("applications_1e4_commit_at_medium/ours")->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Applications_Commit_sqlite)->Name("applications_1e4_commit_at_medium/sqlite")->Args({10000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Applications_Iterate_ours)->Name("applications_1e5_iterate/ours")->Args({100000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Applications_Iterate_sqlite)->Name("applications_1e5_iterate/sqlite")->Args({100000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
