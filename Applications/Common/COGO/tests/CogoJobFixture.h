#pragma once
// What the calculations' job tests share: UTM zone 32 on WGS84 as the
// active system, places in it and PROJ's grid of them, the independent
// peers run as programs, and a fixture with a fresh measurement job.
#include "GblConfigScreenFixture.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace CogTest {

constexpr double DEG = std::numbers::pi / 180;

// UTM 32 on WGS84, reached from WGS84 without a datum shift.
inline CVT::TransformationSetC utm32Wgs84()
{
    const CVT::EllipsoidC wgs(u"WGS84", 6378137.0, 1 / 298.257223563);
    CVT::UtmPrjParamC zone;
    zone.SetZoneNumber(32);
    zone.SetHemisphere(CVT::UtmPrjParamC::Northern);
    const CVT::ProjectionC projection(u"UTM 32", &zone);
    CVT::Helmert3dTrfParamC none;
    none.SetScale(1);
    none.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC points;
    const CVT::TransformationC datum(u"none", &none, points);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &wgs, nullptr, nullptr, &projection, &datum,
                                   nullptr, nullptr, u"UTM32", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

struct PlaceT {
    const char16_t* id;
    double latDeg, lonDeg, h;
};

// PROJ's northing and easting of a place in the zone.
inline std::pair<double, double> projGrid(const PlaceT& p)
{
    static const std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=32 +ellps=WGS84"),
                                                      proj_destroy);
    const PJ_COORD c = proj_trans(pj.get(), PJ_FWD, proj_coord(p.lonDeg * DEG, p.latDeg * DEG, 0, 0));
    return {c.enu.n, c.enu.e};
}

// A program's output, or nothing when it did not run or failed.
inline std::optional<std::string> peer(const std::vector<std::string>& args)
{
    TestSupport::TempDir dir("cog-peer");
    const std::filesystem::path out = dir.path() / "output";
    TestSupport::ChildProcess child(args.front(), std::vector<std::string>(args.begin() + 1, args.end()),
                                    TestSupport::environmentWith({}), out);
    const std::optional<int> status = child.wait(10 * 60 * 1000); // a bound for a hung peer only
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        ADD_FAILURE() << args.front() << " failed: " << TestSupport::readText(out);
        return std::nullopt;
    }
    return TestSupport::readText(out);
}


class CogoJobTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        SetSensorType(0);
        ABL::MessageAnswersC::SetHeadless(true);
        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        (void)ABL::TEST::JobFixture::createJob("cogo", device, u"Cogo");
        ODM::DbDatabaseInfoC listed;
        ABL::JobHelperC jobs;
        ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, listed));
        ABL::AppSystemInfoC::Instance()->SetMeasJob(listed, device);
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(utm32Wgs84());
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        CVT::ActiveCoordSysC().Uninitialize();
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigScreenFixture::TearDown();
    }
    void Store(const PlaceT& p, int heightKind = 1)
    {
        SDI::PositionC position = ABL::TEST::measuredAt(p.latDeg * DEG, p.lonDeg * DEG, p.h);
        if (heightKind == 0) {
            position.GetCRS().SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT{0});
        }
        (void)ABL::TEST::storeMeasurement(m_job, p.id, position, ++m_time);
    }

    ODM::DbDatabaseC* m_job = nullptr;
    double m_time = 0;
};

} // namespace CogTest
