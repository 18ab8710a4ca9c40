// Insert and keyed lookup throughput of the record file engine, and the same
// workload on SQLite for comparison: records of an int32 key, a name and a
// 64-byte payload, inserted in shuffled key order, then looked up by key, at
// 10^4 and 10^5 records.
//
// Inserts are measured at every security level beside the SQLite mode that
// makes the same promise (kLevelPeers): levels 0 to 2 keep the file as of its
// last flush or close (one transaction per file, durable once the file is
// closed) beside SQLite's rollback journal with synchronous FULL and all
// inserts in one transaction; level 3 (each insert a transaction, on disk
// when it returns) beside WAL with synchronous FULL and a transaction per
// insert; level 4 (the same, also across a power cut right after it returns)
// beside the rollback journal with synchronous EXTRA and a transaction per
// insert. A shared writer (level 1, the file opened shared) writes each
// insert back and syncs it before it returns: beside the same SQLite mode as
// level 3. The levels that sync every insert run at 10^4 records only: a sync
// per insert makes 10^5 a matter of minutes spent waiting for the disk. Each
// fill is checked (the file's record count) before its time counts; each
// lookup reads the key, the name and the payload on both sides and checks
// them against the key looked for, SQLite's with the file held as the
// engine's exclusive opener holds it (locking_mode EXCLUSIVE).
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// `mode` 'S': the new file is closed and opened again shared, so that the
// inserts are those of a shared writer.
void fillRecordFile(KRF_Context& ctx, std::uint8_t* buffer, int size, const std::string& path,
                    const std::vector<std::int32_t>& keys, int level = 0, char mode = 'E')
{
    if (KRF_CreateFileEx(&ctx, path.c_str(), buffer, size, 'E', 1, kIndices) != 0 ||
        (mode != 'E' && (KRF_CloseFile(&ctx) != 0 ||
                         KRF_OpenFileEx(&ctx, path.c_str(), buffer, size, mode, 2, kIndices) != 0)) ||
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

void insertRecordFile(benchmark::State& state, std::size_t records, int level, char mode)
{
    const auto keys = shuffledKeys(records);
    std::uint8_t buffer[512];
    for (auto _ : state) {
        const std::string path = scratchFile("insert.x01");
        KRF_Context ctx;
        fillRecordFile(ctx, buffer, sizeof buffer, path, keys, level, mode);
        const bool complete = KRF_GetRecordCount(&ctx) == 0 && ctx.recordNumber == std::int32_t(records);
        // The close writes what the lower levels kept back: part of the work measured.
        if (KRF_CloseFile(&ctx) != 0 || !complete) {
            state.SkipWithError("records missing after the inserts, or the close failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(records));
}

// The record a lookup of `key` must find: the one fillRecordFile and
// fillSqlite stored under it.
bool isRecordOf(std::int32_t key, std::int32_t id, const char* name, const std::uint8_t* payload)
{
    char expected[16];
    std::snprintf(expected, sizeof expected, "pt%d", key);
    return id == key && std::strcmp(name, expected) == 0 &&
           std::all_of(payload, payload + 64, [key](std::uint8_t b) { return b == std::uint8_t(key); });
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
        if (KRF_FindKey(&ctx, 1, &key, 3, 1) != 0 || KRF_ReadCurrent(&ctx, row.f) != 0 ||
            !isRecordOf(key, row.id, row.name, row.payload)) {
            state.SkipWithError("lookup failed or found another record");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (KRF_CloseFile(&ctx) != 0) {
        state.SkipWithError("the close failed");
    }
}

// A SQLite mode: its settings and whether each insert commits on its own.
struct SqliteModeT {
    const char* name;
    const char* pragmas;
    bool eachCommitted;
};

const SqliteModeT kSqliteFileTransaction = {"sqlite_delete_full", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;",
                                            false};
const SqliteModeT kSqliteWalFull = {"sqlite_wal_full", "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", true};
const SqliteModeT kSqliteDeleteExtra = {"sqlite_delete_extra", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;",
                                        true};
// The peer of each security level, 0 to 4.
const SqliteModeT* const kLevelPeers[] = {&kSqliteFileTransaction, &kSqliteFileTransaction, &kSqliteFileTransaction,
                                          &kSqliteWalFull, &kSqliteDeleteExtra};

sqlite3* openSqlite(const std::string& path, const char* pragmas)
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

std::int64_t sqliteRowCount(sqlite3* db)
{
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &count, nullptr);
    const std::int64_t rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    return rows;
}

void insertSqlite(benchmark::State& state, std::size_t records, const SqliteModeT* mode)
{
    const auto keys = shuffledKeys(records);
    for (auto _ : state) {
        const std::string path = scratchFile("insert.sqlite");
        sqlite3* db = openSqlite(path, mode->pragmas);
        fillSqlite(db, keys, mode->eachCommitted);
        // Counting walks the table: outside the time, unlike the engine's
        // count from its header.
        state.PauseTiming();
        const bool complete = sqliteRowCount(db) == std::int64_t(records);
        state.ResumeTiming();
        sqlite3_close(db);
        if (!complete) {
            state.SkipWithError("records missing after the inserts");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(records));
}

void lookupSqlite(benchmark::State& state, std::size_t records)
{
    const auto keys = shuffledKeys(records);
    const std::string path = scratchFile("lookup.sqlite");
    sqlite3* db = openSqlite(path, kSqliteFileTransaction.pragmas);
    fillSqlite(db, keys);
    // The file held as the engine's exclusive opener holds it: without this
    // every statement takes the file's lock, checks whether another writer
    // changed the file, and gives the lock back.
    if (sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::abort();
    }
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, name, payload FROM t WHERE id = ?", -1, &select, nullptr);
    Row row;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int32_t key = keys[i++ % keys.size()];
        sqlite3_bind_int(select, 1, key);
        bool found = sqlite3_step(select) == SQLITE_ROW && sqlite3_column_bytes(select, 1) < int(sizeof row.name) &&
                     sqlite3_column_bytes(select, 2) == int(sizeof row.payload);
        if (found) {
            // The same columns copied out as the engine's read fills them.
            row.id = sqlite3_column_int(select, 0);
            std::memcpy(row.name, sqlite3_column_text(select, 1), sqlite3_column_bytes(select, 1) + 1);
            std::memcpy(row.payload, sqlite3_column_blob(select, 2), sizeof row.payload);
            found = isRecordOf(key, row.id, row.name, row.payload);
        }
        if (!found) {
            state.SkipWithError("lookup failed or found another record");
            break;
        }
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
            if (level > 0 && records > 10000) {
                break;
            }
            const std::string measure = "insert_" + size + "_level" + std::to_string(level);
            insert(measure + "/ours", insertRecordFile, records, level, 'E');
            insert(measure + "/" + kLevelPeers[level]->name, insertSqlite, records, kLevelPeers[level]);
        }
        if (records == 10000) {
            insert("insert_10000_shared/ours", insertRecordFile, records, 1, 'S');
            insert("insert_10000_shared/" + std::string(kSqliteWalFull.name), insertSqlite, records, &kSqliteWalFull);
        }
        benchmark::RegisterBenchmark(("lookup_" + size + "/ours").c_str(), lookupRecordFile, records);
        benchmark::RegisterBenchmark(("lookup_" + size + "/sqlite").c_str(), lookupSqlite, records);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
