// Adding 10^5 points with their first coordinate through the job database's
// exported record operations, then reading each back by its key, beside the
// same records in SQLite: one table with a column for each stored field of
// the point record and an index on each field the point file indexes (the
// point key and the time), filled in one transaction.
//
// Durability matches: the project runs at its lowest write-through level
// (records kept as of the last flush or close), SQLite without journal and
// with synchronous OFF. Both files are written to the same temporary
// directory; opening, filling and closing the store are inside the timing.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 100000;

const TestSupport::TempDir& scratch()
{
    static const TestSupport::TempDir dir("st4bench");
    return dir;
}

ST4_PNTCOORD pointOf(int n)
{
    ST4_PNTCOORD p{};
    std::snprintf(p.stPntInfo.szPointId, sizeof p.stPntInfo.szPointId, "PT%06d", n);
    ST4_COORD& c = p.stCoord;
    c.ucQualityClass = 40;
    c.ucCoordClass = 1;
    c.dTime = 60000.0 + n / 86400.0;
    c.dX = 2600000.0 + n * 0.5;
    c.dY = 1200000.0 - n * 0.25;
    c.dZ = 400.0 + (n % 100);
    c.afCofactors[0] = 0.01f;
    return p;
}

void fail(const char* what)
{
    std::fprintf(stderr, "benchmark setup failed: %s\n", what);
    std::abort();
}

// A fresh work directory with one project opened at the lowest level.
short openProject(const std::string& work)
{
    std::filesystem::remove_all(work);
    if (ST4_SetWorkDB(work.c_str()) != ST4_OK) {
        fail("work directory");
    }
    ST4_PROJECT job{};
    std::strcpy(job.szName, "Bench");
    std::strcpy(job.szFileName, "BENCH");
    short handle = 0;
    if (ST4_Create(job) != ST4_OK || ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
        ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW) != ST4_OK) {
        fail("project");
    }
    ST4I_Lib().current->quadTreeSwitch = 0;  // SQLite keeps no spatial index either
    return handle;
}

void JobDatabase_AddAndReadPoints_ours(benchmark::State& state)
{
    const std::string work = (scratch() / "work").string() + "/";
    for (auto _ : state) {
        const short handle = openProject(work);
        std::vector<std::uint32_t> keys(kPoints);
        for (int n = 0; n < kPoints; ++n) {
            ST4_PNTCOORD p = pointOf(n);
            if (ST4_Add(handle, p, nullptr, nullptr) != ST4_OK) {
                fail("add");
            }
            keys[std::size_t(n)] = p.stPntInfo.ulPntNum;
        }
        double sum = 0;
        for (std::uint32_t key : keys) {
            if (ST4I_FindRecordByKey(28, &key) != ST4_OK) {
                fail("read");
            }
            sum += ST4I_Lib().current->images.point.dX;
        }
        benchmark::DoNotOptimize(sum);
        if (ST4_Close(handle) != ST4_OK) {
            fail("close");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// One column per stored field of the point record.
std::vector<std::string> pointColumns()
{
    ST4I_BindSession(*ST4I_Lib().current);
    std::vector<std::string> columns;
    const KRF_FieldDesc* fields = ST4I_FieldList(28);
    for (int i = 0; fields[i].type != 'E'; ++i) {
        if (fields[i].type == 'X') {
            continue;  // a compound key built from other fields
        }
        const char* type = fields[i].type == 'S' ? "TEXT" : fields[i].type == 'B' ? "BLOB"
                           : fields[i].type == 'D' || fields[i].type == 'F' ? "REAL" : "INTEGER";
        columns.push_back("f" + std::to_string(i) + " " + type);
    }
    return columns;
}

void exec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(db));
    }
}

void JobDatabase_AddAndReadPoints_sqlite(benchmark::State& state)
{
    const std::vector<std::string> columns = pointColumns();
    std::string create = "CREATE TABLE points(num INTEGER PRIMARY KEY";
    std::string insert = "INSERT INTO points VALUES(?";
    for (const std::string& c : columns) {
        create += ", " + c;
        insert += ",?";
    }
    create += ")";
    insert += ")";
    const std::string path = (scratch() / "points.sqlite").string();
    for (auto _ : state) {
        std::filesystem::remove(path);
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            fail("sqlite open");
        }
        // The file held as the job's exclusive open holds it (locking_mode
        // EXCLUSIVE): without it each read takes the lock and gives it back.
        exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;");
        exec(db, create);
        exec(db, "CREATE INDEX point_key ON points(f0); CREATE INDEX point_time ON points(f7);");
        exec(db, "BEGIN");
        sqlite3_stmt* add = nullptr;
        sqlite3_prepare_v2(db, insert.c_str(), -1, &add, nullptr);
        for (int n = 0; n < kPoints; ++n) {
            const ST4_PNTCOORD p = pointOf(n);
            const ST4_COORD& c = p.stCoord;
            char key[64];
            std::snprintf(key, sizeof key, "%s\n%u\n%u", p.stPntInfo.szPointId, c.ucQualityClass, c.ucCoordClass);
            sqlite3_bind_int(add, 1, n + 1);
            // The stored fields in their order, as the point record holds them.
            int col = 2;
            sqlite3_bind_text(add, col++, key, -1, SQLITE_TRANSIENT);
            for (long long v : {0xC000LL, n + 1LL, 0LL, 0LL, 0LL, 0LL}) {
                sqlite3_bind_int64(add, col++, v);
            }
            sqlite3_bind_double(add, col++, c.dTime);
            for (int i = 0; i < 9; ++i) {
                sqlite3_bind_int(add, col++, i == 1 ? c.ucQualityClass : i == 5 ? c.ucCoordClass : 0);
            }
            for (double v : {c.dX, c.dY, c.dZ, double(c.fAux7)}) {
                sqlite3_bind_double(add, col++, v);
            }
            while (col <= int(columns.size()) + 1) {
                sqlite3_bind_int(add, col++, 0);
            }
            if (sqlite3_step(add) != SQLITE_DONE) {
                fail(sqlite3_errmsg(db));
            }
            sqlite3_reset(add);
        }
        sqlite3_finalize(add);
        exec(db, "COMMIT");
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM points WHERE num = ?", -1, &read, nullptr);
        double sum = 0;
        for (int n = 0; n < kPoints; ++n) {
            sqlite3_bind_int(read, 1, n + 1);
            if (sqlite3_step(read) != SQLITE_ROW) {
                fail("sqlite read");
            }
            sum += sqlite3_column_double(read, 19);
            sqlite3_reset(read);
        }
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(JobDatabase_AddAndReadPoints_ours)->Name("points_1e5_add_and_read/ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(JobDatabase_AddAndReadPoints_sqlite)->Name("points_1e5_add_and_read/sqlite")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
