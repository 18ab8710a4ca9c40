// The spatial index of the geometry library against two R-trees on the same
// workload, at 10^4, 10^5 and 10^6 points spread over a 100 km square: SQLite's
// R*Tree module in a file and boost's R-tree in memory. At each size a new
// index is filled with all points in one batch (timed once: the first
// benchmark of its size); then the last 2000 are taken out and inserted again
// (timed), envelope queries of about 85 points each are answered (the box
// scaled to the size), the ten nearest points to a position are found in
// order of distance, and 2000 points are deleted (timed) and put back. Each
// benchmark reports the wall and CPU time of one operation (counters "us per
// op" and "CPU us per op": one point inserted or deleted, one query); the
// three sizes show how that cost grows with the points held.
//
// Durability: ours is a record file at write-through level 0 (its records as
// of the last flush), and a timed batch of inserts or deletes ends with the
// index stored and the file flushed (synced); SQLite runs with its rollback
// journal and synchronous FULL, a batch in one transaction (synced at its
// commit): after a batch returns, both have it on disk. Memory: our index's
// file keeps up to KRF_MOST_SPARE_PAGES pages of 1 KB in the record engine's
// spare tier, and SQLite's page cache is given as many bytes (by default it
// keeps 2000 KB, about what the engine keeps of a file by default, 2048
// pages). SQLite's R*Tree keeps
// its boxes in single precision, rounded outwards; the exact coordinates go
// into two auxiliary columns and decide what a query answers, as an
// application must do to answer the same points. SQLite has no nearest
// search: it is asked for growing boxes around the position until the box
// holds ten points and the circle through the tenth nearest lies inside it.
//
// Before a rate counts the answers are compared: the number of points each
// side holds after the inserts and after the deletes, the ids each envelope
// query finds and the ids of the ten nearest of each probe, in order.
#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Point3D.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using RPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using RBox = bg::model::box<RPoint>;
using RValue = std::pair<RPoint, uint32_t>;
using RTree = bgi::rtree<RValue, bgi::quadratic<16>>;

constexpr double kSide = 100000;
constexpr double kPointsPerQuery = 85;
constexpr int kProbes = 100;
constexpr int kNearest = 10;
// Points inserted and deleted by one timed batch, at every size.
constexpr std::size_t kBatch = 2000;

struct PointT {
    double x;
    double y;
};

// The points of one size (those of a smaller size are its first ones), the
// probe positions and the side of a query box that holds about
// kPointsPerQuery of the points.
struct WorkloadT {
    std::vector<PointT> points;
    std::vector<PointT> probes;
    double querySide = 0;
};

const WorkloadT& workload(std::size_t n)
{
    static std::map<std::size_t, WorkloadT> made;
    WorkloadT& w = made[n];
    if (w.points.empty()) {
        std::mt19937 random(37);
        std::uniform_real_distribution<double> coordinate(0, kSide);
        for (std::size_t i = 0; i < n; ++i) {
            const double x = coordinate(random);
            w.points.push_back({x, coordinate(random)});
        }
        w.querySide = kSide * std::sqrt(kPointsPerQuery / double(n));
        // A probe is the lower left corner of a query box that lies inside the
        // square, so that a box holds about as many points at every size.
        std::mt19937 probeRandom(38);
        std::uniform_real_distribution<double> corner(0, kSide - w.querySide);
        for (int i = 0; i < kProbes; ++i) {
            const double x = corner(probeRandom);
            w.probes.push_back({x, corner(probeRandom)});
        }
    }
    return w;
}

std::string scratchFile(const std::string& name)
{
    static const TestSupport::TempDir dir("quadbench");
    const std::filesystem::path path = dir / name;
    for (const char* suffix : {"", "-journal"}) {
        std::filesystem::remove(path.string() + suffix);
    }
    return path.string();
}

// One spatial index holding the first `held` points of its workload (point i
// has id i + 1). Insert and Remove take a run of them and make it durable as
// the side promises; false on any failure.
class SideI {
public:
    explicit SideI(std::size_t n) : m_work(workload(n)) {}
    virtual ~SideI() = default;

    virtual bool Insert(std::size_t first, std::size_t last) = 0;
    virtual bool Remove(std::size_t first, std::size_t last) = 0;
    virtual std::size_t Count() = 0;
    // The ids inside the box, in any order.
    virtual bool InBox(double xMin, double yMin, double xMax, double yMax, std::vector<uint32_t>& ids) = 0;
    // The ids of the kNearest points nearest to (x, y), nearest first.
    virtual bool Nearest(double x, double y, std::vector<uint32_t>& ids) = 0;

    // Fills or empties the index to its first `count` points.
    bool HoldFirst(std::size_t count)
    {
        bool ok = true;
        if (m_held < count) {
            ok = Insert(m_held, count);
        } else if (m_held > count) {
            ok = Remove(count, m_held);
        }
        m_held = count;
        return ok;
    }
    std::size_t Held() const { return m_held; }
    const WorkloadT& Work() const { return m_work; }

private:
    const WorkloadT& m_work;
    std::size_t m_held = 0;
};

class OurSideC : public SideI {
public:
    explicit OurSideC(std::size_t n) : SideI(n), m_file(scratchFile("ours" + std::to_string(n) + ".gdf").c_str())
    {
        if (m_file.Create(nullptr) != GMP::S_OK || m_file.SetSecurityLevel(GMP::DataFileC::eSecurityNone) != GMP::S_OK) {
            std::abort();
        }
        m_index = std::make_unique<GMP::QuadTreeC>(&m_file);
    }

    bool Insert(std::size_t first, std::size_t last) override
    {
        for (std::size_t i = first; i < last; ++i) {
            if (m_index->AddObject(Point(i)) != GMP::S_OK) {
                return false;
            }
        }
        return Durable();
    }
    bool Remove(std::size_t first, std::size_t last) override
    {
        for (std::size_t i = first; i < last; ++i) {
            if (m_index->RemoveObject(Point(i)) != GMP::S_OK) {
                return false;
            }
        }
        return Durable();
    }
    std::size_t Count() override { return m_index->GetObjectCount(); }
    bool InBox(double xMin, double yMin, double xMax, double yMax, std::vector<uint32_t>& ids) override
    {
        GMP::EnvelopeC box;
        box.SetXYCoords(xMin, yMin, xMax, yMax);
        GMP::QuadTreeIteratorC iterator;
        if (m_index->QueryObjects(GMP::QuadTreeObjectC::eTypePoint, box, iterator) != GMP::S_OK) {
            return false;
        }
        GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
        while (GMP::Succeeded(iterator.Next(object, nullptr, true))) {
            ids.push_back(object->GetObjectID());
        }
        return true;
    }
    bool Nearest(double x, double y, std::vector<uint32_t>& ids) override
    {
        GMP::QuadTreeIteratorC iterator;
        if (m_index->GetClosestObjects(GMP::QuadTreeObjectC::eTypePoint, GMP::EnvelopeC(), GMP::Point3DC(x, y, 0),
                                       iterator) != GMP::S_OK) {
            return false;
        }
        GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
        double distance = 0;
        for (int k = 0; k < kNearest && GMP::Succeeded(iterator.Next(object, &distance, true)); ++k) {
            ids.push_back(object->GetObjectID());
        }
        return true;
    }

private:
    GMP::QuadTreePointC Point(std::size_t i) const
    {
        GMP::QuadTreePointC point(Work().points[i].x, Work().points[i].y);
        point.SetObjectID(uint32_t(i + 1));
        return point;
    }
    bool Durable() { return m_index->Store(nullptr, nullptr) == GMP::S_OK && m_file.Flush() == GMP::S_OK; }

    GMP::DataFileC m_file;
    std::unique_ptr<GMP::QuadTreeC> m_index;
};

class SqliteSideC : public SideI {
public:
    explicit SqliteSideC(std::size_t n) : SideI(n)
    {
        const std::string path = scratchFile("rtree" + std::to_string(n) + ".sqlite");
        // A negative cache size is in KB. The file is held as the index's
        // data file holds it (locking_mode EXCLUSIVE): without it every query
        // takes the lock, checks for another writer and gives the lock back.
        const std::string setUp = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE;"
                                  " PRAGMA cache_size=-" +
                                  std::to_string(KRF_MOST_SPARE_PAGES) +
                                  ";"
                                  "CREATE VIRTUAL TABLE pts USING rtree(id, minx, maxx, miny, maxy, +x, +y);";
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK ||
            sqlite3_exec(m_db, setUp.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db, "INSERT INTO pts VALUES (?1, ?2, ?2, ?3, ?3, ?2, ?3)", -1, &m_insert, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(m_db, "DELETE FROM pts WHERE id = ?1", -1, &m_delete, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db,
                               "SELECT id, x, y FROM pts WHERE maxx >= ?1 AND minx <= ?3 AND maxy >= ?2 AND miny <= ?4"
                               " AND x >= ?1 AND x <= ?3 AND y >= ?2 AND y <= ?4",
                               -1, &m_inBox, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db, "SELECT count(*) FROM pts", -1, &m_count, nullptr) != SQLITE_OK) {
            std::abort();
        }
    }
    ~SqliteSideC() override
    {
        for (sqlite3_stmt* statement : {m_insert, m_delete, m_inBox, m_count}) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(m_db);
    }

    bool Insert(std::size_t first, std::size_t last) override
    {
        return Transaction(first, last, [this](std::size_t i) {
            sqlite3_bind_int64(m_insert, 1, sqlite3_int64(i + 1));
            sqlite3_bind_double(m_insert, 2, Work().points[i].x);
            sqlite3_bind_double(m_insert, 3, Work().points[i].y);
            const bool done = sqlite3_step(m_insert) == SQLITE_DONE;
            sqlite3_reset(m_insert);
            return done;
        });
    }
    bool Remove(std::size_t first, std::size_t last) override
    {
        return Transaction(first, last, [this](std::size_t i) {
            sqlite3_bind_int64(m_delete, 1, sqlite3_int64(i + 1));
            const bool done = sqlite3_step(m_delete) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
            sqlite3_reset(m_delete);
            return done;
        });
    }
    std::size_t Count() override
    {
        const std::size_t rows = sqlite3_step(m_count) == SQLITE_ROW ? std::size_t(sqlite3_column_int64(m_count, 0)) : 0;
        sqlite3_reset(m_count);
        return rows;
    }
    bool InBox(double xMin, double yMin, double xMax, double yMax, std::vector<uint32_t>& ids) override
    {
        return Search(xMin, yMin, xMax, yMax, [&ids](uint32_t id, double, double) { ids.push_back(id); });
    }
    bool Nearest(double x, double y, std::vector<uint32_t>& ids) override
    {
        // A box of half side r holds about four times kNearest points at first.
        double r = Work().querySide * std::sqrt(4.0 * kNearest / kPointsPerQuery) / 2;
        std::vector<std::pair<double, uint32_t>> found;
        for (;;) {
            found.clear();
            if (!Search(x - r, y - r, x + r, y + r, [&](uint32_t id, double px, double py) {
                    found.emplace_back(std::hypot(px - x, py - y), id);
                })) {
                return false;
            }
            if (found.size() >= std::size_t(kNearest)) {
                std::partial_sort(found.begin(), found.begin() + kNearest, found.end());
                const double tenth = found[kNearest - 1].first;
                if (tenth <= r) {
                    break;  // the circle through the tenth lies inside the box
                }
                r = tenth;
            } else if (r > 2 * kSide) {
                break;  // fewer points than asked for
            } else {
                r *= 2;
            }
        }
        for (std::size_t k = 0; k < found.size() && k < std::size_t(kNearest); ++k) {
            ids.push_back(found[k].second);
        }
        return true;
    }

private:
    template <class Step>
    bool Transaction(std::size_t first, std::size_t last, Step step)
    {
        bool ok = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t i = first; ok && i < last; ++i) {
            ok = step(i);
        }
        return sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    template <class Visit>
    bool Search(double xMin, double yMin, double xMax, double yMax, Visit visit)
    {
        sqlite3_bind_double(m_inBox, 1, xMin);
        sqlite3_bind_double(m_inBox, 2, yMin);
        sqlite3_bind_double(m_inBox, 3, xMax);
        sqlite3_bind_double(m_inBox, 4, yMax);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(m_inBox)) == SQLITE_ROW) {
            visit(uint32_t(sqlite3_column_int64(m_inBox, 0)), sqlite3_column_double(m_inBox, 1),
                  sqlite3_column_double(m_inBox, 2));
        }
        sqlite3_reset(m_inBox);
        return rc == SQLITE_DONE;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_inBox = nullptr;
    sqlite3_stmt* m_count = nullptr;
};

class BoostSideC : public SideI {
public:
    using SideI::SideI;

    bool Insert(std::size_t first, std::size_t last) override
    {
        for (std::size_t i = first; i < last; ++i) {
            m_tree.insert(Value(i));
        }
        return true;
    }
    bool Remove(std::size_t first, std::size_t last) override
    {
        for (std::size_t i = first; i < last; ++i) {
            if (m_tree.remove(Value(i)) != 1) {
                return false;
            }
        }
        return true;
    }
    std::size_t Count() override { return m_tree.size(); }
    bool InBox(double xMin, double yMin, double xMax, double yMax, std::vector<uint32_t>& ids) override
    {
        const RBox box(RPoint(xMin, yMin), RPoint(xMax, yMax));
        for (auto it = m_tree.qbegin(bgi::covered_by(box)); it != m_tree.qend(); ++it) {
            ids.push_back(it->second);
        }
        return true;
    }
    bool Nearest(double x, double y, std::vector<uint32_t>& ids) override
    {
        // The query iterator hands the neighbours out nearest first.
        for (auto it = m_tree.qbegin(bgi::nearest(RPoint(x, y), kNearest)); it != m_tree.qend(); ++it) {
            ids.push_back(it->second);
        }
        return true;
    }

private:
    RValue Value(std::size_t i) const
    {
        return RValue(RPoint(Work().points[i].x, Work().points[i].y), uint32_t(i + 1));
    }

    RTree m_tree;
};

enum class SideT { Ours, Sqlite, Boost };

// The index of one side and size, made on first use, or made anew (empty)
// when `fresh`.
SideI& side(SideT which, std::size_t n, bool fresh = false)
{
    static std::map<std::pair<SideT, std::size_t>, std::unique_ptr<SideI>> made;
    std::unique_ptr<SideI>& held = made[{which, n}];
    if (fresh) {
        held.reset();  // closes the file before a new one takes its name
    }
    if (!held) {
        switch (which) {
        case SideT::Ours:
            held = std::make_unique<OurSideC>(n);
            break;
        case SideT::Sqlite:
            held = std::make_unique<SqliteSideC>(n);
            break;
        case SideT::Boost:
            held = std::make_unique<BoostSideC>(n);
            break;
        }
    }
    return *held;
}

// What one side answers for every probe: the ids in its box (sorted) and
// the ids of its ten nearest, nearest first.
struct AnswersT {
    std::vector<std::vector<uint32_t>> inBox, nearest;
    bool failed = false;
    bool operator==(const AnswersT& other) const = default;
};

AnswersT answers(SideI& index)
{
    AnswersT made;
    const WorkloadT& w = index.Work();
    for (const auto& [x, y] : w.probes) {
        std::vector<uint32_t>& ids = made.inBox.emplace_back();
        std::vector<uint32_t>& closest = made.nearest.emplace_back();
        if (!index.InBox(x, y, x + w.querySide, y + w.querySide, ids) || !index.Nearest(x, y, closest)) {
            made.failed = true;
        }
        std::sort(ids.begin(), ids.end());
    }
    return made;
}

// Fills `index` to all of its n points; skips the benchmark when that fails
// or when the three sides do not answer every probe alike.
bool readyForQueries(benchmark::State& state, SideI& index, std::size_t n)
{
    static std::map<std::size_t, bool> agreeAt;
    if (!agreeAt.contains(n)) {
        bool agree = true;
        for (const SideT which : {SideT::Ours, SideT::Sqlite, SideT::Boost}) {
            agree = agree && side(which, n).HoldFirst(n) && side(which, n).Count() == n;
        }
        const AnswersT ours = answers(side(SideT::Ours, n));
        agreeAt[n] = agree && !ours.failed && ours == answers(side(SideT::Sqlite, n)) &&
                     ours == answers(side(SideT::Boost, n));
    }
    if (!agreeAt[n] || !index.HoldFirst(n)) {
        state.SkipWithError("the indexes answer the probes differently, or one could not be filled");
        return false;
    }
    return true;
}

// The wall and the process's CPU time of the timed parts of a benchmark,
// reported per operation.
class OpClockC {
public:
    void Start()
    {
        m_wallStart = std::chrono::steady_clock::now();
        m_cpuStart = CpuNow();
    }
    void Stop()
    {
        m_wall += std::chrono::steady_clock::now() - m_wallStart;
        m_cpu += CpuNow() - m_cpuStart;
    }
    void Report(benchmark::State& state, int64_t operations) const
    {
        state.SetItemsProcessed(operations);
        if (operations > 0) {
            state.counters["us per op"] = std::chrono::duration<double, std::micro>(m_wall).count() / double(operations);
            state.counters["CPU us per op"] = std::chrono::duration<double, std::micro>(m_cpu).count() / double(operations);
        }
    }

private:
    static std::chrono::nanoseconds CpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

    std::chrono::steady_clock::time_point m_wallStart;
    std::chrono::nanoseconds m_cpuStart{0};
    std::chrono::steady_clock::duration m_wall{0};
    std::chrono::nanoseconds m_cpu{0};
};

// A new index filled with all n points in one batch (one iteration: at 10^6
// points the batch takes tens of seconds). The indexes the other benchmarks
// of the size use are these.
void fill(benchmark::State& state, SideT which, std::size_t n)
{
    OpClockC clock;
    SideI* index = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        index = &side(which, n, true);
        state.ResumeTiming();
        clock.Start();
        const bool filled = index->HoldFirst(n);
        clock.Stop();
        if (!filled) {
            state.SkipWithError("the fill failed");
            return;
        }
    }
    if (index == nullptr || index->Count() != n) {
        state.SkipWithError("points missing after the fill");
        return;
    }
    clock.Report(state, state.iterations() * int64_t(n));
}

// The last kBatch points inserted into an index holding the others (taken
// out again, untimed, before each iteration). The counts are checked outside
// the timing (SQLite counts the points of an R*Tree by a scan of it).
void insertBatch(benchmark::State& state, SideT which, std::size_t n)
{
    SideI& index = side(which, n);
    OpClockC clock;
    for (auto _ : state) {
        state.PauseTiming();
        const bool emptied = index.HoldFirst(n - kBatch) && index.Count() == n - kBatch;
        state.ResumeTiming();
        clock.Start();
        const bool filled = index.HoldFirst(n);
        clock.Stop();
        if (!emptied || !filled) {
            state.SkipWithError("the inserts failed");
            return;
        }
    }
    if (index.Count() != n) {
        state.SkipWithError("points missing after the inserts");
        return;
    }
    clock.Report(state, state.iterations() * int64_t(kBatch));
}

// kBatch points deleted from the full index (put back, untimed, before each
// iteration).
void deleteBatch(benchmark::State& state, SideT which, std::size_t n)
{
    SideI& index = side(which, n);
    OpClockC clock;
    for (auto _ : state) {
        state.PauseTiming();
        const bool filled = index.HoldFirst(n) && index.Count() == n;
        state.ResumeTiming();
        clock.Start();
        const bool emptied = index.HoldFirst(n - kBatch);
        clock.Stop();
        if (!filled || !emptied) {
            state.SkipWithError("the deletes failed");
            return;
        }
    }
    if (index.Count() != n - kBatch) {
        state.SkipWithError("points left after the deletes");
        return;
    }
    clock.Report(state, state.iterations() * int64_t(kBatch));
}

void envelopeQueries(benchmark::State& state, SideT which, std::size_t n)
{
    SideI& index = side(which, n);
    if (!readyForQueries(state, index, n)) {
        return;
    }
    const WorkloadT& w = index.Work();
    std::vector<uint32_t> ids;
    int64_t found = 0;
    OpClockC clock;
    clock.Start();
    for (auto _ : state) {
        for (const auto& [x, y] : w.probes) {
            ids.clear();
            if (!index.InBox(x, y, x + w.querySide, y + w.querySide, ids)) {
                state.SkipWithError("query failed");
                return;
            }
            found += int64_t(ids.size());
        }
    }
    clock.Stop();
    clock.Report(state, state.iterations() * kProbes);
    state.counters["points per query"] = double(found) / double(state.iterations() * kProbes);
}

void nearestQueries(benchmark::State& state, SideT which, std::size_t n)
{
    SideI& index = side(which, n);
    if (!readyForQueries(state, index, n)) {
        return;
    }
    std::vector<uint32_t> ids;
    OpClockC clock;
    clock.Start();
    for (auto _ : state) {
        for (const auto& [x, y] : index.Work().probes) {
            ids.clear();
            if (!index.Nearest(x, y, ids)) {
                state.SkipWithError("query failed");
                return;
            }
            benchmark::DoNotOptimize(ids.data());
        }
    }
    clock.Stop();
    clock.Report(state, state.iterations() * kProbes);
}

} // namespace

// Fills, inserts and deletes are timed by the wall clock (a batch ends with a
// sync), queries by CPU time. Benchmarks of one size name it as 10^k (bench/run
// shows how each operation's cost grows over the sizes).
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::pair<SideT, const char*> sides[] = {
        {SideT::Ours, "ours"}, {SideT::Sqlite, "sqlite rtree"}, {SideT::Boost, "boost rtree"}};
    for (const auto& [n, size] : {std::pair<std::size_t, const char*>{10000, "10^4"}, {100000, "10^5"},
                                  {1000000, "10^6"}}) {
        const std::string batch = std::to_string(kBatch);
        for (const auto& [which, name] : sides) {
            benchmark::RegisterBenchmark(("Fill with " + std::string(size) + " points/" + name).c_str(), fill, which, n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
        for (const auto& [which, name] : sides) {
            benchmark::RegisterBenchmark(("Insert " + batch + " into " + size + " points/" + name).c_str(), insertBatch,
                                         which, n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        for (const auto& [which, name] : sides) {
            benchmark::RegisterBenchmark(("Envelope query of " + std::string(size) + " points/" + name).c_str(),
                                         envelopeQueries, which, n)
                ->Unit(benchmark::kMillisecond);
        }
        for (const auto& [which, name] : sides) {
            benchmark::RegisterBenchmark(("Ten nearest of " + std::string(size) + " points/" + name).c_str(),
                                         nearestQueries, which, n)
                ->Unit(benchmark::kMillisecond);
        }
        for (const auto& [which, name] : sides) {
            benchmark::RegisterBenchmark(("Delete " + batch + " of " + size + " points/" + name).c_str(), deleteBatch,
                                         which, n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
