#pragma once
// The stake-out controller 1001 on the headless screen, over a job on the
// CF card (a temporary drive) that is both measurement and data job and
// holds WGS84 design points; positions are fed through the model as the
// measurement would set them.
#include "STO_GPS_StakeoutController.h"

#include "GblConfigScreenFixture.h"

#include "GblRoverPredicting.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "uikit/GUI_PresentationLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace STO::TEST {

inline constexpr double c_stakeDeg = std::numbers::pi / 180.0;
// Where the screens' tests stand: 47.4 N, 8.5 E, 500 m.
inline constexpr double c_stakeLat = 47.4 * c_stakeDeg;
inline constexpr double c_stakeLon = 8.5 * c_stakeDeg;
inline constexpr double c_stakeHeight = 500.0;
// Metres per radian of latitude and of longitude there (mean radius).
inline constexpr double c_stakeMetre = 1.0 / 6371000.0;

inline SDI::PositionC stakeWgs(double north, double east, double height)
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    SDI::PositionC p;
    p.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    p.SetCoords(SDI::CoordinatePointC(c_stakeLat + north * c_stakeMetre,
                                      c_stakeLon + east * c_stakeMetre / std::cos(c_stakeLat), c_stakeHeight + height));
    p.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{50});
    return p;
}

struct StakeDesignT {
    const char16_t* id;
    double north; // metres from the origin above
    double east;
    double height;
};

class StakeScreenFixture : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        SetSensorType(0);
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigScreenFixture::TearDown();
    }

    // The job with its design points, measurement and data job at once.
    void MakeJob(const std::vector<StakeDesignT>& points)
    {
        using Jobs = ABL::TEST::JobFixture;
        const auto device = ABL::AppSystemInfoC::DEVICE_CF_CARD;
        const ODM::DbDatabaseInfoC info = Jobs::createJob("stake", device);
        ASSERT_TRUE(Jobs::system().ActivateMeasJob(info, device));
        ASSERT_TRUE(Jobs::system().ActivateDataJob(info, device));
        ODM::DbDatabaseC* database = Jobs::system().GetDataJobDatabase(false);
        ASSERT_NE(database, nullptr);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        for (const StakeDesignT& design : points) {
            SDI::PositionC position = stakeWgs(design.north, design.east, design.height);
            position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{30}); // entered
            ODM::DbAbstractPointC source(design.id);
            ODM::DbAbstractPointRefC owner(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source));
            ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
            point->SetAbstractPoint(owner);
            point->SetPosition(position);
        }
        transaction.Commit();
    }

    // Controller 1001 as another application makes it, shown alone.
    STO::GPS::StakeoutControllerC* OpenStakeout()
    {
        auto* controller = dynamic_cast<STO::GPS::StakeoutControllerC*>(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(STO::GPS::StakeoutControllerC::CONTROLLER_ID));
        EXPECT_NE(controller, nullptr);
        if (controller != nullptr) {
            OpenScreen(controller);
        }
        return controller;
    }

    // The antenna stands `north`, `east` and `height` metres from the origin;
    // the screen's clock moves on so that the stake-out takes the position.
    static void StandAt(STO::GPS::StakeoutControllerC& controller, double north, double east, double height)
    {
        GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
        controller.GetModel()->SetPosition(stakeWgs(north, east, height));
        GUI::PresentationLoopC::ProcessPending();
    }

    std::vector<std::string> Messages() { return m_system.LoggedTexts(); }
    bool Shows(const std::string& message)
    {
        for (const std::string& text : Messages()) {
            if (text.rfind(message, 0) == 0) {
                return true;
            }
        }
        return false;
    }
};

} // namespace STO::TEST
