/*
 * Checks how measured positions of one point are averaged, first on lists built in memory and then
 * on points stored in a job. Expected geometry comes from GeographicLib's CartConvert, run as a
 * separate program, so the averaging is not measured against its own formulas. The job tests store
 * measurements in a committed transaction, let the manager maintain the average point with no
 * transaction open, then reopen the job and read back what was stored. The last test interrupts
 * that maintenance at successive points and requires the reopened job to hold the whole average
 * point or none.
 */
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAverageManager.h"
#include "Api/ODM_DbSimpleAveragePointList.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include "CVT_Converter.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ODM::DbAverageManagerC;
using ODM::DbAveragePointListEntryC;
using ODM::DbSimpleAveragePointListC;
using OdmTest::dbErrorOf;
using CrsT = SDI::CoordinateReferenceSystemC;

// Radians per degree. Positions hold latitude and longitude in radians, while GeodeticT and
// CartConvert use degrees, so angles are multiplied by this on the way in and divided by it on the
// way out: 47.1 degrees is stored as about 0.82205.
constexpr double kDeg = std::numbers::pi / 180.0;

// Latitude and longitude in degrees, ellipsoidal height in metres.
using GeodeticT = std::array<double, 3>;

// A measured position (class 35) in WGS84 ellipsoidal coordinates; without
// a mean error it carries no quality.
SDI::PositionC measuredAt(const GeodeticT& at, float meanError = 0.0f)
{
    const CrsT wgs84(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1});
    // A mean error of exactly 0, the default, selects the empty quality rather than a quality of
    // zero error. The averaging tests depend on that difference: with no quality to compare, the
    // time stamp decides which measurement is best.
    const SDI::CoordinateQualityC quality =
        meanError > 0.0f ? SDI::CoordinateQualityC(meanError, SDI::QMatrixC(1, 0, 0, 1, 0, 1), 7)
                         : SDI::CoordinateQualityC();
    SDI::PositionC position(wgs84, SDI::CoordinatePointC(at[0] * kDeg, at[1] * kDeg, at[2]), quality,
                            SDI::UndulationMementoC());
    // The class is what marks the position as a measurement; averages carry class 30 instead.
    // storeIn sets the class again from its own field, so this value matters mainly for entries
    // that go straight into a list.
    position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{35});
    return position;
}

// Inverse of measuredAt for the coordinates alone. Multiplying and then dividing by kDeg may
// change the last bit of an angle, so exact comparisons put both sides through this function
// instead of using the literal degrees.
GeodeticT geodeticOf(const SDI::PositionC& position)
{
    return {position.GetCoords().GetOrd1() / kDeg, position.GetCoords().GetOrd2() / kDeg,
            position.GetCoords().GetOrd3()};
}

// An entry of a list of its own, with no technical point behind it.
DbAveragePointListEntryC* entryAt(const GeodeticT& at, double timeStamp, float meanError = 0.0f)
{
    auto* entry = new DbAveragePointListEntryC();
    // Both positions of the entry get the same coordinates, so the expected average does not
    // depend on which of the two the manager reads.
    entry->SetOrigPosistion(measuredAt(at, meanError));
    entry->SetHomoPosistion(measuredAt(at, meanError));
    entry->SetTimeStamp(timeStamp);
    return entry;
}

// GeographicLib's CartConvert -l: east, north and up of each point in the
// local cartesian frame at `origin`; empty, with a failure, when it does
// not run.
std::vector<std::array<double, 3>> localCartesian(const GeodeticT& origin, const std::vector<GeodeticT>& points)
{
    TestSupport::TempDir dir("cartconvert");
    const std::string path = (dir / "points.txt").string();
    {
        // The inner block closes the stream, and so flushes the file, before CartConvert is
        // started to read it.
        std::ofstream out(path);
        // Seventeen significant digits bring a double back unchanged from text. With the default
        // of six, 47.1000126 would be written as 47.1 and the offsets under test would vanish.
        out.precision(17);
        for (const GeodeticT& p : points) {
            out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        }
    }
    std::ostringstream command;
    command.precision(17);
    // Nine decimals of a metre in the output lie well below the 1e-6 tolerances of the callers.
    // The path is quoted because the command goes through a shell.
    command << "CartConvert -p 9 -l " << origin[0] << ' ' << origin[1] << ' ' << origin[2] << " --input-file '"
            << path << "'";
    std::vector<std::array<double, 3>> local;
    FILE* pipe = ::popen(command.str().c_str(), "r");
    // A null pipe means that not even the shell could be started. When only CartConvert is absent,
    // popen still succeeds, no rows arrive, and the exit status checked after the loop reports it.
    if (pipe == nullptr) {
        ADD_FAILURE() << "CartConvert does not run";
        return local;
    }
    std::array<double, 3> row{};
    // Reading stops at the end of the output or at the first row that is not three numbers, so an
    // error text in place of a row leaves the result short.
    while (std::fscanf(pipe, "%lf %lf %lf", &row[0], &row[1], &row[2]) == 3) {
        local.push_back(row);
    }
    // These are EXPECT checks because ASSERT macros cannot be used in a function that returns a
    // value. The caller learns of the failure from the empty vector.
    EXPECT_EQ(0, ::pclose(pipe)) << "GeographicLib's CartConvert is needed";
    EXPECT_EQ(points.size(), local.size());
    // All rows or none: callers index the result by measurement, and a partial one could pair a
    // row with the wrong point.
    if (local.size() != points.size()) {
        local.clear();
    }
    return local;
}

// Two measurements 1.6 m apart horizontally and 0.3 m in height, the newer
// first (as a built list holds them). Within both limits the average lies
// halfway; beyond the vertical limit of 0.05 m the two agree with no one and
// the average is the best single measurement: the better measured, else the
// newer. Height differences are those of GeographicLib's local cartesian
// frame at the average, horizontal distances those of the same frame on the
// ellipsoid (the points and the average at height 0): the frame distances
// are taken in has no height.
TEST(DbAverageManagerTest, TwoMeasurementsAverageHalfwayOrToTheBestOneAsGeographicLibMeasures)
{
    constexpr int kHalfway = -1;
    struct CaseT {
        const char* name;
        double verticalLimit;
        float meanErrors[2];
        int averageAt;  // the measurement the average is, or kHalfway
        unsigned long resultStates[2];
        unsigned long withinLimits;
    };
    // The heights differ by 0.3 m, so each measurement lies 0.15 m from the halfway point: inside
    // the limit of 1.0 but outside 0.05. In the second case neither has a quality and the newer
    // one, index 0, wins. In the third, a mean error of 0.01 beats 0.05 and the older one, index
    // 1, wins. The measurement not chosen then gets result state 4, and only the chosen one counts
    // as within limits.
    const CaseT cases[] = {
        {"within both limits", 1.0, {0.0f, 0.0f}, kHalfway, {0, 0}, 2},
        {"beyond the vertical limit, no quality", 0.05, {0.0f, 0.0f}, 0, {0, 4}, 1},
        {"beyond the vertical limit, the older measured better", 0.05, {0.05f, 0.01f}, 1, {4, 0}, 1},
    };
    const std::vector<GeodeticT> measured = {{47.1, 8.2, 500.0}, {47.1000126, 8.19999, 500.3}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        DbAverageManagerC manager;
        manager.SetUseFixedWeights(true);
        // Even when one measurement becomes the average, the other is only 1.6 m away
        // horizontally, under this limit. The vertical limit alone therefore separates the cases.
        manager.SetAvgLimitHorDist(2.0);
        manager.SetAvgLimitVertDist(c.verticalLimit);
        DbSimpleAveragePointListC list;
        list.AddEntry(entryAt(measured[0], 2.0, c.meanErrors[0]));
        list.AddEntry(entryAt(measured[1], 1.0, c.meanErrors[1]));
        SDI::PositionC average;
        DbAverageManagerC::CalcInfoT info;
        ASSERT_TRUE(manager.CalculateAveragePosition(&list, &average, &info));
        EXPECT_EQ(average.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{30});
        EXPECT_EQ(info.numEntries, 2u);
        // Both entries count as used in every case, also where one of them fails the limits.
        // Agreement with the average shows only in numWithinLimits and in the result states.
        EXPECT_EQ(info.numUsedEntries, 2u);
        EXPECT_EQ(info.numWithinLimits, c.withinLimits);
        EXPECT_EQ(info.numDatumKinds, 1u);
        EXPECT_EQ(info.numSystemKinds, 1u);

        const auto local = localCartesian(geodeticOf(average), measured);
        // Stops here when CartConvert gave nothing, as the lines below index both rows.
        ASSERT_EQ(local.size(), 2u);
        const auto onEllipsoid = [](GeodeticT at) {
            at[2] = 0.0;
            return at;
        };
        // A second frame with the heights removed, for the horizontal distances only. The height
        // differences are still taken from the first frame.
        const auto level = localCartesian(onEllipsoid(geodeticOf(average)),
                                          {onEllipsoid(measured[0]), onEllipsoid(measured[1])});
        ASSERT_EQ(level.size(), 2u);
        // In a frame centred on the average, the two measurements must be mirror images of each
        // other on each axis. Upwards, for example, they lie at about -0.15 and +0.15.
        if (c.averageAt == kHalfway) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(local[0][axis], -local[1][axis], 1e-6) << "axis " << axis;
            }
        } else {
            const auto at = static_cast<std::size_t>(c.averageAt);
            // Exact equality is intended: the best single measurement is taken over as it is, not
            // computed, and its quality comes with it.
            EXPECT_EQ(geodeticOf(average), geodeticOf(measuredAt(measured[at])));
            EXPECT_EQ(average.GetQuality().GetMeanError(), c.meanErrors[at]);
        }
        // The list is walked in the order the entries were added, so index i means the same
        // measurement in the list, in the expected states and in the CartConvert rows.
        DbAveragePointListEntryC* entry = list.GetFirstEntry();
        for (std::size_t i = 0; i < 2; ++i, entry = list.GetNextEntry()) {
            SCOPED_TRACE(i);
            ASSERT_NE(entry, nullptr);
            EXPECT_NEAR(entry->GetDiffPos(), std::hypot(level[i][0], level[i][1]), 1e-6);
            // The height difference is average minus measurement, hence the negated up value. When
            // the first measurement is the average, the second lies 0.3 m above it and its
            // difference is about -0.3.
            EXPECT_NEAR(entry->GetDiffHgt(), -local[i][2], 1e-6);
            EXPECT_EQ(entry->GetAveragingResultState(), c.resultStates[i]);
        }
    }
}

// Covers the edges of the list and of the calculation: an empty list, a null entry, the cursor at
// either end, one usable entry, no usable entry, and a null result pointer.
TEST(DbAverageManagerTest, ListsWalkWithOneCursorAndEntriesCountOnlyWhenUsed)
{
    DbSimpleAveragePointListC list;
    EXPECT_TRUE(list.IsAtBegin());
    EXPECT_TRUE(list.IsAtEnd());
    EXPECT_EQ(list.GetFirstEntry(), nullptr);
    // A null entry is ignored and does not count towards the size.
    list.AddEntry(nullptr);
    EXPECT_EQ(list.GetSize(), 0u);
    DbAveragePointListEntryC* first = entryAt({45.0, 7.0, 10.0}, 5.0);
    list.AddEntry(first);
    list.AddEntry(entryAt({45.0, 7.0, 10.2}, 4.0));
    EXPECT_EQ(list.GetCurrentEntry(), nullptr) << "adding does not move the cursor";
    EXPECT_EQ(list.GetFirstEntry(), first);
    EXPECT_EQ(list.GetPreviousEntry(), first) << "back from the first stays on it";
    EXPECT_NE(list.GetNextEntry(), nullptr);
    // Stepping past the last entry returns null but leaves the cursor on that entry, so IsAtEnd
    // and GetCurrentEntry still describe it. A loop has to end on the returned null, not on the
    // current entry becoming null.
    EXPECT_EQ(list.GetNextEntry(), nullptr);
    EXPECT_TRUE(list.IsAtEnd()) << "back onto the last entry";
    EXPECT_NE(list.GetCurrentEntry(), nullptr);

    DbAverageManagerC manager;
    // A temporary averaging status of 1 takes the entry out of the calculation. It now differs
    // from the original status, which is what the manager counts as modified.
    first->SetTempAveragingStatus(1);
    EXPECT_TRUE(first->DiffersTempStatusFromOrigStatus());
    EXPECT_EQ(manager.CountEntriesWithModifiedStatus(&list), 1u);
    SDI::PositionC average;
    DbAverageManagerC::CalcInfoT info;
    // An arbitrary marker: with a single usable entry the position is taken over directly and the
    // info structure is not filled in, so 77 must survive the call.
    info.numEntries = 77;
    ASSERT_TRUE(manager.CalculateAveragePosition(&list, &average, &info));
    EXPECT_EQ(average.GetCoords().GetOrd3(), 10.2) << "one entry used: its position";
    EXPECT_EQ(average.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{30});
    EXPECT_EQ(info.numEntries, 77u) << "the counts are left as they were";

    (void)list.GetFirstEntry();  // the cursor onto the first entry
    EXPECT_NE(list.RemoveCurrentEntry(), nullptr);
    EXPECT_EQ(list.GetSize(), 1u);
    // The one remaining entry is now excluded too, so the list has an entry but none to average,
    // which raises 20004.
    list.GetFirstEntry()->SetTempAveragingStatus(1);
    EXPECT_EQ(dbErrorOf([&] { (void)manager.CalculateAveragePosition(&list, &average, nullptr); }), 20004u);
    // The list still has nothing usable, yet the error is 20003 and not 20004: the missing result
    // pointer is noticed before the entries are counted.
    EXPECT_EQ(dbErrorOf([&] { (void)manager.CalculateAveragePosition(&list, nullptr, nullptr); }), 20003u);
    list.RemoveAll();
    EXPECT_EQ(list.GetSize(), 0u);

    manager.SetPreferredDatum(CrsT::GeodeticDatumKindT{5});
    EXPECT_EQ(manager.GetPreferredDatum(), CrsT::GeodeticDatumKindT{5});
    manager.SetAveragePointList(&list);
    EXPECT_EQ(manager.GetAveragePointList(), &list);
    EXPECT_EQ(manager.GetDatabase(), nullptr);
    const DbAverageManagerC copy(manager);
    // No limit was ever set on this manager, and reading the horizontal limit from its copy raises
    // 20003 instead of returning some default.
    EXPECT_EQ(dbErrorOf([&] { (void)copy.GetAvgLimitHorDist(); }), 20003u);
}

// ------------------------------------------------ over a stored job

// What the job tests and the killed writer average with: fixed weights,
// limits of 1 m, a prototype of status 0x40.
struct AveragingT {
    // The database may be null because the fixture holds this structure as a member, built before
    // its job is open; the fixture's SetUp supplies the database later.
    explicit AveragingT(const ODM::DbDatabaseC* database = nullptr)
    {
        prototype.ModifyStatus(0x40, 0);
        manager.SetDatabase(database);
        manager.SetAveragePointList(&list);
        manager.SetAveragePointPrototype(&prototype);
        manager.SetConverter(&converter);
        manager.SetUseFixedWeights(true);
        manager.SetAvgLimitHorDist(1.0);
        manager.SetAvgLimitVertDist(1.0);
    }
    // The manager holds pointers to the list, prototype and converter beside it. A copied
    // structure would have a manager still pointing into the one it was copied from.
    AveragingT(const AveragingT&) = delete;
    AveragingT& operator=(const AveragingT&) = delete;

    CVT::ConverterC converter;
    DbSimpleAveragePointListC list;
    ODM::DbTechnicalPointC prototype;
    // Declared last so that it is destroyed first, while the members it points to still exist.
    DbAverageManagerC manager;
};

// One measurement for storeIn to store. The defaults describe an ordinary one that takes part in
// averaging; an averagingStatus of 1 leaves it out, a status of 1 marks it deleted, and a
// coordinateClass other than 35 makes it no measurement.
struct MeasurementT {
    SDI::PositionC position;
    double timeStamp;
    unsigned short averagingStatus = 0;
    unsigned long status = 0;
    int coordinateClass = 35;
};

// Builds a reference from a stored id. The tests do this outside a transaction too, to hand the
// reference to maintenance, but follow it to the object only inside one.
ODM::DbTechnicalPointRefC pointOf(const ODM::DbDatabaseC& database, unsigned long uniqueId)
{
    return ODM::DbTechnicalPointExtentC(&database, false).CreateRefForUniqueId(uniqueId);
}

// Reads the id from the reference itself without loading the object, so it also works on what
// MaintainAveragePoint returns when no transaction is open.
unsigned long uniqueIdOf(const ODM::DbTechnicalPointRefC& point)
{
    return point.GetImpl()->get_object_id().get_unique_id();
}

// Stores the measurements of `pointId` in one committed transaction, under
// a new abstract point or the one of the stored point `sameIdAs`; their
// unique ids.
std::vector<unsigned long> storeIn(ODM::DbDatabaseC& database, const char16_t* pointId,
                                   const std::vector<MeasurementT>& measurements, unsigned long sameIdAs = 0)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbAbstractPointRefC owner;
    // With sameIdAs given, the new measurements join the abstract point of that stored point and
    // pointId is not used. This is how a test adds a later measurement to a point that already has
    // an average.
    if (sameIdAs != 0) {
        owner = pointOf(database, sameIdAs)->GetAbstractPoint();
    } else {
        ODM::DbAbstractPointC source(pointId);
        owner = ODM::DbAbstractPointC::CreateAbstractPoint(&database, &source);
    }
    std::vector<ODM::DbTechnicalPointC*> made;
    for (const MeasurementT& m : measurements) {
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(&database);
        point->SetAbstractPoint(owner);
        SDI::PositionC position = m.position;
        // Replaces the class the position came with. Positions built without one, such as the grid
        // coordinates of the homogeneous test, become measurements here.
        position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{m.coordinateClass});
        point->SetPosition(position);
        point->SetTimeStamp(m.timeStamp);
        point->ModifyAveragingStatus(m.averagingStatus, 0);
        point->ModifyStatus(m.status, 0);
        made.push_back(point);
    }
    // The checkpoint comes before the ids are read, and the ids are collected before the commit,
    // while the pointers to the new points still belong to the open transaction.
    transaction.Checkpoint();
    std::vector<unsigned long> uniqueIds;
    for (const ODM::DbTechnicalPointC* point : made) {
        uniqueIds.push_back(point->GetUniqueId());
    }
    transaction.Commit();
    return uniqueIds;
}

// The stored points of coordinate class 30, deleted ones too; in the
// caller's transaction.
std::vector<unsigned long> averagePointsOf(const ODM::DbDatabaseC& database)
{
    // The list receives the addresses of these two filters. They are declared before it and the
    // iterator, so they outlive both.
    ODM::DbTechPointCoordinateClassFilterC averageClass(16);
    ODM::DbTechPointStatusFilterC anyStatus(0, 0);
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&averageClass);
    filters.AppendFilter(&anyStatus);
    ODM::DbTechnicalPointIteratorC iterator;
    ODM::DbTechnicalPointExtentC(&database, false).Select(&filters, nullptr, iterator, nullptr);
    std::vector<unsigned long> found;
    ODM::DbTechnicalPointRefC element;
    while (iterator.Next(element)) {
        found.push_back(element->GetUniqueId());
    }
    return found;
}

// Gives each test an open job and a manager already set up for it. Maintenance is called with no
// transaction open; tests that look at stored points begin one, usually through reopen, and commit
// it themselves.
class DbAverageJobTest : public OdmTest::DbJobFixture {
protected:
    void SetUp() override
    {
        DbJobFixture::SetUp();
        // Only possible after the base SetUp, which provides the database; the manager was built
        // without one.
        m_manager.SetDatabase(m_database.get());
    }

    std::vector<unsigned long> store(const char16_t* pointId, const std::vector<MeasurementT>& measurements,
                                     unsigned long sameIdAs = 0)
    {
        return storeIn(*m_database, pointId, measurements, sameIdAs);
    }
    ODM::DbTechnicalPointRefC ref(unsigned long uniqueId) const { return pointOf(*m_database, uniqueId); }
    std::vector<unsigned long> averagePoints() const { return averagePointsOf(*m_database); }

    // Closes and opens the job again, with a reading transaction.
    void reopen(ODM::DbTransactionC& transaction)
    {
        // Closing the job first means that the checks see what was stored rather than objects left
        // over in memory. The previous transaction must have ended, and the caller commits the one
        // begun here.
        m_database->Close();
        m_database->Open("Job", ODM::AS_Read_Write);
        transaction.Begin(false, true);
    }

    // The sum of the measurements' east, north and up in the local frame at
    // `average`: zero when `average` is their centroid.
    static std::array<double, 3> sumAround(const GeodeticT& average, const std::vector<GeodeticT>& measured)
    {
        std::array<double, 3> sum{};
        // If CartConvert gives no rows the sum stays zero and looks like a perfect centroid. The
        // test still fails then, through the failure localCartesian has recorded.
        for (const auto& local : localCartesian(average, measured)) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                sum[axis] += local[axis];
            }
        }
        return sum;
    }

    AveragingT m_averaging;
    DbAverageManagerC& m_manager = m_averaging.manager;
    DbSimpleAveragePointListC& m_list = m_averaging.list;
};

// Measured once: no average point. Measured twice (besides points of another
// class, deleted or left out of averaging, and of an id that begins with the
// same characters): one average point of class 30 with the newer time
// stamp, halfway between the two, made from the prototype; a third
// measurement moves it to the centroid of three and makes no second one.
TEST_F(DbAverageJobTest, APointMeasuredTwiceGetsOneStoredAveragePoint)
{
    const GeodeticT first = {47.1, 8.2, 500.0};
    const GeodeticT second = {47.1000031, 8.2000022, 500.12};
    const GeodeticT third = {47.0999985, 8.2000011, 499.97};
    // Far from the others and stored with time stamps from 9.0 to 9.9, all later than 6.5. If one
    // of the points to be left out were averaged, both the position and the time stamp would give
    // it away.
    const GeodeticT far = {47.2, 8.3, 900.0};
    const auto once = store(u"P1", {{measuredAt(first), 1.0}});
    const auto p2 = store(u"P2", {{measuredAt(first), 5.0},
                                  {measuredAt(far), 9.0, 0, 0, 40},
                                  {measuredAt(second), 6.5},
                                  {measuredAt(far), 9.5, 0, 1},
                                  {measuredAt(far), 9.7, 1}});
    (void)store(u"P20", {{measuredAt(far), 9.9}});

    // A single measurement is no error: maintenance returns a null reference and stores nothing.
    EXPECT_TRUE(m_manager.MaintainAveragePoint(ref(once[0])).IsNull());
    const ODM::DbTechnicalPointRefC made = m_manager.MaintainAveragePoint(ref(p2[0]));
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(m_list.GetSize(), 0u) << "the working list is emptied";
    const unsigned long averageId = uniqueIdOf(made);

    ODM::DbTransactionC transaction;
    reopen(transaction);
    EXPECT_EQ(averagePoints(), std::vector<unsigned long>{averageId});
    {
        const ODM::DbTechnicalPointC* average = ref(averageId).Ptr();
        ASSERT_NE(average, nullptr);
        EXPECT_EQ(average->GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{30});
        EXPECT_EQ(average->GetTimeStamp(), 6.5) << "the newer measurement's";
        EXPECT_EQ(average->GetStatus(), 0x40u) << "the prototype's";
        EXPECT_EQ(std::u16string(average->GetAbstractPoint()->GetPointId()), u"P2");
        const SDI::PositionC position = average->GetPosition();
        EXPECT_EQ(position.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{2});
        EXPECT_EQ(position.GetCRS().GetDatumKind(), CrsT::GeodeticDatumKindT{0});
        const auto sum = sumAround(geodeticOf(position), {first, second});
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(sum[axis], 0.0, 1e-6) << "axis " << axis;
        }
        // The lookup starts from a measurement, not from the average point, and has to arrive at
        // the same stored object.
        EXPECT_EQ(uniqueIdOf(m_manager.GetAveragePoint(m_database.get(), ref(p2[2]).Ptr())), averageId);
        for (const unsigned long measurement : p2) {
            // Only the last measurement was stored with averaging status 1. Maintenance has to
            // leave these marks as they were, neither clearing that one nor setting others.
            EXPECT_EQ(ref(measurement)->GetAveragingStatus(), measurement == p2.back() ? 1 : 0);
        }
    }
    transaction.Commit();

    const auto later = store(u"P2", {{measuredAt(third), 8.0}}, p2[0]);
    // The same id as before shows that the existing average point was updated, not replaced by a
    // new one.
    EXPECT_EQ(uniqueIdOf(m_manager.MaintainAveragePoint(ref(later[0]))), averageId);
    reopen(transaction);
    EXPECT_EQ(averagePoints(), std::vector<unsigned long>{averageId});
    const ODM::DbTechnicalPointC* average = ref(averageId).Ptr();
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->GetTimeStamp(), 6.5) << "kept by the average point it was made with";
    const auto sum = sumAround(geodeticOf(average->GetPosition()), {first, second, third});
    for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(sum[axis], 0.0, 1e-6) << "axis " << axis;
    }
    transaction.Commit();
}

// Under homogeneous averaging the average point of a point id measured in
// two reference systems is that of the measurements in the system of the
// measurement in hand. The job keeps one coordinate of class 30 per point
// id: a second average point, in the other system, is refused by the
// storage, and the failed maintenance leaves the working list empty and the
// job as it was.
TEST_F(DbAverageJobTest, HomogeneousAveragingAveragesOneSystemAndCannotStoreASecond)
{
    const CrsT grid(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1});
    const auto gridAt = [&grid](double north, double east, double height) {
        return SDI::PositionC(grid, SDI::CoordinatePointC(north, east, height), SDI::CoordinateQualityC(),
                              SDI::UndulationMementoC());
    };
    const GeodeticT first = {47.1, 8.2, 500.0};
    const GeodeticT second = {47.1000031, 8.2000022, 500.12};
    // The systems alternate, and the newest measurement, at 8.0, is a grid one. An average time
    // stamp of 7.0 therefore shows that only the geodetic pair, at 5.0 and 7.0, was used.
    const auto p3 = store(u"P3", {{measuredAt(first), 5.0},
                                  {gridAt(5219000.25, 2615000.5, 498.5), 8.0},
                                  {measuredAt(second), 7.0},
                                  {gridAt(5219000.75, 2615000.0, 498.7), 6.0}});
    m_manager.SetDoHomogenousAveraging(true);
    const unsigned long averageId = uniqueIdOf(m_manager.MaintainAveragePoint(ref(p3[0])));
    std::string refusal;
    // The measurement in hand is now a grid one, so this call tries to store the second average
    // point of P3.
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.MaintainAveragePoint(ref(p3[1])); }, &refusal), 40007u);
    EXPECT_NE(refusal.find("3340"), std::string::npos) << refusal;
    EXPECT_EQ(m_list.GetSize(), 0u) << "the working list is emptied";

    ODM::DbTransactionC transaction;
    reopen(transaction);
    EXPECT_EQ(averagePoints(), std::vector<unsigned long>{averageId});
    const ODM::DbTechnicalPointC* average = ref(averageId).Ptr();
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->GetTimeStamp(), 7.0) << "the newer of the system's own";
    const SDI::PositionC position = average->GetPosition();
    EXPECT_EQ(position.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{2});
    const auto sum = sumAround(geodeticOf(position), {first, second});
    for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(sum[axis], 0.0, 1e-6) << "axis " << axis;
    }
    EXPECT_EQ(uniqueIdOf(m_manager.GetAveragePoint(m_database.get(), u"P3", position.GetCRS())), averageId);
    // The lookup by point id also compares the reference system, so the geodetic average is not
    // returned for the grid.
    EXPECT_TRUE(m_manager.GetAveragePoint(m_database.get(), u"P3", grid).IsNull());
    ODM::DbTechnicalPointFilterListC all(false);
    // An empty filter list lets all points through: four measurements plus one average make 5. A
    // remnant of the refused average point would raise the count.
    EXPECT_EQ(ODM::DbTechnicalPointExtentC(m_database.get(), false).Count(&all, nullptr, nullptr), 5u)
        << "the measurements and the one average point";
    transaction.Commit();
}

// Maintenance does not run inside a transaction of its caller and rejects a null reference. Both
// cases must raise an error and leave no average point behind.
TEST_F(DbAverageJobTest, MaintenanceRefusesATaskInATransactionAndAReferenceWithoutObject)
{
    const auto pair = store(u"P1", {{measuredAt({47.1, 8.2, 500.0}), 5.0}, {measuredAt({47.1, 8.2, 500.1}), 6.0}});
    // An entry placed in the working list beforehand, so that finding the list empty afterwards
    // proves that the refused call cleared it.
    m_list.AddEntry(entryAt({47.1, 8.2, 500.0}, 1.0));
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.MaintainAveragePoint(ref(pair[0])); }), 20048u);
    EXPECT_EQ(m_list.GetSize(), 0u) << "the working list is emptied";
    EXPECT_TRUE(averagePoints().empty());
    transaction.Commit();
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.MaintainAveragePoint(ODM::DbTechnicalPointRefC()); }), 20013u);
}

// The job "Job" of a work directory, opened read-write over a connection of
// its own (made first when asked).
struct OpenJobT {
    OpenJobT(const std::string& work, bool create)
    {
        // A constructor cannot use ASSERT macros, so a missing storage is reported by an
        // exception. The order matters: storage is selected before connecting, and the database
        // gets its connection before it is opened.
        if (!connection.SelectStorageType(nullptr)) {
            throw std::runtime_error("no record-layer storage to select");
        }
        connection.Connect(work.c_str());
        if (create) {
            connection.CreateDatabase("Job");
        }
        database.UseConnection(&connection);
        database.Open("Job", ODM::AS_Read_Write);
    }

    ODM::DbConnectionC connection;
    // Declared after the connection it uses, so it is destroyed before it.
    ODM::DbDatabaseC database{"Job"};
};

// Maintenance killed before each of its file-changing calls: the job opens
// again with both measurements, and with no average point or the whole one
// (class 30, the newer time stamp, the prototype's status, the position the
// computation gives); once maintenance returned, with the whole one.
TEST(DbAverageKilledWriterTest, AnAveragePointIsStoredWholeOrNotAtAll)
{
    TestSupport::TempDir dir("averagekill");
    const std::string work = (dir / "work").string();
    constexpr std::int32_t kMaintained = 1;
    // Filled by prepare and read by writer and check, which need the ids of the measurements in
    // the current job.
    std::vector<unsigned long> measured;
    std::size_t leftWithout = 0;
    std::size_t leftWith = 0;
    const auto prepare = [&] {
        // Starts from an empty directory, so nothing an interrupted run left behind can reach the
        // next one.
        std::filesystem::remove_all(work);
        OpenJobT job(work, true);
        measured = storeIn(job.database, u"P1",
                           {{measuredAt({47.1, 8.2, 500.0}), 5.0}, {measuredAt({47.1000031, 8.2000022, 500.12}), 6.5}});
        job.database.Close();
    };
    const auto writer = [&] {
        OpenJobT job(work, false);
        AveragingT averaging(&job.database);
        const ODM::DbTechnicalPointRefC average = averaging.manager.MaintainAveragePoint(pointOf(job.database, measured[0]));
        // Noted after maintenance returned but before the job is closed. From here on the average
        // point must survive, even if the kill comes during the close.
        TestSupport::KillSweep::note(kMaintained, static_cast<std::int64_t>(uniqueIdOf(average)));
        job.database.Close();
    };
    // Examines the job a run left behind. It returns a value, so it uses EXPECT checks and tests
    // each pointer for null before using it.
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        OpenJobT job(work, false);
        AveragingT averaging(&job.database);
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        for (const unsigned long measurement : measured) {
            const ODM::DbTechnicalPointC* point = pointOf(job.database, measurement).Ptr();
            EXPECT_NE(point, nullptr) << "a measurement lost";
            EXPECT_TRUE(point == nullptr || point->GetCoordinateClass() == SDI::PositionC::CoordinateClassEnumT{35});
        }
        const std::vector<unsigned long> averages = averagePointsOf(job.database);
        EXPECT_LE(averages.size(), 1u);
        // Counts how each run ended, so the test can show at the end that both outcomes really
        // occurred.
        ++(averages.empty() ? leftWithout : leftWith);
        const std::int64_t maintained = run.last(kMaintained, 0);
        // Zero means that the writer never got as far as its note, in which case either outcome is
        // allowed. Otherwise exactly the noted point must be there.
        if (maintained != 0) {
            EXPECT_EQ(averages, std::vector<unsigned long>{static_cast<unsigned long>(maintained)});
        }
        if (averages.size() == 1) {
            const ODM::DbTechnicalPointC* average = pointOf(job.database, averages[0]).Ptr();
            EXPECT_NE(average, nullptr);
            if (average != nullptr) {
                EXPECT_EQ(average->GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{30});
                EXPECT_EQ(average->GetTimeStamp(), 6.5);
                EXPECT_EQ(average->GetStatus(), 0x40u);
                if (const ODM::DbTechnicalPointC* given = pointOf(job.database, measured[0]).Ptr()) {
                    SDI::PositionC computed;
                    // Computes the average again from the stored measurements with the same
                    // settings as the writer. The same calculation on the same input should give
                    // identical coordinates, so they are compared without a tolerance.
                    averaging.manager.RecalcAveragePosition(*given, &computed, nullptr);
                    EXPECT_EQ(geodeticOf(average->GetPosition()), geodeticOf(computed));
                }
            }
        }
        transaction.Commit();
        job.database.Close();
        // HasFailure covers the whole test so far, so one failed check makes this and later
        // results false.
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(prepare).budget(24).sweep(writer, check);
    // Without these last three checks the test could pass with a writer that stored nothing, or
    // with kills that all fell on the same side of the store.
    EXPECT_NE(whole.last(kMaintained, 0), 0) << "the unkilled run maintained an average point";
    EXPECT_GT(leftWithout, 0u) << "no kill came before the average point was stored";
    EXPECT_GT(leftWith, 0u) << "no kill came after the average point was stored";
}

}  // namespace
