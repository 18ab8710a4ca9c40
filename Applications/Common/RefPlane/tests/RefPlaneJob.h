#pragma once
// What the reference plane's job tests share: the calculations' job fixture
// (UTM 32, a fresh measurement job), definition points laid on a tilted
// plane with some scatter, PROJ's grid of them, and numpy's fit.
#include "CogoJobFixture.h"

#include "REP_PlaneNewEditModel.h"

#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureFilter.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbFeatureSortCriterion.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_GeometryPointIterator.h"
#include "appframe/ABL_TransactionManager.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace RepTest {

using CogTest::DEG;
using CogTest::PlaceT;

// A place `north` and `east` metres from (48 N, 9.5 E) at `height`.
inline PlaceT placeAt(const char16_t* id, double north, double east, double height)
{
    constexpr double lat0 = 48.0, lon0 = 9.5, metresPerDegree = 111200.0;
    return {id, lat0 + north / metresPerDegree, lon0 + east / (metresPerDegree * std::cos(lat0 * DEG)), height};
}

// The plane of the tests: 1 m up per 10 m north and 1 m per 20 m east, the
// definition points scattered by a few centimetres.
inline double planeHeight(double north, double east) { return 500.0 + 0.1 * north + 0.05 * east; }

struct DefinitionT {
    const char16_t* id;
    double north, east, scatter;
};
inline const std::vector<DefinitionT>& definitions()
{
    static const std::vector<DefinitionT> points{{u"P1", 0, 0, 0.02},   {u"P2", 30, 5, -0.03}, {u"P3", 25, 40, 0.01},
                                                 {u"P4", -10, 35, 0.04}, {u"P5", 12, 18, -0.05}};
    return points;
}

struct NumpyPlaneT {
    bool fitted = false;
    double n[3] = {};
    double rms = 0, largest = 0;
};

// numpy's fit of grid points (easting, northing, height), with the side
// point (plane_expected.py).
inline NumpyPlaneT numpyFit(const std::vector<std::array<double, 4>>& points, const std::array<double, 3>& side)
{
    TestSupport::TempDir dir("rep-numpy-job");
    const std::filesystem::path input = dir.path() / "case.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        file << "case " << points.size() << " 0 " << side[0] << ' ' << side[1] << ' ' << side[2] << " 0 0 0 0 0\n";
        for (const auto& p : points) {
            file << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3] << '\n';
        }
    }
    const std::optional<std::string> out = CogTest::peer(
        {"/usr/bin/python3", TestSupport::sourcePath("Applications/Common/RefPlane/tests/plane_expected.py").string(),
         input.string()});
    std::istringstream in(out.value_or(""));
    NumpyPlaneT plane;
    std::string word;
    if (in >> word && word == "plane") {
        plane.fitted = true;
        in >> plane.n[0] >> plane.n[1] >> plane.n[2] >> plane.rms >> plane.largest;
    }
    EXPECT_TRUE(out.has_value()) << "python3 with numpy (python3-numpy) is needed";
    return plane;
}

// PROJ's grid (easting, northing) and the height of a place.
inline std::array<double, 3> gridOf(const PlaceT& p)
{
    const auto [n, e] = CogTest::projGrid(p);
    return {e, n, p.h};
}

class RefPlaneJobTest : public CogTest::CogoJobTest {
protected:
    // Stores a point; its reference.
    ODM::DbTechnicalPointRefC StorePoint(const PlaceT& p)
    {
        const unsigned long id = ABL::TEST::storeMeasurement(
            m_job, p.id, ABL::TEST::measuredAt(p.latDeg * DEG, p.lonDeg * DEG, p.h), ++m_time);
        return ABL::TEST::pointOf(m_job, id);
    }
    // The five definition points, a side point 5 m above the plane and a
    // point 2 m below it for the offset.
    void StoreDefinitionPoints()
    {
        for (const DefinitionT& d : definitions()) {
            const PlaceT p = placeAt(d.id, d.north, d.east, planeHeight(d.north, d.east) + d.scatter);
            m_places.push_back(p);
            m_points.push_back(StorePoint(p));
        }
        m_sidePlace = placeAt(u"SIDE", 10, 10, planeHeight(10, 10) + 5);
        m_side = StorePoint(m_sidePlace);
        m_offsetPlace = placeAt(u"OFF", 5, 25, planeHeight(5, 25) - 2);
        m_offset = StorePoint(m_offsetPlace);
    }
    // A model of a new plane on its own cursor, with the definition points
    // and the side point.
    std::unique_ptr<REP::PlaneNewEditModelC> NewPlane(const char16_t* name)
    {
        auto model = std::make_unique<REP::PlaneNewEditModelC>(m_job);
        model->SetMultipoint(std::make_unique<GMP::MultipointC>());
        m_cursor = std::make_unique<ABL::GeometryPointIteratorC>(model->GetMultipoint(), m_job);
        model->SetCursor(m_cursor.get());
        for (const auto& point : m_points) {
            model->AddPoint(point);
        }
        model->SetName(StringC(name));
        model->SetSidePoint(m_side);
        return model;
    }
    // The job's features of type 6, read in a transaction of their own.
    std::vector<ODM::DbFeatureRefC> Planes()
    {
        std::vector<ODM::DbFeatureRefC> planes;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbFeatureFilterListC filters;
        ODM::DbFeatureTypeFilterC ofType(REP::PlaneNewEditModelC::FEATURE_TYPE, false);
        filters.AppendFilter(&ofType);
        ODM::DbFeatureSortCriterionC order(ODM::SO_Ascending, ODM::DbFeatureC::SC_FeatureId);
        ODM::DbFeatureIteratorC selection;
        ODM::DbFeatureExtentC(m_job, true).Select(&filters, &order, selection, nullptr);
        selection.Reset(false);
        ODM::DbFeatureRefC element;
        while (selection.Next(element)) {
            planes.push_back(element);
        }
        transaction.Commit();
        return planes;
    }

    std::vector<PlaceT> m_places;
    std::vector<ODM::DbTechnicalPointRefC> m_points;
    PlaceT m_sidePlace{};
    ODM::DbTechnicalPointRefC m_side;
    PlaceT m_offsetPlace{};
    ODM::DbTechnicalPointRefC m_offset;
    std::unique_ptr<ABL::GeometryPointIteratorC> m_cursor;
};

} // namespace RepTest
