// The spatial index of the geometry library against boost's R-tree on the
// same workload: 100000 points spread over a 100 km square, inserted one by
// one, then envelope queries of about a hundred points each and the ten
// nearest points to a position, in order of distance. Before a rate counts,
// both sides' answers are compared: the number of points inserted, the ids
// each envelope query finds and the ids of the ten nearest, in order.
#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Point3D.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using RPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using RBox = bg::model::box<RPoint>;
using RValue = std::pair<RPoint, uint32_t>;
using RTree = bgi::rtree<RValue, bgi::quadratic<16>>;

constexpr std::size_t kPoints = 100000;
constexpr double kSide = 100000;
constexpr double kQuerySide = 3000;  // about 90 points per query
constexpr int kQueries = 100;
constexpr int kNearest = 10;

struct Workload {
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<double, double>> probes;
};

const Workload& workload()
{
    static const Workload w = [] {
        Workload made;
        std::mt19937 random(37);
        std::uniform_real_distribution<double> coordinate(0, kSide);
        for (std::size_t i = 0; i < kPoints; ++i) {
            made.points.emplace_back(coordinate(random), coordinate(random));
        }
        for (int i = 0; i < kQueries; ++i) {
            made.probes.emplace_back(coordinate(random), coordinate(random));
        }
        return made;
    }();
    return w;
}

// A scratch folder for the index files, removed at exit.
const std::string& scratchDir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quadbenchXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(scratchDir()); });
        return pattern;
    }();
    return dir;
}

// An index file at write-through level 0 holding the whole workload.
struct OurIndex {
    std::unique_ptr<GMP::DataFileC> file;
    std::unique_ptr<GMP::QuadTreeC> index;

    explicit OurIndex(const std::string& name)
    {
        const std::string path = scratchDir() + "/" + name;
        std::filesystem::remove(path);
        file = std::make_unique<GMP::DataFileC>(path.c_str());
        if (file->Create(nullptr) != GMP::S_OK || file->SetSecurityLevel(GMP::DataFileC::eSecurityNone) != GMP::S_OK) {
            std::abort();
        }
        index = std::make_unique<GMP::QuadTreeC>(file.get());
        uint32_t id = 0;
        for (const auto& [x, y] : workload().points) {
            GMP::QuadTreePointC point(x, y);
            point.SetObjectID(++id);
            if (index->AddObject(point) != GMP::S_OK) {
                std::abort();
            }
        }
    }
};

RTree buildRTree()
{
    RTree tree;
    uint32_t id = 0;
    for (const auto& [x, y] : workload().points) {
        tree.insert(RValue(RPoint(x, y), ++id));
    }
    return tree;
}

const OurIndex& ourIndex()
{
    static const OurIndex built("query.gdf");
    return built;
}

const RTree& rtree()
{
    static const RTree built = buildRTree();
    return built;
}

// What one side answers for every probe: the ids in its envelope (sorted)
// and the ids of its ten nearest, nearest first.
struct AnswersT {
    std::vector<std::vector<uint32_t>> inBox, nearest;
    bool failed = false;
    bool operator==(const AnswersT& other) const = default;
};

AnswersT ourAnswers()
{
    const GMP::QuadTreeC& index = *ourIndex().index;
    AnswersT answers;
    for (const auto& [x, y] : workload().probes) {
        GMP::EnvelopeC box;
        box.SetXYCoords(x, y, x + kQuerySide, y + kQuerySide);
        GMP::QuadTreeIteratorC inBox, nearest;
        if (index.QueryObjects(GMP::QuadTreeObjectC::eTypePoint, box, inBox) != GMP::S_OK ||
            index.GetClosestObjects(GMP::QuadTreeObjectC::eTypePoint, GMP::EnvelopeC(), GMP::Point3DC(x, y, 0),
                                    nearest) != GMP::S_OK) {
            answers.failed = true;
            return answers;
        }
        GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
        std::vector<uint32_t>& ids = answers.inBox.emplace_back();
        while (GMP::Succeeded(inBox.Next(object, nullptr, true))) {
            ids.push_back(object->GetObjectID());
        }
        std::sort(ids.begin(), ids.end());
        std::vector<uint32_t>& closest = answers.nearest.emplace_back();
        double distance = 0;
        for (int k = 0; k < kNearest && GMP::Succeeded(nearest.Next(object, &distance, true)); ++k) {
            closest.push_back(object->GetObjectID());
        }
    }
    return answers;
}

AnswersT rtreeAnswers()
{
    const RTree& tree = rtree();
    AnswersT answers;
    for (const auto& [x, y] : workload().probes) {
        const RBox box(RPoint(x, y), RPoint(x + kQuerySide, y + kQuerySide));
        std::vector<uint32_t>& ids = answers.inBox.emplace_back();
        for (auto it = tree.qbegin(bgi::covered_by(box)); it != tree.qend(); ++it) {
            ids.push_back(it->second);
        }
        std::sort(ids.begin(), ids.end());
        std::vector<uint32_t>& closest = answers.nearest.emplace_back();
        for (auto it = tree.qbegin(bgi::nearest(RPoint(x, y), kNearest)); it != tree.qend(); ++it) {
            closest.push_back(it->second);
        }
    }
    return answers;
}

// Skips the benchmark unless both indexes answer every probe alike.
bool answersAgree(benchmark::State& state)
{
    static const bool agree = [] {
        const AnswersT ours = ourAnswers();
        return !ours.failed && ours == rtreeAnswers();
    }();
    if (!agree) {
        state.SkipWithError("the two indexes answer the probes differently");
    }
    return agree;
}

void insertOurs(benchmark::State& state)
{
    for (auto _ : state) {
        OurIndex built("insert.gdf");
        if (built.index->GetObjectCount() != kPoints) {
            state.SkipWithError("points missing after the inserts");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPoints));
}

void insertRTree(benchmark::State& state)
{
    for (auto _ : state) {
        RTree tree = buildRTree();
        if (tree.size() != kPoints) {
            state.SkipWithError("points missing after the inserts");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPoints));
}

void envelopeOurs(benchmark::State& state)
{
    if (!answersAgree(state)) {
        return;
    }
    const GMP::QuadTreeC& index = *ourIndex().index;
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : workload().probes) {
            GMP::EnvelopeC box;
            box.SetXYCoords(x, y, x + kQuerySide, y + kQuerySide);
            GMP::QuadTreeIteratorC iterator;
            if (index.QueryObjects(GMP::QuadTreeObjectC::eTypePoint, box, iterator) != GMP::S_OK) {
                state.SkipWithError("query failed");
                return;
            }
            GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
            while (GMP::Succeeded(iterator.Next(object, nullptr, true))) {
                ++found;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["points per query"] = double(found) / double(state.iterations() * kQueries);
}

void envelopeRTree(benchmark::State& state)
{
    if (!answersAgree(state)) {
        return;
    }
    const RTree& tree = rtree();
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : workload().probes) {
            const RBox box(RPoint(x, y), RPoint(x + kQuerySide, y + kQuerySide));
            for (auto it = tree.qbegin(bgi::covered_by(box)); it != tree.qend(); ++it) {
                ++found;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["points per query"] = double(found) / double(state.iterations() * kQueries);
}

void nearestOurs(benchmark::State& state)
{
    if (!answersAgree(state)) {
        return;
    }
    const GMP::QuadTreeC& index = *ourIndex().index;
    for (auto _ : state) {
        for (const auto& [x, y] : workload().probes) {
            GMP::QuadTreeIteratorC iterator;
            if (index.GetClosestObjects(GMP::QuadTreeObjectC::eTypePoint, GMP::EnvelopeC(), GMP::Point3DC(x, y, 0),
                                        iterator) != GMP::S_OK) {
                state.SkipWithError("query failed");
                return;
            }
            GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
            double distance = 0;
            for (int k = 0; k < kNearest && GMP::Succeeded(iterator.Next(object, &distance, true)); ++k) {
                benchmark::DoNotOptimize(distance);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void nearestRTree(benchmark::State& state)
{
    if (!answersAgree(state)) {
        return;
    }
    const RTree& tree = rtree();
    for (auto _ : state) {
        for (const auto& [x, y] : workload().probes) {
            // The query iterator hands the neighbours out nearest first.
            for (auto it = tree.qbegin(bgi::nearest(RPoint(x, y), kNearest)); it != tree.qend(); ++it) {
                benchmark::DoNotOptimize(it->second);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

} // namespace

BENCHMARK(insertOurs)->Name("Insert 100000 points/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(insertRTree)->Name("Insert 100000 points/boost rtree")->Unit(benchmark::kMillisecond);
BENCHMARK(envelopeOurs)->Name("Envelope query of 100000 points/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(envelopeRTree)->Name("Envelope query of 100000 points/boost rtree")->Unit(benchmark::kMillisecond);
BENCHMARK(nearestOurs)->Name("Ten nearest of 100000 points/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(nearestRTree)->Name("Ten nearest of 100000 points/boost rtree")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
