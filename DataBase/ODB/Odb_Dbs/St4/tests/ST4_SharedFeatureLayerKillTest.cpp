// A feature layer committed in a job opened shared: per transaction a
// layer feature, its stringlines (the first one long enough for its
// segments to lie in the feature geometry file) and the relations from the
// layer to them, written by a writer killed before each of its
// file-changing calls. A second opener in another process, and then the
// next writer, find each layer with all of its stringlines, their geometry
// and their relations, or none of them, and every layer whose commit
// returned.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "KillSweep.h"

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_SpatialReference.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4SharedFeatureLayerKillTests {

namespace fs = std::filesystem;

constexpr int kLayers = 2;
constexpr int kStringlines = 3;
constexpr std::uint32_t kLongSegments = 4000;
constexpr std::uint32_t kShortSegments = 3;
constexpr std::int32_t kLayersCommitted = 1;

std::uint32_t segmentsOf(int line)
{
    return line == 0 ? kLongSegments : kShortSegments;
}

std::string layerId(int layer)
{
    return "L" + std::to_string(layer);
}

std::string stringlineId(int layer, int line)
{
    return layerId(layer) + "S" + std::to_string(line);
}

// Stringline `line` of layer `layer`: its segments zig-zag east, each line
// in a box of its own.
GMP::RefCountPtrC<GMP::Polyline2DC> stringline(int layer, int line)
{
    GMP::RefCountPtrC<GMP::Polyline2DC> geometry = new GMP::Polyline2DC(new GMP::ProjectedCoordinateSystemC());
    const double x0 = 1000.0 * layer;
    const double y0 = 5000.0 + 50.0 * line;
    for (std::uint32_t i = 0; i < segmentsOf(line); ++i) {
        const GMP::Point3DC from(x0 + i * 1.5, y0 + (i % 2) * 0.75, 100.0);
        const GMP::Point3DC to(x0 + (i + 1) * 1.5, y0 + ((i + 1) % 2) * 0.75, 100.0);
        if (geometry->AddSegment(GMP::LineC(from, to)) != GMP::S_OK) {
            throw std::runtime_error("segment");
        }
    }
    return geometry;
}

ST4_FEATURE named(const std::string& id)
{
    ST4_FEATURE f;
    std::snprintf(f.szFeatId, sizeof f.szFeatId, "%s", id.c_str());
    f.dTime = 60000.5;
    return f;
}

void check(short rc, const std::string& what)
{
    if (rc != ST4_OK) {
        throw std::runtime_error(what + " answered " + std::to_string(rc));
    }
}

// Layer n: its feature, its stringlines and their relations, in one
// transaction.
void addLayer(short handle, int n)
{
    check(ST4_OnStartTransaction(handle, 1), "start");
    ST4_FEATURE layer = named(layerId(n));
    check(ST4_Add(handle, layer), "layer");
    for (int s = 0; s < kStringlines; ++s) {
        ST4_FEATURE line = named(stringlineId(n, s));
        check(line.SetGeometry(stringline(n, s).Get()), "geometry");
        check(ST4_Add(handle, line), "stringline");
        ST4_FEATURERELATION relation{};
        relation.ulParentNum = layer.ulFeatNum;
        relation.ulChildNum = line.ulFeatNum;
        relation.ulChildSeq = std::uint32_t(s);
        check(ST4_Add(handle, relation), "relation");
    }
    check(ST4_OnCommitTransaction(handle, 1), "commit");
}

// The writer: opens the job shared at `level` and adds the layers, one a
// transaction; it ends without closing.
void writeLayers(ST4_SECLEVEL level)
{
    ST4_PROJECT job = St4Test::sampleProject("Job", "PRJ0001");
    short handle = 0;
    check(ST4_Open(job, handle, ST4_OPEN_SHARED), "open");
    check(ST4_SetSecurityLevel(handle, level), "level");
    for (int n = 1; n <= kLayers; ++n) {
        addLayer(handle, n);
        TestSupport::KillSweep::note(kLayersCommitted, n);
    }
}

// The segments of the stored feature of that number; 0 when it does not
// read back.
std::uint32_t storedSegments(short handle, std::uint32_t number)
{
    ST4_ITERATORSTATE state{};
    ST4_FEATURE f;
    f.ulFeatNum = number;
    std::uint32_t segments = 0;
    if (ST4_Find(handle, f, state, ST4_KEY_FEATURE_NUMBER, ST4_COMP_EQUAL, 0) == ST4_OK) {
        GMP::RefCountPtrC<GMP::GeometryBaseC> geometry;
        auto* list = f.GetGeometry(geometry) == ST4_OK ? dynamic_cast<GMP::SegmentCollectionC*>(geometry.Get())
                                                        : nullptr;
        segments = list != nullptr ? list->GetSegmentCount() : 0;
    }
    (void)ST4_FreeBlobMemory(handle, f);  // a feature without parts has nothing to give back
    return segments;
}

// The layers the open job holds whole, from the first; -1 when one is there
// in part (or a relation or a feature belongs to none of them).
int wholeLayers(short handle)
{
    std::map<std::string, std::uint32_t> features;
    ST4_ITERATORSTATE state{};
    ST4_FEATURE f;
    for (short rc = ST4_Read(handle, f, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(handle, f, state, ST4_SEQ_NEXT, 0)) {
        features[f.szFeatId] = f.ulFeatNum;
        (void)ST4_FreeBlobMemory(handle, f);
    }
    (void)ST4_FinalizeIteration(handle, 9, state);
    std::set<std::pair<std::uint32_t, std::uint32_t>> relations;
    ST4_ITERATORSTATE relationState{};
    ST4_FEATURERELATION relation{};
    for (short rc = ST4_Read(handle, relation, relationState, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(handle, relation, relationState, ST4_SEQ_NEXT, 0)) {
        relations.insert({relation.ulParentNum, relation.ulChildNum});
        (void)ST4_FreeBlobMemory(handle, relation);
    }
    (void)ST4_FinalizeIteration(handle, 11, relationState);
    int whole = 0;
    std::size_t accounted = 0;
    for (int n = 1; n <= kLayers; ++n) {
        const auto layer = features.find(layerId(n));
        int parts = layer != features.end() ? 1 : 0;
        for (int s = 0; s < kStringlines; ++s) {
            const auto line = features.find(stringlineId(n, s));
            if (line == features.end()) {
                continue;
            }
            parts += storedSegments(handle, line->second) == segmentsOf(s) ? 1 : 0;
            parts += layer != features.end() && relations.count({layer->second, line->second}) != 0 ? 1 : 0;
        }
        if (parts == 1 + 2 * kStringlines && whole == n - 1) {
            ++whole;
            accounted += 1 + kStringlines;
        } else if (parts != 0) {
            return -1;  // in part, or after a layer that is not there
        }
    }
    return accounted == features.size() && relations.size() == std::size_t(whole * kStringlines) ? whole : -1;
}

class SharedFeatureLayerKillTest : public St4Test::St4Fixture {
protected:
    void SetUp() override
    {
        St4Fixture::SetUp();
        ST4_PROJECT job = St4Test::sampleProject("Job", "PRJ0001");
        ASSERT_EQ(ST4_OK, ST4_Create(job));
        m_pristine = m_dir / "pristine";
        fs::copy(m_dir / "work", m_pristine, fs::copy_options::recursive);
    }
    void backToStart()
    {
        fs::remove_all(m_dir / "work");
        fs::copy(m_pristine, m_dir / "work", fs::copy_options::recursive);
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    }
    // What a second opener of the job in another process finds
    // (wholeLayers), or -1.
    int layersReadInAnotherProcess() { return readInAnotherProcess("PRJ0001", wholeLayers); }

    fs::path m_pristine;
};

TEST_F(SharedFeatureLayerKillTest, EachLayerIsThereWithItsGeometryAndRelationsOrNotAtAll)
{
    struct LevelT {
        const char* name;
        ST4_SECLEVEL level;
    };
    for (const LevelT& level : {LevelT{"HIGH", ST4_SECLEVEL_HIGH}, LevelT{"LOW", ST4_SECLEVEL_LOW}}) {
        long tried = 0;
        const TestSupport::KillSweep::Run whole =
            TestSupport::KillSweep(m_dir / "work")
                .before([this] { backToStart(); })
                .budget(40)
                .sweep([&] { writeLayers(level.level); },
                       [&](const TestSupport::KillSweep::Run& run) {
                           ++tried;
                           SCOPED_TRACE(std::string(level.name) + ", killed before call " +
                                        std::to_string(run.killedBefore) + ": " + run.killedCall());
                           const auto committed = int(run.last(kLayersCommitted));
                           const int read = layersReadInAnotherProcess();
                           EXPECT_GE(read, committed) << "the second opener found a layer lost or torn";
                           EXPECT_LE(read, committed + 1);
                           EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
                           short handle = 0;
                           EXPECT_EQ(ST4_OK, open("PRJ0001", handle, ST4_OPEN_SHARED));
                           if (handle == 0) {
                               return false;
                           }
                           const int layers = wholeLayers(handle);
                           EXPECT_EQ(read, layers) << "the writer found another job than the second opener";
                           EXPECT_FALSE(fs::exists(m_dir / "work" / ".PRJ0001.cmt"))
                               << "the commit file outlived the open";
                           // The job takes the next layer.
                           if (layers >= 0 && layers < kLayers) {
                               EXPECT_NO_THROW(addLayer(handle, layers + 1));
                               EXPECT_EQ(layers + 1, wholeLayers(handle));
                           }
                           EXPECT_EQ(ST4_OK, ST4_Close(handle));
                           return !HasFailure();
                       });
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(kLayers, whole.last(kLayersCommitted)) << level.name;
        std::printf("%s: %ld of %zu kill points tried\n", level.name, tried, whole.calls.size());
    }
}

}  // namespace ST4SharedFeatureLayerKillTests
