// Insert and keyed lookup throughput of the record file engine, and the same
// workload on SQLite for comparison: records of an int32 key, a name and a
// 64-byte payload, inserted in shuffled key order, then looked up by key, at
// 10^4 and 10^5 records.
//
// Inserts are measured at every security level beside SQLite at the
// matching durability: level 0 (records kept as of the last flush or close)
// beside SQLite without journal or syncs, all inserts in one transaction
// ("sqlite"); levels 1 to 4, which sync the file once an insert is done
// (level 4 also around its update marker), beside SQLite in WAL mode with
// synchronous FULL and a transaction per insert ("sqlite_wal_full"); level 3
// also beside the same without syncs ("sqlite_wal"), which promises what
// level 3 promises against the death of the process. The synced levels run
// at 10^4 records only: a sync per insert makes 10^5 a matter of minutes
// spent waiting for the disk.
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::int32_t> shuffledKeys(std::size_t n)
{
    std::vector<std::int32_t> keys(n);
    std::iota(keys.begin(), keys.end(), 1);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    return keys;
}

// A fresh file in the benchmark's own temporary directory.
std::string scratchFile(const char* name)
{
    static const TestSupport::TempDir dir("krfbench");
    const std::filesystem::path path = dir / name;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix);
    }
    return path.string();
}

struct Row {
    std::int32_t id = 0;
    char name[16] = {};
    std::uint8_t payload[64] = {};
    KRF_FieldDesc f[4] = {{'L', 3, 'U', 4, 1, &id},
                          {'S', 'N', 'N', 16, 0, name},
                          {'B', 'N', 'N', 64, 0, payload},
                          {'E', 0, 0, 0, 0, nullptr}};
};

const KRF_IndexDef kIndices[] = {{1, 3, nullptr}, {0, 0, nullptr}};

void fillRecordFile(KRF_Context& ctx, std::uint8_t* buffer, int size, const std::string& path,
                    const std::vector<std::int32_t>& keys, int level = 0)
{
    if (KRF_CreateFileEx(&ctx, path.c_str(), buffer, size, 'E', 1, kIndices) != 0 ||
        KRF_SetSecurityLevel(&ctx, level) != 0) {
        std::abort();
    }
    Row row;
    for (std::int32_t k : keys) {
        row.id = k;
        std::snprintf(row.name, sizeof row.name, "pt%d", k);
        std::fill(std::begin(row.payload), std::end(row.payload), std::uint8_t(k));
        if (KRF_AddRecord(&ctx, row.f) != 0) {
            std::abort();
        }
    }
}

void insertRecordFile(benchmark::State& state, std::size_t records, int level)
{
    const auto keys = shuffledKeys(records);
    std::uint8_t buffer[512];
    for (auto _ : state) {
        const std::string path = scratchFile("insert.x01");
        KRF_Context ctx;
        fillRecordFile(ctx, buffer, sizeof buffer, path, keys, level);
        KRF_CloseFile(&ctx);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(records));
}

void lookupRecordFile(benchmark::State& state, std::size_t records)
{
    const auto keys = shuffledKeys(records);
    std::uint8_t buffer[512];
    const std::string path = scratchFile("lookup.x01");
    KRF_Context ctx;
    fillRecordFile(ctx, buffer, sizeof buffer, path, keys);
    Row row;
    std::size_t i = 0;
    for (auto _ : state) {
        std::int32_t key = keys[i++ % keys.size()];
        if (KRF_FindKey(&ctx, 1, &key, 3, 1) != 0 || KRF_ReadCurrent(&ctx, row.f) != 0) {
            state.SkipWithError("lookup failed");
            break;
        }
        benchmark::DoNotOptimize(row.payload[0]);
    }
    state.SetItemsProcessed(state.iterations());
    KRF_CloseFile(&ctx);
}

const char* const kSqliteFast = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;";
const char* const kSqliteWal = "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;";
const char* const kSqliteWalFull = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";

sqlite3* openSqlite(const std::string& path, const char* pragmas = kSqliteFast)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, payload BLOB);", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        std::abort();
    }
    return db;
}

// One transaction for all inserts, or (`eachCommitted`) one per insert.
void fillSqlite(sqlite3* db, const std::vector<std::int32_t>& keys, bool eachCommitted = false)
{
    sqlite3_stmt* insert = nullptr;
    if (!eachCommitted) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    }
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
    std::uint8_t payload[64];
    char name[16];
    for (std::int32_t k : keys) {
        std::snprintf(name, sizeof name, "pt%d", k);
        std::fill(std::begin(payload), std::end(payload), std::uint8_t(k));
        sqlite3_bind_int(insert, 1, k);
        sqlite3_bind_text(insert, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, payload, sizeof payload, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::abort();
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!eachCommitted) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// `pragmas` other than the fast ones commit every insert on its own.
void insertSqlite(benchmark::State& state, std::size_t records, const char* pragmas)
{
    const auto keys = shuffledKeys(records);
    for (auto _ : state) {
        const std::string path = scratchFile("insert.sqlite");
        sqlite3* db = openSqlite(path, pragmas);
        fillSqlite(db, keys, pragmas != kSqliteFast);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(records));
}

void lookupSqlite(benchmark::State& state, std::size_t records)
{
    const auto keys = shuffledKeys(records);
    const std::string path = scratchFile("lookup.sqlite");
    sqlite3* db = openSqlite(path);
    fillSqlite(db, keys);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, payload FROM t WHERE id = ?", -1, &select, nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(select, 1, keys[i++ % keys.size()]);
        if (sqlite3_step(select) != SQLITE_ROW) {
            state.SkipWithError("lookup failed");
            break;
        }
        benchmark::DoNotOptimize(sqlite3_column_blob(select, 1));
        sqlite3_reset(select);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(select);
    sqlite3_close(db);
}

}  // namespace

// Inserts are timed by the wall clock: writes and syncs wait for the system,
// which a process's CPU time does not show.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto insert = [](const std::string& name, auto&&... args) {
        benchmark::RegisterBenchmark(name.c_str(), args...)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const std::size_t records : {std::size_t(10000), std::size_t(100000)}) {
        const std::string size = std::to_string(records);
        for (int level = 0; level <= 4; ++level) {
            const std::string measure = "insert_" + size + "_level" + std::to_string(level);
            if (level == 0) {
                insert(measure + "/ours", insertRecordFile, records, level);
                insert(measure + "/sqlite", insertSqlite, records, kSqliteFast);
            } else if (records <= 10000) {
                insert(measure + "/ours", insertRecordFile, records, level);
                insert(measure + "/sqlite_wal_full", insertSqlite, records, kSqliteWalFull);
                if (level == 3) {
                    insert(measure + "/sqlite_wal", insertSqlite, records, kSqliteWal);
                }
            }
        }
        benchmark::RegisterBenchmark(("lookup_" + size + "/ours").c_str(), lookupRecordFile, records);
        benchmark::RegisterBenchmark(("lookup_" + size + "/sqlite").c_str(), lookupSqlite, records);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
