// Insert and keyed lookup throughput of the record file engine, and the same
// workload on SQLite for comparison: records of an int32 key, a name and a
// 64-byte payload, inserted in shuffled key order, then looked up by key.
// Inserts are measured twice: without durability (level 0 beside SQLite
// without journal or syncs, one transaction) and with every insert on disk
// when it returns (level 3 beside SQLite in WAL mode with synchronous FULL,
// one transaction per insert).
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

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

std::string scratchFile(const char* name)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove(path);
    return path;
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

// Level 0: pages reach the disk when evicted, flushed or closed; level 3:
// every insert is on disk when it returns.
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

void insertRecordFile(benchmark::State& state, int level)
{
    const auto keys = shuffledKeys(std::size_t(state.range(0)));
    std::uint8_t buffer[512];
    for (auto _ : state) {
        const std::string path = scratchFile("krf_bench_insert.x01");
        KRF_Context ctx;
        fillRecordFile(ctx, buffer, sizeof buffer, path, keys, level);
        KRF_CloseFile(&ctx);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecordFileInsert(benchmark::State& state) { insertRecordFile(state, 0); }
void BM_RecordFileInsertDurable(benchmark::State& state) { insertRecordFile(state, 3); }

void BM_RecordFileLookup(benchmark::State& state)
{
    const auto keys = shuffledKeys(std::size_t(state.range(0)));
    std::uint8_t buffer[512];
    const std::string path = scratchFile("krf_bench_lookup.x01");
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
const char* const kSqliteDurable = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";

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

void insertSqlite(benchmark::State& state, bool durable)
{
    const auto keys = shuffledKeys(std::size_t(state.range(0)));
    for (auto _ : state) {
        const std::string path = scratchFile("krf_bench_insert.sqlite");
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        sqlite3* db = openSqlite(path, durable ? kSqliteDurable : kSqliteFast);
        fillSqlite(db, keys, durable);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SqliteInsert(benchmark::State& state) { insertSqlite(state, false); }
void BM_SqliteInsertDurable(benchmark::State& state) { insertSqlite(state, true); }

void BM_SqliteLookup(benchmark::State& state)
{
    const auto keys = shuffledKeys(std::size_t(state.range(0)));
    const std::string path = scratchFile("krf_bench_lookup.sqlite");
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

BENCHMARK(BM_RecordFileInsert)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsert)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordFileInsertDurable)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsertDurable)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordFileLookup)->Arg(20000);
BENCHMARK(BM_SqliteLookup)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
