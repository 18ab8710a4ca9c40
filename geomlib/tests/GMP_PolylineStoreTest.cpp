// A long polyline kept in a feature data file: thousands of mixed elements
// in several paths, edited across part boundaries, saved, and read back by
// a second process that decodes every stored part image on its own.

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Polyline2D.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_SpatialReference.h"
#include "GMP_TestSegments.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>

namespace {

using namespace GMP;
using namespace GMP::test;

// Two tests make one round trip. The first applies each edit to a polyline and to a plain vector
// of expected ends, compares both as text, and stores the parts, the part table and the polyline
// object. It then starts its own executable again with a filter for the second test, passing the
// directory and two record IDs in an environment variable. The second test rebuilds the polyline
// from those records and compares its text with a file the first one wrote. The data file must be
// closed and the text written before the second process starts.
constexpr char kStoreVariable[] = "GEOM_POLYLINE_STORE";

struct Expectation {
    uint16_t type;
    Point3DC to;
};

// Type and end of every segment, one line each, exactly.
std::string Digest(const Polyline2DC& polyline)
{
    std::ostringstream text;
    // Hex floats print a double without rounding, so a change in the last bit shows. The default
    // six digits would print 5000.001 and 5000.002 both as 5000.
    text << std::hexfloat;
    for (uint32_t i = 0; i < polyline.GetSegmentCount(); ++i) {
        RefCountPtrC<SegmentC> segment;
        if (polyline.GetSegment(i, segment) != S_OK) {
            // A failed read takes a line of its own, so the lines after it stay level with the
            // model's and the mismatch names the index.
            text << "unreadable " << i << "\n";
            continue;
        }
        text << segment->GetGeometryType() << " " << segment->GetToPoint()->GetX() << " "
             << segment->GetToPoint()->GetY() << "\n";
    }
    return text.str();
}

std::string Digest(const std::vector<Expectation>& model)
{
    std::ostringstream text;
    text << std::hexfloat;
    for (const Expectation& e : model) {
        // Must match the other Digest character for character, since the two texts are compared as
        // whole strings.
        text << e.type << " " << e.to.GetX() << " " << e.to.GetY() << "\n";
    }
    return text.str();
}

// First segment index of every part of a manager and its children, in list order.
std::vector<uint32_t> PartStarts(const SegmentsPartManagerC& manager)
{
    std::vector<uint32_t> starts;
    uint32_t base = 0;
    // Round 0 is the manager itself and round m its child m - 1, hence the <=. Parts of 200 and
    // 100 segments in the manager and 50 in a child give the starts 0, 200 and 300.
    for (uint32_t m = 0; m <= manager.GetPartManagerCount(); ++m) {
        RefCountPtrC<SegmentsPartManagerC> list = const_cast<SegmentsPartManagerC*>(&manager);
        if (m != 0) {
            EXPECT_EQ(S_OK, manager.GetPartManager(m - 1, list));
        }
        SegmentsPartManagerC::_PARTINFO info;
        uint32_t first = base;
        for (uint32_t p = 0; list->GetPartInfo(p, info) == S_OK; ++p) {
            starts.push_back(first);
            first += info.count;
        }
        base += list->GetSegmentCount();
    }
    return starts;
}

// Every part of one list decoded from its stored bytes and checked against
// the table and totals that name it.
void CheckStoredList(DataFileC& file, const SegmentsPartManagerC& list, const std::string& name)
{
    SegmentsPartManagerC::_PARTINFO info;
    uint32_t segments = 0;
    double length = 0.0;
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, list.GetEnvelope(envelope)) << name;
    for (uint32_t p = 0; list.GetPartInfo(p, info) == S_OK; ++p) {
        DataObjectC object;
        ASSERT_EQ(S_OK, file.GetObjectByID(info.id, object)) << name << " part " << p;
        std::vector<uint8_t> bytes(object.GetSize());
        object.Seek(0, StreamC::eSeekBegin);
        ASSERT_EQ(S_OK, object.Read(bytes.data(), uint32_t(bytes.size())));
        const DecodedPart part = DecodePart(bytes);
        // An empty fault text means that the image could be decoded; the checks below rely on
        // that.
        ASSERT_EQ("", part.fault) << name << " part " << p;
        EXPECT_EQ(info.count, part.count) << name << " part " << p;
        EXPECT_EQ(info.size, bytes.size()) << name << " part " << p;
        EXPECT_NEAR(info.length, part.length, 1e-6) << name << " part " << p;
        double sum = 0.0;
        for (const DecodedPart::Entry& entry : part.entries) {
            EXPECT_TRUE(entry.type >= 8 && entry.type <= 13);
            sum += entry.length;
        }
        EXPECT_NEAR(sum, part.length, 1e-6) << name << " part " << p;
        for (const DecodedPart::Vertex& v : part.vertices) {
            EXPECT_TRUE(v.x >= part.xMin - 1e-9 && v.x <= part.xMax + 1e-9 && v.y >= part.yMin - 1e-9 &&
                        v.y <= part.yMax + 1e-9)
                << name << " part " << p;
        }
        // The boxes nest: vertices lie in their part's box and that box in the list's envelope,
        // with 1e-9 of slack for rounding.
        EXPECT_TRUE(part.xMin >= envelope.GetXMin() - 1e-9 && part.xMax <= envelope.GetXMax() + 1e-9 &&
                    part.yMin >= envelope.GetYMin() - 1e-9 && part.yMax <= envelope.GetYMax() + 1e-9)
            << name << " part " << p;
        // The totals add the decoded figures, not those in the table, so the list's count and
        // length are tied to the stored bytes.
        segments += part.count;
        length += part.length;
    }
    EXPECT_EQ(list.GetSegmentCount(), segments) << name;
    EXPECT_NEAR(list.GetLength(), length, 1e-6) << name;
}

TEST(PolylineStore, EditedLongPolylineIsReadBackByASecondProcess)
{
    UseTestSwapFile();
    TestSupport::TempDir dir("geomstore");
    const std::string path = (dir / "features.dat").string();
    RefCountPtrC<DataFileC> file = new DataFileC(path.c_str());
    ASSERT_EQ(S_OK, file->Create(nullptr));

    // Three runs of mixed elements, apart from each other: three paths.
    std::vector<Expectation> model;
    Polyline2DC polyline;
    // Each run starts at x = 0 and 5000 above the start of the last, away from its end, which
    // opens a new path. Together they hold 3400 segments.
    for (const auto& [count, y] : {std::pair{1600u, 0.0}, std::pair{1100u, 5000.0}, std::pair{700u, 10000.0}}) {
        for (const auto& segment : MixedChain(count, Plan(0, y))) {
            ASSERT_EQ(S_OK, polyline.AddSegment(*segment));
            model.push_back({uint16_t(segment->GetGeometryType()), *segment->GetToPoint()});
        }
    }
    ASSERT_EQ(3u, polyline.GetPathCount());
    RefCountPtrC<SegmentsPartManagerST4C> manager = new SegmentsPartManagerST4C();
    ASSERT_EQ(S_OK, manager->SetDataFile(file.Get()));
    manager->SetID(501);
    ASSERT_EQ(S_OK, polyline.SaveSegments(manager.Get()));
    // The manager itself takes the first path and each further one gets a child: 3 paths, 2
    // children.
    ASSERT_EQ(2u, manager->GetPartManagerCount());
    ASSERT_GE(manager->GetPartCount(), 5u);

    // Bound to the store, edited around every part boundary, saved back.
    Polyline2DC bound;
    ASSERT_EQ(S_OK, bound.SetSegmentsPartManager(manager.Get()));
    ASSERT_EQ(Digest(model), Digest(bound));
    const std::vector<uint32_t> starts = PartStarts(*manager);
    // Each boundary edit removes one segment and adds two, so it shifts later indexes by one.
    // Going from the last start to the first keeps the starts still to be visited valid.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const uint32_t at = *it;
        // Leaves out start 0, which has no part before it, and boundaries too near either end for
        // the edits.
        if (at < 3 || at + 3 >= model.size()) {
            continue;
        }
        // Remove the last segment of the part before, update the first of
        // this part, insert two ahead of it.
        ASSERT_EQ(S_OK, bound.RemoveSegment(at - 1)) << at;
        model.erase(model.begin() + (at - 1));
        // The removal moved the part's first segment down by one. With at = 200, segment 199 goes,
        // old 200 is replaced at 199, and the two inserts at 199 and 200 push it to 201.
        const uint32_t first = at - 1;
        RefCountPtrC<SegmentC> old;
        ASSERT_EQ(S_OK, bound.GetSegment(first, old));
        const auto replacement = MixedSegment(first, *old->GetFromPoint());
        ASSERT_EQ(S_OK, bound.UpdateSegment(first, *replacement)) << at;
        model[first] = {uint16_t(replacement->GetGeometryType()), *replacement->GetToPoint()};
        // Read again after the update, so that the inserted pair starts from the segment that is
        // now in place.
        ASSERT_EQ(S_OK, bound.GetSegment(first, old));
        const auto inserted = MixedChain(2, *old->GetFromPoint(), first + 3);
        for (uint32_t k = 0; k < 2; ++k) {
            ASSERT_EQ(S_OK, bound.InsertSegment(*inserted[k], first + k)) << at;
            model.insert(model.begin() + first + k, {uint16_t(inserted[k]->GetGeometryType()),
                                                     *inserted[k]->GetToPoint()});
        }
    }
    // Enough in one spot to overflow its part.
    RefCountPtrC<SegmentC> anchor;
    ASSERT_EQ(S_OK, bound.GetSegment(40, anchor));
    const auto block = MixedChain(250, *anchor->GetFromPoint(), 2);
    for (uint32_t k = 0; k < block.size(); ++k) {
        ASSERT_EQ(S_OK, bound.InsertSegment(*block[k], 40 + k));
        model.insert(model.begin() + 40 + k, {uint16_t(block[k]->GetGeometryType()), *block[k]->GetToPoint()});
    }
    ASSERT_EQ(model.size(), bound.GetSegmentCount());
    const std::string expected = Digest(model);
    ASSERT_EQ(expected, Digest(bound));
    ASSERT_EQ(S_OK, bound.SaveSegments(manager.Get()));
    // The manager counts its own list alone, so the children are added here. The lambda uses
    // EXPECT because ASSERT needs a function that returns void.
    ASSERT_EQ(model.size(), manager->GetSegmentCount() + [&] {
        uint32_t children = 0;
        for (uint32_t c = 0; c < manager->GetPartManagerCount(); ++c) {
            RefCountPtrC<SegmentsPartManagerC> child;
            EXPECT_EQ(S_OK, manager->GetPartManager(c, child));
            children += child->GetSegmentCount();
        }
        return children;
    }());

    // The table and the polyline object go into the file beside the parts.
    DataObjectC table(file.Get());
    ASSERT_EQ(S_OK, manager->Save(table, true, true));
    ASSERT_EQ(S_OK, table.Store(nullptr, nullptr));
    DataObjectC object(file.Get());
    ASSERT_EQ(S_OK, bound.Save(object, true, true));
    ASSERT_EQ(S_OK, object.Store(nullptr, nullptr));
    ASSERT_EQ(S_OK, file->Close());
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // second process reads it.
        std::ofstream out(dir / "expected.txt");
        out << expected;
    }

    const std::string setting = dir.path().string() + ":" + std::to_string(table.GetID()) + ":" +
                                std::to_string(object.GetID());
    const std::filesystem::path output = dir / "second-process.txt";
    // On Linux /proc/self/exe is the running executable, so the child has the same tests. The
    // filter has to follow any renaming of the second test.
    TestSupport::ChildProcess child("/proc/self/exe", {"--gtest_filter=PolylineStore.ReadBackInSecondProcess"},
                                    TestSupport::environmentWith({std::string(kStoreVariable) + "=" + setting}),
                                    output);
    const std::optional<int> status = child.wait(600000);
    ASSERT_TRUE(status.has_value()) << "the second process did not end";
    // The exit code is defined only for a process that exited by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(0, WEXITSTATUS(*status)) << TestSupport::readText(output);
}

// Runs only as the second process of the test above.
TEST(PolylineStore, ReadBackInSecondProcess)
{
    const char* setting = std::getenv(kStoreVariable);
    if (setting == nullptr) {
        GTEST_SKIP() << "second process of EditedLongPolylineIsReadBackByASecondProcess";
    }
    UseTestSwapFile();
    std::string text = setting;
    // Split from the right, as the directory may itself contain colons: "/tmp/a:b:12:34" gives the
    // directory "/tmp/a:b", table 12 and object 34.
    const size_t second = text.rfind(':');
    const size_t first = text.rfind(':', second - 1);
    const std::string dir = text.substr(0, first);
    const int32_t tableId = std::stoi(text.substr(first + 1, second - first - 1));
    const int32_t objectId = std::stoi(text.substr(second + 1));

    RefCountPtrC<DataFileC> file = new DataFileC((dir + "/features.dat").c_str());
    ASSERT_EQ(S_OK, file->Open(nullptr));
    DataObjectC table;
    ASSERT_EQ(S_OK, file->GetObjectByID(tableId, table));
    RefCountPtrC<SegmentsPartManagerST4C> manager = new SegmentsPartManagerST4C();
    ASSERT_EQ(S_OK, manager->Load(table));
    ASSERT_EQ(S_OK, manager->SetDataFile(file.Get()));
    manager->SetID(501);
    DataObjectC object;
    ASSERT_EQ(S_OK, file->GetObjectByID(objectId, object));
    Polyline2DC polyline;
    ASSERT_EQ(S_OK, polyline.Load(object));
    ASSERT_EQ(S_OK, polyline.SetSegmentsPartManager(manager.Get()));
    ASSERT_EQ(3u, polyline.GetPathCount());

    // EXPECT lets the checks of the stored parts run even if the texts differ.
    EXPECT_EQ(TestSupport::readText(dir + "/expected.txt"), Digest(polyline));

    CheckStoredList(*file, *manager, "path 0");
    for (uint32_t c = 0; c < manager->GetPartManagerCount(); ++c) {
        RefCountPtrC<SegmentsPartManagerC> child;
        ASSERT_EQ(S_OK, manager->GetPartManager(c, child));
        CheckStoredList(*file, *child, "path " + std::to_string(c + 1));
    }
}

} // namespace
