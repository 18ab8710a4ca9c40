/*
 * Exercises the averaging of repeated measurements of one point: choosing a common coordinate
 * system, computing a weighted mean that drops outliers, and keeping one stored average point per
 * point id. The first tests run on hand-made lists: entries are built with plain positions, handed
 * to a manager, and the result, the per-entry deviations and the report are compared with numbers
 * worked out independently. The later tests use a fixture that stores technical points in an
 * in-memory job and lets the manager build its working list from them. There the manager holds
 * pointers to a database, a list, a prototype and a converter, which have to be set before an
 * average can be maintained. Storage hooks let a second writer in at a chosen moment, to check
 * that two tasks still end with a single average point.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_TechPointModel.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_AverageManager.h"
#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"
#include "ODB/Odb_Ool/ODM_SimpleAveragePointList.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_TransformationSet.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace AverageManagerTest {

using namespace ODM;
using OdmTest::dbErrorOf;
using CrsT = CoordinateReferenceSystemC;

// Radians per degree. Angles go into positions, projection parameters and PROJ calls as radians,
// so 47.0 * kDeg is about 0.8203.
constexpr double kDeg = std::numbers::pi / 180.0;

// Wraps three plain numbers in the kinds the constructor wants, in the order system, datum, height
// kind: crsOf(3, 1, 2) is system 3, datum 1, height kind 2. All three are int32_t, so a swapped
// pair still compiles.
CrsT crsOf(int32_t system, int32_t datum, int32_t height)
{
    return CrsT(CrsT::CoordSystemKindT{system}, CrsT::GeodeticDatumKindT{datum}, CrsT::HeightKindT{height});
}

// A position of class 35 (what averaging takes).
PositionC measured(const CrsT& crs, double ord1, double ord2, double ord3,
                   const CoordinateQualityC& quality = CoordinateQualityC())
{
    // Class 35 marks an input of the averaging; results come back as class 30. Tests that need
    // another class change it afterwards with setCoordinateClass.
    return PositionC(crs, CoordinatePointC(ord1, ord2, ord3), quality, UndulationMementoC(),
                     PositionC::CoordinateClassEnumT{35}, PositionC::InstrumentGroupKindT{0},
                     PositionC::CoordinateSubClassEnumT{0}, PositionC::CoordinateSourceEnumT{0},
                     PositionC::CoordinateSourceEnumT{0});
}

// Builds a quality without correlations: only the diagonal of the Q matrix is filled. The variance
// of an ordinate is meanError squared times its q, so 0.01 with q 2 gives 0.0002. The status 7 is
// also what the tests expect on a computed mean.
CoordinateQualityC qualityOf(float meanError, float q11, float q22, float q33)
{
    return CoordinateQualityC(meanError, QMatrixC(q11, 0, 0, q22, 0, q33), 7);
}

// A list entry of its own (no technical point behind it).
AveragePointListEntryC* entryOf(const PositionC& position, double timeStamp = 0.0, uint32_t status = 0)
{
    // The entry is returned as a bare pointer. The tests pass it straight to addEntry and do not
    // delete it themselves.
    auto* entry = new AveragePointListEntryC();
    entry->m_oOrigPosition = position;
    entry->m_oHomoPosition = position;
    entry->m_oCachePosition = position;
    entry->m_dTimeStamp = timeStamp;
    // Original and temporary status start equal, so the entry counts as unmodified. The
    // calculation goes by the temporary one, which is why a test can exclude an entry later by
    // changing that field alone.
    entry->m_ulOrigAveragingStatus = status;
    entry->m_ulTempAveragingStatus = status;
    return entry;
}

// A local system: Bessel ellipsoid, transverse Mercator at 9 degrees east,
// no datum shift.
CVT::TransformationSetC localSystem()
{
    // The third argument is the flattening itself, so the reciprocal value 299.1528128 has to be
    // inverted here.
    const CVT::EllipsoidC bessel(u"Bessel", 6377397.155, 1.0 / 299.1528128);
    CVT::TransverseMercatorPrjParamC parameters;
    // Puts the central meridian at easting 500000, so places west of 9 degrees still have positive
    // eastings: 8.5 degrees at latitude 47 lies about 38 km to the west, near 462000.
    parameters.SetFalseE(500000.0);
    parameters.SetFalseN(0.0);
    parameters.SetPhi0(0.0);
    parameters.SetLambda0(9.0 * kDeg);
    parameters.SetScale0(1.0);
    parameters.SetZoneWidth(6.0 * kDeg);
    const CVT::ProjectionC projection(u"TM9", &parameters);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT{0}, &bessel, nullptr, nullptr, &projection, nullptr,
                                   nullptr, nullptr, u"local", CVT::TransformationSetC::GeodeticDatumKindT{1},
                                   CVT::ResDistNone);
}

// Transverse Mercator (scale 1, WGS84) at an origin, by PROJ: northing and
// easting of a latitude and longitude in radians.
class ProjLocalGridC {
public:
    // proj_create answers null for a definition it cannot use, and the constructor does not throw.
    // Callers therefore check valid() before calling northEast.
    ProjLocalGridC(double originLatitude, double originLongitude)
        : m_pj(proj_create(PJ_DEFAULT_CTX, definition(originLatitude, originLongitude).c_str()), proj_destroy)
    {
    }
    bool valid() const { return m_pj != nullptr; }
    std::pair<double, double> northEast(double latitude, double longitude) const
    {
        // PROJ takes longitude before latitude and answers easting before northing. Both orders
        // are turned round here, so callers work with latitude, longitude and northing, easting,
        // as in the positions.
        const PJ_COORD c = proj_trans(m_pj.get(), PJ_FWD, proj_coord(longitude, latitude, 0.0, 0.0));
        return {c.enu.n, c.enu.e};
    }

private:
    static std::string definition(double latitude, double longitude)
    {
        char text[200];
        // The definition string wants degrees while the arguments are radians, hence the division.
        // Seventeen significant digits carry a double through text unchanged; fewer would shift
        // the origin and with it each compared coordinate.
        std::snprintf(text, sizeof text, "+proj=tmerc +ellps=WGS84 +k=1 +lat_0=%.17g +lon_0=%.17g", latitude / kDeg,
                      longitude / kDeg);
        return text;
    }
    // proj_destroy returns a PJ*, so the deleter type has to be spelled out as a function pointer
    // and passed to the constructor.
    std::unique_ptr<PJ, PJ* (*)(PJ*)> m_pj;
};

// Fixes the state the list tests rely on without setting it: both limits are 0.1, weights come
// from the points' quality, and the preferred datum is 1. The pointers start null, so whatever an
// operation needs has to be supplied first.
TEST(AverageManager, ANewManagerHasItsDefaults)
{
    AverageManagerC manager;
    EXPECT_EQ(manager.getAvgLimitHorDist(), 0.1);
    EXPECT_EQ(manager.getAvgLimitVertDist(), 0.1);
    EXPECT_FALSE(manager.getUseFixedWeights());
    EXPECT_FALSE(manager.getDoHomogenousAveraging());
    EXPECT_EQ(manager.getPreferredDatum(), 1);
    EXPECT_EQ(manager.getConverter(), nullptr);
    EXPECT_EQ(manager.getDatabase(), nullptr);
    EXPECT_EQ(manager.getAveragePointList(), nullptr);
    EXPECT_EQ(manager.getTargetCrsConstraints(), nullptr);
    EXPECT_EQ(manager.getAveragePointPrototype(), nullptr);
    // The setter takes a kind it does not know as it stands. The next test shows what choosing a
    // target makes of such a value.
    manager.setPreferredDatum(AverageManagerC::DatumKindT{7});
    EXPECT_EQ(manager.getPreferredDatum(), 7);
}

// The target for two entries that convert either way, by preferred datum;
// the height kind tie goes to 2 for grids and stays 1 for ellipsoids.
TEST(AverageManager, TheTargetFollowsThePreferredDatumOnATie)
{
    // The manager is given the converter's address, so the converter is declared ahead of the
    // managers that use it.
    CVT::ConverterC converter;
    converter.InitializeFromTransformationSet(localSystem());
    struct Case {
        int32_t preferred;
        CrsT target;
    };
    // An unknown kind keeps the list of the kind before it (1).
    const Case cases[] = {{1, crsOf(3, 1, 2)}, {0, crsOf(2, 0, 1)}, {2, crsOf(3, 1, 2)}, {7, crsOf(3, 1, 2)}};
    // Manager and list are made anew for each case, because homogenizing writes converted
    // positions and state bits into the entries and would carry over to the next preference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred);
        AverageManagerC manager;
        manager.setConverter(&converter);
        manager.setPreferredDatum(AverageManagerC::DatumKindT{c.preferred});
        SimpleAveragePointListC list;
        // The two entries describe roughly the same place, once as latitude and longitude and once
        // as northing and easting in the local projection. Each can be converted to the other's
        // system, so convertibility does not decide and the preferred datum does.
        list.addEntry(entryOf(measured(crsOf(2, 0, 1), 47.0 * kDeg, 8.5 * kDeg, 500.0)));
        list.addEntry(entryOf(measured(crsOf(3, 1, 2), 5206000.0, 462000.0, 450.0)));
        const CrsT target = manager.autoDetermineTargetCRS(&list, nullptr);
        EXPECT_TRUE(target.isEqual(c.target)) << target.getSystemKind() << "," << target.getDatumKind() << ","
                                              << target.getHeightKind();
        // The return value is the number of entries that could not be converted: 0 here, and 1 for
        // the lossy list in the next test.
        EXPECT_EQ(manager.homogenizeAvrgPointList(&list, target), 0u);
        for (const AveragePointListEntryC* entry : list.entries()) {
            // Both entries must end up in the target, the one that was converted and the one that
            // was there from the start. The conversion goes into m_oHomoPosition.
            EXPECT_EQ(entry->m_oHomoPosition.getCRS().getSystemKind(), c.target.getSystemKind());
            EXPECT_EQ(entry->m_oHomoPosition.getCRS().getDatumKind(), c.target.getDatumKind());
            EXPECT_EQ(entry->m_ulAveragingInternalState & AveragePointListEntryC::c_internalNotConvertible, 0u);
        }
    }
}

TEST(AverageManager, TargetsOfListsWithoutATie)
{
    CVT::ConverterC converter;
    converter.InitializeFromTransformationSet(localSystem());
    AverageManagerC manager;
    manager.setConverter(&converter);
    const PositionC cartesian = measured(crsOf(1, 0, 0), 4300000.0, 650000.0, 4650000.0);

    // The one eligible entry gives its system, cartesian too.
    SimpleAveragePointListC one;
    one.addEntry(entryOf(cartesian));
    // If excluded entries were considered, this grid entry would compete with the cartesian one.
    // It is ignored, which leaves a single eligible entry, and no choice between systems is
    // needed.
    one.addEntry(entryOf(measured(crsOf(3, 1, 1), 1, 2, 3), 0.0, AveragePointListEntryC::c_statusExcluded));
    EXPECT_TRUE(manager.autoDetermineTargetCRS(&one, nullptr).isEqual(crsOf(1, 0, 0)));

    // Two eligible entries without a candidate: the first one's system.
    SimpleAveragePointListC cartesians;
    // The two cartesian entries differ in datum and height kind, so the expected (1, 1, 1) can
    // only come from the first entry and not from the second one's (1, 0, 0).
    cartesians.addEntry(entryOf(measured(crsOf(1, 1, 1), 1, 2, 3)));
    cartesians.addEntry(entryOf(cartesian));
    EXPECT_TRUE(manager.autoDetermineTargetCRS(&cartesians, nullptr).isEqual(crsOf(1, 1, 1)));

    // An entry the converter cannot take (an unknown datum) is lost to the
    // other candidate, which wins although it ranks lower.
    SimpleAveragePointListC lossy;
    // With the grid as target the two entries of datum 5 would be lost; with datum 5 as target
    // only the grid entry is. Losing one entry beats losing two, even though datum 1 is the
    // preferred one.
    lossy.addEntry(entryOf(measured(crsOf(3, 1, 1), 5206000.0, 462000.0, 450.0)));
    lossy.addEntry(entryOf(measured(crsOf(2, 5, 1), 47.0 * kDeg, 8.5 * kDeg, 500.0)));
    lossy.addEntry(entryOf(measured(crsOf(2, 5, 1), 47.0 * kDeg, 8.5 * kDeg, 500.0)));
    const CrsT target = manager.autoDetermineTargetCRS(&lossy, nullptr);
    EXPECT_EQ(target.getSystemKind(), 2);
    EXPECT_EQ(target.getDatumKind(), 5);
    EXPECT_EQ(manager.homogenizeAvrgPointList(&lossy, target), 1u);
    // The grid entry, first in the list, is the one left behind. It stays in the list and is
    // marked by a state bit instead of being removed.
    EXPECT_NE(lossy.getFirstEntry()->m_ulAveragingInternalState & AveragePointListEntryC::c_internalNotConvertible,
              0u);

    // Errors.
    SimpleAveragePointListC empty;
    SimpleAveragePointListC excluded;
    excluded.addEntry(entryOf(cartesian, 0.0, AveragePointListEntryC::c_statusExcluded));
    // A missing argument answers 20003. A list that offers nothing to work on answers 20004,
    // whether it is empty or holds only excluded entries.
    EXPECT_EQ(dbErrorOf([&] { (void)manager.autoDetermineTargetCRS(nullptr, nullptr); }), 20003u);
    EXPECT_EQ(dbErrorOf([&] { (void)manager.autoDetermineTargetCRS(&empty, nullptr); }), 20004u);
    EXPECT_EQ(dbErrorOf([&] { (void)manager.autoDetermineTargetCRS(&excluded, nullptr); }), 20004u);
    EXPECT_EQ(dbErrorOf([&] { (void)manager.homogenizeAvrgPointList(&empty, target); }), 20004u);
    AverageManagerC without;
    // The converter is required even for a list whose single eligible entry already settles the
    // target, as the same list did above with a converter set.
    EXPECT_EQ(dbErrorOf([&] { (void)without.autoDetermineTargetCRS(&one, nullptr); }), 20003u);
    EXPECT_EQ(dbErrorOf([&] { (void)without.homogenizeAvrgPointList(&one, target); }), 20003u);
}

// Three grid points close together: the weighted means and the variances
// of the mean are numpy's (the grid is its own local grid).
TEST(AverageManager, GridMeansAndVariancesOfTheMean)
{
    // No converter is set: the calculation itself works without one as long as the entries agree
    // in datum and height kind.
    AverageManagerC manager;
    SimpleAveragePointListC list;
    const CrsT grid = crsOf(3, 1, 1);
    // Weights are 1 / (m0^2 * q). For the first two ordinates that is 10000, 5000 and 2500, or
    // 4:2:1, so the first mean is 5000 + (2 * 0.02 - 0.01) / 7 = 5000.0042857. For the third it is
    // 5000, 2500 and 2500, or 2:1:1, which gives 100 + (0.03 - 0.02) / 4 = 100.0025.
    list.addEntry(entryOf(measured(grid, 5000.0, 3000.0, 100.0, qualityOf(0.01f, 1, 1, 2)), 3.0));
    list.addEntry(entryOf(measured(grid, 5000.02, 3000.01, 100.03, qualityOf(0.01f, 2, 2, 4)), 2.0));
    list.addEntry(entryOf(measured(grid, 4999.99, 3000.03, 99.98, qualityOf(0.02f, 1, 1, 1)), 1.0));
    PositionC result;
    AverageManagerC::CalcInfoT report;
    ASSERT_TRUE(manager.calculateAveragePosition(&list, &result, &report));

    // python3 -c "import numpy as np; m0=np.float32([0.01,0.01,0.02]);
    //   [print(repr(m), repr(np.sum(w*(m-v)**2)/(w.sum()*(v.size-1)))) for v,q in
    //    (([5000.0,5000.02,4999.99],[1,2,1]),([3000.0,3000.01,3000.03],[1,2,1]),([100.0,100.03,99.98],[2,4,1]))
    //    for v,w in [(np.array(v),1/(np.float32(q)*m0*m0).astype(float))] for m in [np.average(v,weights=w)]]"
    struct Row {
        double mean;
        double variance;
    };
    // The variance is the weighted sum of squared deviations over the weight sum times n - 1. For
    // the first ordinate, with weights 4, 2 and 1, that is about 0.00077143 / (7 * 2) = 0.0000551.
    const Row rows[3] = {{5000.004285714286, 5.510204081873205e-05},
                         {3000.0071428571428, 5.3061224490627455e-05},
                         {100.00250000000001, 0.00015937499999998543}};
    const CoordinatePointC& coords = result.getCoords();
    EXPECT_NEAR(coords.getOrd1(), rows[0].mean, 1e-9);
    EXPECT_NEAR(coords.getOrd2(), rows[1].mean, 1e-9);
    EXPECT_NEAR(coords.getOrd3(), rows[2].mean, 1e-9);
    const CoordinateQualityC& quality = result.getQuality();
    // Only the product of squared mean error and q is compared, because the same variance can be
    // split between the two in many ways. The cast comes before the multiplication so that the
    // square is formed in double.
    const double m0Squared = static_cast<double>(quality.getMeanError()) * quality.getMeanError();
    EXPECT_NEAR(m0Squared * quality.getQMatrix().getElem11(), rows[0].variance, rows[0].variance * 1e-5);
    EXPECT_NEAR(m0Squared * quality.getQMatrix().getElem22(), rows[1].variance, rows[1].variance * 1e-5);
    EXPECT_NEAR(m0Squared * quality.getQMatrix().getElem33(), rows[2].variance, rows[2].variance * 1e-5);
    EXPECT_EQ(quality.getStatus(), 7u);
    EXPECT_EQ(result.getCoordinateClass(), 30);
    EXPECT_TRUE(result.getCRS().isEqual(grid));

    EXPECT_EQ(report.ulNumEntries, 3u);
    EXPECT_EQ(report.ulNumUsed, 3u);
    EXPECT_EQ(report.ulNumWithinLimits, 3u);
    EXPECT_EQ(report.ulNumDatumKinds, 1u);
    EXPECT_EQ(report.ulNumSystemKinds, 1u);
    // Two passes are counted although no point was left out. A single pass is reported only in the
    // test where the points do not agree.
    EXPECT_EQ(report.ulNumIterations, 2u);
    // Deviations: distances and the differences of the result from each point.
    const AveragePointListEntryC* first = list.getFirstEntry();
    // The sign is result minus point, so it is positive here, about 0.0043. Swapping the operands
    // would pass the distance check below and fail this one.
    EXPECT_NEAR(first->m_dDiffOrd1, rows[0].mean - 5000.0, 1e-9);
    EXPECT_NEAR(first->m_dDiffPos, std::hypot(rows[0].mean - 5000.0, rows[1].mean - 3000.0), 1e-9);
    EXPECT_NEAR(first->m_dDiffHgt, rows[2].mean - 100.0, 1e-9);
    EXPECT_EQ(first->m_ulAveragingResultState, 0u);
}

// A point 1 m off three that agree: flagged beyond the horizontal limit,
// not in the mean.
TEST(AverageManager, AnOutlierIsFlaggedAndLeftOut)
{
    AverageManagerC manager;
    SimpleAveragePointListC list;
    const CrsT grid = crsOf(3, 1, 1);
    // The outlier is the newest point and first in the list, so neither age nor position in the
    // list may protect it. Without quality the points weigh the same, and the other three average
    // to 5000 + 0.03 / 3 = 5000.01 and 3000.01.
    list.addEntry(entryOf(measured(grid, 5001.0, 3000.0, 100.0), 4.0));
    list.addEntry(entryOf(measured(grid, 5000.0, 3000.0, 100.0), 3.0));
    list.addEntry(entryOf(measured(grid, 5000.03, 3000.0, 100.0), 2.0));
    list.addEntry(entryOf(measured(grid, 5000.0, 3000.03, 100.0), 1.0));
    PositionC result;
    AverageManagerC::CalcInfoT report;
    ASSERT_TRUE(manager.calculateAveragePosition(&list, &result, &report));
    EXPECT_NEAR(result.getCoords().getOrd1(), 5000.01, 1e-9);
    EXPECT_NEAR(result.getCoords().getOrd2(), 3000.01, 1e-9);
    const std::vector<AveragePointListEntryC*> entries = list.entries();
    EXPECT_EQ(entries[0]->m_ulAveragingResultState, AveragePointListEntryC::c_resultBeyondHorizontal);
    // The deviation of a point that was left out is still measured, against the final mean: 0.99
    // in one ordinate and 0.01 in the other, about 0.990 and so far over the limit of 0.1.
    EXPECT_NEAR(entries[0]->m_dDiffPos, std::hypot(0.99, 0.01), 1e-9);
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->m_ulAveragingResultState, 0u) << i;
    }
    EXPECT_EQ(report.ulNumEntries, 4u);
    // ulNumUsed counts the points that went into the calculation and includes the outlier. Only
    // ulNumWithinLimits shows that one of the four was rejected.
    EXPECT_EQ(report.ulNumUsed, 4u);
    EXPECT_EQ(report.ulNumWithinLimits, 3u);
    EXPECT_EQ(report.ulNumDatumKinds, 1u);
    EXPECT_EQ(report.ulNumSystemKinds, 1u);
    EXPECT_EQ(report.ulNumIterations, 2u);

}

// A point 0.2 m off two that agree stays in the mean when it is marked
// always-use, although it lies beyond the limit of the mean.
TEST(AverageManager, AnAlwaysUsedPointStaysBeyondTheLimit)
{
    AverageManagerC manager;
    const CrsT grid = crsOf(3, 1, 1);
    struct Case {
        uint32_t status;
        double mean;
        uint32_t withinLimits;
    };
    // With the mark the mean moves to about 5000.0733. The marked point is then 0.127 away and
    // still beyond 0.1, while the others are 0.073 and 0.053 away. So both cases count two points
    // within limits, and only the mean tells them apart.
    const Case cases[] = {{0, 5000.01, 2}, {AveragePointListEntryC::c_statusAlwaysUse, (5000.0 + 5000.02 + 5000.2) / 3.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SimpleAveragePointListC list;
        list.addEntry(entryOf(measured(grid, 5000.2, 3000.0, 100.0), 3.0, c.status));
        list.addEntry(entryOf(measured(grid, 5000.0, 3000.0, 100.0), 2.0));
        list.addEntry(entryOf(measured(grid, 5000.02, 3000.0, 100.0), 1.0));
        PositionC result;
        AverageManagerC::CalcInfoT report;
        ASSERT_TRUE(manager.calculateAveragePosition(&list, &result, &report));
        EXPECT_NEAR(result.getCoords().getOrd1(), c.mean, 1e-9);
        EXPECT_EQ(list.getFirstEntry()->m_ulAveragingResultState, AveragePointListEntryC::c_resultBeyondHorizontal);
        EXPECT_EQ(report.ulNumWithinLimits, c.withinLimits);
        EXPECT_EQ(report.ulNumIterations, 2u);
    }
}

// Two points 1 m apart agree with no one: the better one (by quality, else
// the newer) is the result, after one pass.
TEST(AverageManager, TwoPointsThatDisagreeGiveTheBetterOne)
{
    AverageManagerC manager;
    const CrsT grid = crsOf(3, 1, 1);
    struct Case {
        const char* what;
        CoordinateQualityC older;
        CoordinateQualityC newer;
        double ord1;
    };
    // The newer point lies at 5001 and the older one at 5000. In the second case the older one has
    // half the mean error, so quality has to win over age; with age alone the result would be 5001
    // both times.
    const Case cases[] = {
        {"no quality: the newer", CoordinateQualityC(), CoordinateQualityC(), 5001.0},
        {"the better quality", qualityOf(0.01f, 1, 1, 1), qualityOf(0.02f, 1, 1, 1), 5000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimpleAveragePointListC list;
        list.addEntry(entryOf(measured(grid, 5001.0, 3000.0, 100.0, c.newer), 2.0));
        list.addEntry(entryOf(measured(grid, 5000.0, 3000.0, 100.0, c.older), 1.0));
        PositionC result;
        AverageManagerC::CalcInfoT report;
        ASSERT_TRUE(manager.calculateAveragePosition(&list, &result, &report));
        // Compared exactly: the result is one point's own ordinate, not a computed mean that could
        // differ in the last digits.
        EXPECT_EQ(result.getCoords().getOrd1(), c.ord1);
        EXPECT_EQ(report.ulNumIterations, 1u);
        // The chosen point agrees with itself only, so the count is one and not zero.
        EXPECT_EQ(report.ulNumWithinLimits, 1u);
    }
}

// When the mean's horizontal ordinates come from one point, the mean carries
// that point's variance m0^2 * q (the mean of several carries variances).
TEST(AverageManager, AMeanOfOnePointCarriesThatPointsVariance)
{
    AverageManagerC manager;
    SimpleAveragePointListC list;
    list.addEntry(entryOf(measured(crsOf(3, 1, 1), 5000.0, 3000.0, 100.0, qualityOf(0.02f, 1.5f, 2.5f, 1)), 2.0));
    // An entry of system 4 takes part with its height only. Its zeros must not enter the
    // horizontal mean, which would otherwise fall far from 5000, while the height is averaged from
    // both: (100 + 100.02) / 2 = 100.01.
    list.addEntry(entryOf(measured(crsOf(4, 1, 1), 0.0, 0.0, 100.02, qualityOf(0.02f, 0, 0, 1)), 1.0));
    PositionC result;
    ASSERT_TRUE(manager.calculateAveragePosition(&list, &result, nullptr));
    EXPECT_EQ(result.getCoords().getOrd1(), 5000.0);
    EXPECT_NEAR(result.getCoords().getOrd3(), 100.01, 1e-9);
    const CoordinateQualityC& quality = result.getQuality();
    const double m0Squared = static_cast<double>(quality.getMeanError()) * quality.getMeanError();
    // One point has no scatter to estimate a variance from, since n - 1 would be zero. Its own
    // variance is passed on instead: 0.0004 * 1.5 = 0.0006 here and 0.0004 * 2.5 = 0.001 below.
    EXPECT_NEAR(m0Squared * quality.getQMatrix().getElem11(), 0.02 * 0.02 * 1.5, 1e-9);
    EXPECT_NEAR(m0Squared * quality.getQMatrix().getElem22(), 0.02 * 0.02 * 2.5, 1e-9);
    EXPECT_EQ(quality.getStatus(), 7u);
}

// Ellipsoidal points are compared in a transverse Mercator frame through
// one of them: their local grid coordinates and distances are PROJ's.
TEST(AverageManager, TheLocalGridOfEllipsoidalPointsIsProjsTransverseMercator)
{
    AverageManagerC manager;
    SimpleAveragePointListC list;
    const CrsT wgs84 = crsOf(2, 0, 1);
    // The offsets are tiny because they are radians: 4e-9 is about 2.5 cm on the ground. The three
    // points therefore stay within the default limit of 0.1 and all enter the mean.
    const double latitudes[3] = {47.1 * kDeg, 47.1 * kDeg + 4e-9, 47.1 * kDeg - 3e-9};
    const double longitudes[3] = {8.2 * kDeg, 8.2 * kDeg + 5e-9, 8.2 * kDeg + 2e-9};
    for (int i = 0; i < 3; ++i) {
        list.addEntry(entryOf(measured(wgs84, latitudes[i], longitudes[i], 500.0 + 0.01 * i), 3.0 - i));
    }
    PositionC result;
    ASSERT_TRUE(manager.calculateAveragePosition(&list, &result, nullptr));
    // The result is given as latitude and longitude again, not in the local frame used for
    // comparing. The tolerance of 1e-15 radians is a few nanometres on the ground.
    EXPECT_NEAR(result.getCoords().getOrd1(), (latitudes[0] + latitudes[1] + latitudes[2]) / 3.0, 1e-15);
    EXPECT_NEAR(result.getCoords().getOrd2(), (longitudes[0] + longitudes[1] + longitudes[2]) / 3.0, 1e-15);
    EXPECT_NEAR(result.getCoords().getOrd3(), 500.01, 1e-9);

    // The origin is the first entry.
    const ProjLocalGridC proj(latitudes[0], longitudes[0]);
    ASSERT_TRUE(proj.valid());
    // The result is projected with the same origin as the entries, so that the distances below are
    // taken within one plane.
    const auto [resultNorth, resultEast] = proj.northEast(result.getCoords().getOrd1(), result.getCoords().getOrd2());
    int i = 0;
    for (const AveragePointListEntryC* entry : list.entries()) {
        SCOPED_TRACE(i);
        const auto [north, east] = proj.northEast(latitudes[i], longitudes[i]);
        // After the calculation m_oCachePosition holds the entry's local grid coordinates,
        // northing first, instead of its latitude and longitude. For the first entry, the origin,
        // both are zero.
        EXPECT_NEAR(entry->m_oCachePosition.getCoords().getOrd1(), north, 1e-6);
        EXPECT_NEAR(entry->m_oCachePosition.getCoords().getOrd2(), east, 1e-6);
        EXPECT_NEAR(entry->m_dDiffPos, std::hypot(resultNorth - north, resultEast - east), 1e-6);
        ++i;
    }
}

TEST(AverageManager, LongitudesAcrossTheDateLineAverageNearIt)
{
    AverageManagerC manager;
    SimpleAveragePointListC list;
    const CrsT wgs84 = crsOf(2, 0, 0);
    const double pi = std::numbers::pi;
    // The longitudes are 6e-9 apart across the date line, about 4 cm at this latitude. Averaging
    // the raw numbers would give 1e-9, on the other side of the earth. Counted on past pi, the
    // mean is pi + 1e-9, which comes back into range as -pi + 1e-9.
    list.addEntry(entryOf(measured(wgs84, 0.3, pi - 2e-9, 0.0), 2.0));
    list.addEntry(entryOf(measured(wgs84, 0.3, -pi + 4e-9, 0.0), 1.0));
    PositionC result;
    ASSERT_TRUE(manager.calculateAveragePosition(&list, &result, nullptr));
    EXPECT_NEAR(result.getCoords().getOrd2(), -pi + 1e-9, 1e-12);
    EXPECT_EQ(result.getCRS().getHeightKind(), 0);
}

TEST(AverageManager, CalculationRefusals)
{
    AverageManagerC manager;
    PositionC result;
    SimpleAveragePointListC empty;
    EXPECT_EQ(dbErrorOf([&] { (void)manager.calculateAveragePosition(nullptr, &result, nullptr); }), 20003u);
    // The list is empty as well, yet the answer is 20003: arguments are checked for null before
    // the content of the list is looked at.
    EXPECT_EQ(dbErrorOf([&] { (void)manager.calculateAveragePosition(&empty, nullptr, nullptr); }), 20003u);
    EXPECT_EQ(dbErrorOf([&] { (void)manager.calculateAveragePosition(&empty, &result, nullptr); }), 20004u);

    // One entry: its position as class 30, or 20004 when it is not used.
    SimpleAveragePointListC one;
    one.addEntry(entryOf(measured(crsOf(3, 1, 1), 1, 2, 3)));
    ASSERT_TRUE(manager.calculateAveragePosition(&one, &result, nullptr));
    EXPECT_EQ(result.getCoordinateClass(), 30);
    EXPECT_EQ(result.getCoords().getOrd2(), 2.0);
    // Only the temporary status changes, the original one still says 0. That is enough to take the
    // last usable entry away, so the same call that just succeeded is now refused.
    one.getFirstEntry()->m_ulTempAveragingStatus = AveragePointListEntryC::c_statusExcluded;
    EXPECT_EQ(dbErrorOf([&] { (void)manager.calculateAveragePosition(&one, &result, nullptr); }), 20004u);

    struct Case {
        const char* what;
        PositionC second;
        unsigned long error;
    };
    PositionC olderAverage = measured(crsOf(3, 1, 1), 1, 2, 3);
    // An earlier result must not flow into a new mean, so a class 30 position among the inputs is
    // refused even though its system matches.
    olderAverage.setCoordinateClass(PositionC::CoordinateClassEnumT{30});
    const Case cases[] = {
        {"an older average point", olderAverage, 20000},
        {"another datum", measured(crsOf(3, 2, 1), 1, 2, 3), 20000},
        {"another height kind", measured(crsOf(3, 1, 2), 1, 2, 3), 20000},
    };
    // The first entry is always a valid one of system (3, 1, 1), so each refusal comes from the
    // second entry alone. Positions are not converted silently here: entries of different datum or
    // height kind have to be homogenized beforehand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimpleAveragePointListC list;
        list.addEntry(entryOf(measured(crsOf(3, 1, 1), 1, 2, 3)));
        list.addEntry(entryOf(c.second));
        EXPECT_EQ(dbErrorOf([&] { (void)manager.calculateAveragePosition(&list, &result, nullptr); }), c.error);
    }
    SimpleAveragePointListC cartesian;
    // The two entries agree in system, datum and height kind, so the refusal is due to the
    // cartesian system itself.
    cartesian.addEntry(entryOf(measured(crsOf(1, 0, 0), 1, 2, 3)));
    cartesian.addEntry(entryOf(measured(crsOf(1, 0, 0), 1, 2, 3)));
    EXPECT_EQ(dbErrorOf([&] { (void)manager.calculateAveragePosition(&cartesian, &result, nullptr); }), 20000u);
}

// ------------------------------------------------ over a job in memory

class AverageManagerJobTest : public OdmTest::ObjectLayerFixture {
protected:
    void SetUp() override
    {
        // The base class comes first: the storage and the database used in the following lines
        // belong to it.
        ObjectLayerFixture::SetUp();
        // averagePoints() and the final checks read kept copies of these two classes; without this
        // call they would have no copies to look at.
        storage().keepCopiesOf({DCI_AbstractPoint, DCI_TechnicalPoint});
        OdmTest::modelTechnicalPoints(storage());
        // A recognisable status on the prototype. A newly made average point is later checked for
        // 0x40, which shows that its status was taken from here.
        m_prototype.modifyStatus(0x40, 0);
        m_manager.setDatabase(m_database.get());
        m_manager.setAveragePointList(&m_list);
        m_manager.setAveragePointPrototype(&m_prototype);
        m_converter.InitializeFromTransformationSet(localSystem());
        m_manager.setConverter(&m_converter);
    }

    // Input for store(). The status defaults to 0, so most points leave it out; 1 excludes a point
    // from averaging and 2 has it always used.
    struct PointT {
        PositionC position;
        double timeStamp;
        uint16_t averagingStatus = 0;
    };

    // Stores the points under a new point id; answers their references.
    std::vector<d_RefC<TechnicalPointC>> store(const char16_t* pointId, const std::vector<PointT>& points)
    {
        std::vector<TechnicalPointC*> made;
        d_TransactionC transaction;
        transaction.begin();
        // One abstract point per call is what ties the technical points together under an id. The
        // tests reach it through a technical point's getAbstractPoint().
        auto* abstractPoint = new (m_database.get(), "AbstractPointC") AbstractPointC(pointId);
        for (const PointT& p : points) {
            auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
            point->setAbstractPoint(d_RefC<AbstractPointC>(abstractPoint));
            point->setPosition(p.position);
            point->setTimeStamp(p.timeStamp);
            point->modifyAveragingStatus(p.averagingStatus, 0);
            made.push_back(point);
        }
        // The checkpoint stores the new points while the transaction stays open, so the references
        // can be built from their object ids before the commit. They come in the order of the
        // input: refs[5] is the sixth point given.
        transaction.checkpoint();
        std::vector<d_RefC<TechnicalPointC>> refs;
        for (TechnicalPointC* point : made) {
            refs.emplace_back(point->get_object_id());
        }
        transaction.commit();
        return refs;
    }

    // The stored technical points of class 30.
    std::vector<uint32_t> averagePoints()
    {
        std::vector<uint32_t> found;
        // Reads the storage's kept copies directly, so it can be called outside a transaction and
        // sees what was really stored, whichever task stored it.
        for (const uint32_t uniqueId : storage().keptUniqueIds(DCI_TechnicalPoint)) {
            const auto* point = dynamic_cast<const TechnicalPointC*>(storage().keptCopy(DCI_TechnicalPoint, uniqueId));
            if (point != nullptr && point->getCoordinateClass() == 30) {
                found.push_back(uniqueId);
            }
        }
        return found;
    }

    // SetUp gives m_manager the addresses of the other members. GoogleTest makes a new fixture
    // object for each test, so neither entries nor settings pass from one test to another.
    CVT::ConverterC m_converter;
    AverageManagerC m_manager;
    SimpleAveragePointListC m_list;
    TechnicalPointC m_prototype;
    const CrsT m_grid = crsOf(3, 1, 1);
};

TEST_F(AverageManagerJobTest, ThePointsOfAnIdAreListedNewestFirst)
{
    PositionC average = measured(m_grid, 0, 0, 0);
    average.setCoordinateClass(PositionC::CoordinateClassEnumT{30});
    PositionC otherClass = measured(m_grid, 0, 0, 0);
    otherClass.setCoordinateClass(PositionC::CoordinateClassEnumT{40});
    // The first ordinate numbers the points and serves as their label below. Besides four plain
    // points there is one of another datum among them, one excluded (5), an average point and one
    // of class 40; the last two must not appear in any list.
    const auto refs = store(u"P1", {{measured(m_grid, 1, 0, 0), 5.0},
                                    {measured(m_grid, 2, 0, 0), 7.0},
                                    {measured(m_grid, 3, 0, 0), 5.0},
                                    {measured(crsOf(3, 2, 1), 4, 0, 0), 6.0},
                                    {measured(m_grid, 5, 0, 0), 9.0, 1},
                                    {average, 8.0},
                                    {otherClass, 8.0}});
    (void)store(u"P2", {{measured(m_grid, 9, 0, 0), 9.0}});

    d_TransactionC transaction;
    transaction.begin();
    const TechnicalPointC* given = refs[0].get();
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(m_manager.getAveragePoint(m_database.get(), given).get_object_id(), refs[5].get_object_id());

    const auto ordinates = [this] {
        std::vector<double> seen;
        for (const AveragePointListEntryC* entry : m_list.entries()) {
            seen.push_back(entry->m_oOrigPosition.getCoords().getOrd1());
        }
        return seen;
    };
    // Newest first; 1 and 3 have one time stamp and keep the selection's order.
    EXPECT_EQ(m_manager.buildAvrgPointList(m_database.get(), given, &m_list, false, nullptr, false), 4u);
    EXPECT_EQ(ordinates(), (std::vector<double>{2, 4, 1, 3}));
    m_list.removeAll();
    // The fourth argument lets excluded points in. Point 5 is the newest, with time 9, and moves
    // to the front.
    EXPECT_EQ(m_manager.buildAvrgPointList(m_database.get(), given, &m_list, true, nullptr, false), 5u);
    EXPECT_EQ(ordinates(), (std::vector<double>{5, 2, 4, 1, 3}));
    // Appended to what the list holds.
    EXPECT_EQ(m_manager.buildAvrgPointList(m_database.get(), given, &m_list, false, nullptr, false), 9u);
    m_list.removeAll();

    // Homogenous averaging: points of another system left out, or marked.
    m_manager.setDoHomogenousAveraging(true);
    EXPECT_EQ(m_manager.buildAvrgPointList(m_database.get(), given, &m_list, false, nullptr, false), 3u);
    EXPECT_EQ(ordinates(), (std::vector<double>{2, 1, 3}));
    m_list.removeAll();
    // With the last argument set, the point of datum 2 stays in the list and carries a mark, so
    // the count is 4 again instead of 3.
    EXPECT_EQ(m_manager.buildAvrgPointList(m_database.get(), given, &m_list, false, nullptr, true), 4u);
    for (const AveragePointListEntryC* entry : m_list.entries()) {
        const bool other = entry->m_oOrigPosition.getCRS().getDatumKind() == 2;
        EXPECT_EQ(entry->m_ulAveragingInternalState, other ? AveragePointListEntryC::c_internalExcludedBySystem : 0u);
    }
    // The average point must be in the point's system too.
    EXPECT_EQ(m_manager.getAveragePoint(m_database.get(), given).get_object_id(), refs[5].get_object_id());
    // The stored average is of datum 1, so asking for datum 2 answers a null reference, not an
    // error.
    EXPECT_TRUE(m_manager.getAveragePoint(m_database.get(), u"P1", crsOf(3, 2, 1)).is_null());
    m_list.removeAll();

    // Refusals, the list untouched.
    m_list.addEntry(entryOf(measured(m_grid, 0, 0, 0)));
    // This point belongs to no abstract point, so there is no id to search by. That has its own
    // error, 20014, distinct from the 20003 for a null argument.
    TechnicalPointC loose;
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.buildAvrgPointList(nullptr, given, &m_list, false, nullptr, false); }),
              20003u);
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.buildAvrgPointList(m_database.get(), given, nullptr, false, nullptr, false); }),
              20003u);
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.buildAvrgPointList(m_database.get(), &loose, &m_list, false, nullptr, false); }),
              20014u);
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.getAveragePoint(m_database.get(), &loose); }), 20014u);
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.getAveragePoint(nullptr, given); }), 20003u);
    EXPECT_EQ(dbErrorOf([&] {
                  (void)m_manager.getAveragePoint(m_database.get(), u"ABCDEFGHIJKLMNOPQ", m_grid);
              }),
              20027u);
    EXPECT_EQ(m_list.getSize(), 1u);
    transaction.abort();
}

TEST_F(AverageManagerJobTest, ChangedStatusesAreWrittenBackToThePoints)
{
    // The first point is the older one, so it comes second in the newest-first list: refs[0]
    // belongs to entries()[1].
    const auto refs = store(u"P1", {{measured(m_grid, 1, 0, 0), 5.0, 2}, {measured(m_grid, 2, 0, 0), 6.0}});
    d_TransactionC transaction;
    transaction.begin();
    EXPECT_EQ(m_manager.buildAvrgPointList(m_database.get(), refs[0].get(), &m_list, false, nullptr, false), 2u);
    EXPECT_EQ(m_manager.countEntriesWithModifiedStatus(&m_list), 0u);
    // With nothing changed, the transfer must not touch the points. A needless write would turn
    // their state to Modified and store them again at commit.
    EXPECT_EQ(m_manager.transferTempStatusToTechPoints(&m_list), 0u);
    EXPECT_EQ(refs[0]->get_state(), d_ObjectC::Stored);
    EXPECT_EQ(refs[1]->get_state(), d_ObjectC::Stored);

    // The older point (second in the list) is now excluded instead of always used.
    m_list.entries()[1]->m_ulTempAveragingStatus = 1;
    EXPECT_EQ(m_manager.countEntriesWithModifiedStatus(&m_list), 1u);
    EXPECT_EQ(m_manager.transferTempStatusToTechPoints(&m_list), 1u);
    EXPECT_EQ(refs[0]->getAveragingStatus(), 1);
    EXPECT_EQ(refs[0]->get_state(), d_ObjectC::Modified);
    EXPECT_EQ(refs[1]->get_state(), d_ObjectC::Stored);
    // The transfer writes the new status to the point but leaves the entry's original status at 2,
    // the value the list was built with.
    EXPECT_EQ(m_list.entries()[1]->m_ulOrigAveragingStatus, 2u);
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.countEntriesWithModifiedStatus(nullptr); }), 20003u);
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.transferTempStatusToTechPoints(nullptr); }), 20003u);
    transaction.abort();
}

TEST_F(AverageManagerJobTest, OnePointGivesNoAverageTwoGiveOneWithTheNewerTime)
{
    const auto single = store(u"P1", {{measured(m_grid, 1000.0, 2000.0, 10.0), 5.0}});
    // Called outside any transaction of the test. One point and no average yet is no error: the
    // answer is a null reference, nothing is stored, and the working list is empty again.
    EXPECT_TRUE(m_manager.maintainAveragePoint(single[0]).is_null());
    EXPECT_TRUE(averagePoints().empty());
    EXPECT_EQ(m_list.getSize(), 0u);

    // The points differ by 0.02 and 0.04, both under the limit of 0.1, so both count: the means
    // are 1000.01 and 10.02, and the newer time is 6.5.
    const auto pair = store(u"P2", {{measured(m_grid, 1000.0, 2000.0, 10.0), 5.0},
                                    {measured(m_grid, 1000.02, 2000.0, 10.04), 6.5}});
    const d_RefC<TechnicalPointC> average = m_manager.maintainAveragePoint(pair[0]);
    ASSERT_FALSE(average.is_null());
    EXPECT_EQ(averagePoints(), std::vector<uint32_t>{average.get_object_id().get_unique_id()});
    EXPECT_EQ(m_list.getSize(), 0u);
    {
        d_TransactionC transaction;
        transaction.begin();
        const TechnicalPointC* stored = average.get();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->getTimeStamp(), 6.5);
        EXPECT_EQ(stored->getCoordinateClass(), 30);
        EXPECT_EQ(stored->getStatus(), 0x40u) << "the prototype's";
        EXPECT_EQ(stored->getAbstractPoint().get_object_id(), pair[0]->getAbstractPoint().get_object_id());
        EXPECT_NEAR(stored->getPosition().getCoords().getOrd1(), 1000.01, 1e-9);
        EXPECT_NEAR(stored->getPosition().getCoords().getOrd3(), 10.02, 1e-9);
        // The points keep their statuses.
        EXPECT_EQ(pair[0]->getAveragingStatus(), 0);
        transaction.abort();
    }

    // Maintained again, the average point is updated, not made anew.
    EXPECT_EQ(m_manager.maintainAveragePoint(pair[1]).get_object_id(), average.get_object_id());
    EXPECT_EQ(averagePoints().size(), 1u);

    // With an average point, one point is enough: recomputed from it alone.
    const auto lone = store(u"P3", {{measured(m_grid, 50.0, 60.0, 70.0), 5.0}});
    {
        d_TransactionC transaction;
        transaction.begin();
        // An existing average with zero coordinates and an early time. If it were taken as an
        // input, the recomputed ordinate could not be exactly 50.
        PositionC existing = measured(m_grid, 0, 0, 0);
        existing.setCoordinateClass(PositionC::CoordinateClassEnumT{30});
        auto* old = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
        old->setAbstractPoint(lone[0]->getAbstractPoint());
        old->setPosition(existing);
        old->setTimeStamp(1.0);
        // Committed so that the average is in the storage before maintainAveragePoint, which is
        // called outside this transaction, looks for it.
        transaction.commit();
    }
    const d_RefC<TechnicalPointC> recomputed = m_manager.maintainAveragePoint(lone[0]);
    ASSERT_FALSE(recomputed.is_null());
    d_TransactionC transaction;
    transaction.begin();
    EXPECT_EQ(recomputed->getPosition().getCoords().getOrd1(), 50.0);
    EXPECT_EQ(recomputed->getCoordinateClass(), 30);
    EXPECT_EQ(recomputed->getTimeStamp(), 1.0) << "an existing average point keeps its time";

    // Only computed: nothing stored, the list emptied.
    PositionC position;
    AverageManagerC::CalcInfoT report;
    // Runs inside the transaction opened above, since it takes the point itself and not a
    // reference. The average stored for this id is not counted as input: two points are used.
    m_manager.recalcAveragePosition(pair[0].get(), &position, &report);
    EXPECT_NEAR(position.getCoords().getOrd1(), 1000.01, 1e-9);
    EXPECT_EQ(report.ulNumUsed, 2u);
    EXPECT_EQ(m_list.getSize(), 0u);
    transaction.abort();
    // Still one average for P2 and one for P3: the recalculation has stored none.
    EXPECT_EQ(averagePoints().size(), 2u);
}

// Another task stores the id's average point between this task's reading
// and its writing: the writer finds it and updates it instead of making a
// second one.
TEST_F(AverageManagerJobTest, AnAveragePointStoredMeanwhileIsUpdatedNotDoubled)
{
    const auto pair = store(u"P1", {{measured(m_grid, 1000.0, 2000.0, 10.0), 5.0},
                                    {measured(m_grid, 1000.02, 2000.0, 10.0), 6.0}});
    TechnicalPointC theirs;
    {
        // Following pair[0] to its abstract point needs an open transaction. It is aborted because
        // the copy is to be stored later, by the hook.
        d_TransactionC transaction;
        transaction.begin();
        theirs.setAbstractPoint(pair[0]->getAbstractPoint());
        transaction.abort();
    }
    PositionC position = measured(m_grid, 0, 0, 0);
    position.setCoordinateClass(PositionC::CoordinateClassEnumT{30});
    theirs.setPosition(position);
    uint32_t theirId = 0;
    storage().onTransactionCall([&](const std::string& call) {
        // The check on theirId lets the insertion happen once, at the first beginTransaction after
        // the hook is set. Without it later transactions would add more copies, and the count of
        // average points would prove nothing.
        if (call == "beginTransaction" && theirId == 0) {
            theirId = storage().insertCopy(DCI_TechnicalPoint, theirs);
        }
    });
    const d_RefC<TechnicalPointC> average = m_manager.maintainAveragePoint(pair[0]);
    // The hook captures local variables by reference, so it is removed before they go out of
    // scope.
    storage().onTransactionCall(nullptr);
    // Makes sure the hook really ran. Otherwise the test would not have covered the case it is
    // meant for.
    ASSERT_NE(theirId, 0u);
    EXPECT_EQ(average.get_object_id().get_unique_id(), theirId);
    EXPECT_EQ(averagePoints(), std::vector<uint32_t>{theirId});
}

// Two tasks maintain one point id at once: the second task runs whole while
// the first has read (no average point yet) and not yet written. One average
// point is left, the second task's, updated by the first.
TEST_F(AverageManagerJobTest, TwoTasksAtOnceLeaveOneAveragePoint)
{
    const auto pair = store(u"P1", {{measured(m_grid, 1000.0, 2000.0, 10.0), 5.0},
                                    {measured(m_grid, 1000.02, 2000.0, 10.0), 6.0}});
    const std::thread::id first = std::this_thread::get_id();
    bool secondRan = false;
    d_RefC<TechnicalPointC> theirs;
    storage().onTransactionCall([&](const std::string& call) {
        // Reacts only to the first task's first abort, which ends its reading. The second task's
        // own calls reach this hook too; without the thread check and the flag they could start
        // further threads.
        if (call != "abortTransaction" || secondRan || std::this_thread::get_id() != first) {
            return;
        }
        // Set before the thread starts, so that the calls made by the second task already see it.
        secondRan = true;
        std::thread second([&] {
            // The second task has its own manager and list, because a manager fills and empties
            // its working list during a call. Database, prototype and converter are shared with
            // the first task.
            SimpleAveragePointListC list;
            AverageManagerC manager;
            manager.setDatabase(m_database.get());
            manager.setAveragePointList(&list);
            manager.setAveragePointPrototype(&m_prototype);
            manager.setConverter(&m_converter);
            theirs = manager.maintainAveragePoint(pair[1]);
        });
        // Joining inside the hook holds the first task at this point until the second has
        // finished, which makes the order the same on every run.
        second.join();
    });
    const d_RefC<TechnicalPointC> ours = m_manager.maintainAveragePoint(pair[0]);
    storage().onTransactionCall(nullptr);
    ASSERT_TRUE(secondRan);
    ASSERT_FALSE(theirs.is_null());
    // The first task had found no average point when it read, yet it must answer the second task's
    // object. That shows it looked again before writing.
    EXPECT_EQ(ours.get_object_id(), theirs.get_object_id());
    EXPECT_EQ(averagePoints(), std::vector<uint32_t>{theirs.get_object_id().get_unique_id()});
}

// A working list that runs out of room at its third entry, as a list
// failing to allocate would: the entry handed to it goes, and so does the
// call.
class FullAfterTwoListC : public SimpleAveragePointListC {
public:
    void addEntry(AveragePointListEntryC* entry) override
    {
        if (getSize() == 2) {
            // The caller has given up the entry by passing it in, so it is deleted before the
            // throw; otherwise it would leak.
            delete entry;
            throw std::length_error("the list is full");
        }
        SimpleAveragePointListC::addEntry(entry);
    }
};

// However a computation fails, a database error or not, the working list
// is left empty: no entry of this call is kept for the next one.
TEST_F(AverageManagerJobTest, AFailureOfAnyKindLeavesTheWorkingListEmpty)
{
    // Three points are the fewest that reach the full list: two entries are accepted and the third
    // addEntry throws.
    const auto points = store(u"P1", {{measured(m_grid, 1000.0, 2000.0, 10.0), 5.0},
                                      {measured(m_grid, 1000.02, 2000.0, 10.0), 6.0},
                                      {measured(m_grid, 1000.01, 2000.0, 10.0), 7.0}});
    FullAfterTwoListC list;
    // Replaces the list given in SetUp, so both calls below fill the one that fails.
    m_manager.setAveragePointList(&list);
    PositionC position;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"maintaining", [&] { (void)m_manager.maintainAveragePoint(points[0]); }},
        {"recalculating",
         [&] {
             // Recalculation works on a point read in the caller's transaction, so this call opens
             // one itself; maintaining takes a reference and needs none from here.
             d_TransactionC transaction;
             transaction.begin();
             m_manager.recalcAveragePosition(points[0].get(), &position, nullptr);
         }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        EXPECT_THROW(call(), std::length_error);
        // The two entries accepted before the failure must be gone as well. If they stayed, the
        // next call would start with a list that is already full.
        EXPECT_EQ(list.getSize(), 0u);
    }
    EXPECT_TRUE(averagePoints().empty());
}

TEST_F(AverageManagerJobTest, MaintenanceRefusals)
{
    const auto refs = store(u"P1", {{measured(m_grid, 1, 0, 0), 5.0}});
    PositionC position;
    // An entry put in by the test, to show whether a refused call cleared the list.
    m_list.addEntry(entryOf(measured(m_grid, 0, 0, 0)));
    {
        d_TransactionC transaction;
        transaction.begin();
        EXPECT_EQ(dbErrorOf([&] { m_manager.recalcAveragePosition(refs[0].get(), nullptr, nullptr); }), 20003u);
        transaction.abort();
    }
    EXPECT_EQ(m_list.getSize(), 1u) << "refused before the list is touched";
    // A null reference has an error of its own, 20013, and is not reported as a missing setting.
    EXPECT_EQ(dbErrorOf([&] { (void)m_manager.maintainAveragePoint(d_RefC<TechnicalPointC>()); }), 20013u);
    AverageManagerC bare;
    EXPECT_EQ(dbErrorOf([&] { (void)bare.maintainAveragePoint(refs[0]); }), 20003u);
    bare.setDatabase(m_database.get());
    // The database alone is not enough: the list, the prototype and the converter are still unset,
    // and the answer is the same 20003 as without a database.
    EXPECT_EQ(dbErrorOf([&] { (void)bare.maintainAveragePoint(refs[0]); }), 20003u);
}

}  // namespace AverageManagerTest
