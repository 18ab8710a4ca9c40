#pragma once
// The hidden-point application run as the menu runs it (command 10060),
// beside the survey screen (controller 114) of the survey application,
// whose model proposes the id the results store under; the transverse
// Mercator systems the tests compute in, and the receiver's WGS84 latitude
// and longitude by PROJ.
#include "GBL_HiddenPtApplication.h"
#include "GBL_SurveyController.h"
#include "GBL_SurveyModel.h"

#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "ODM_Position.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_PresentationLoop.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <numbers>
#include <utility>

namespace GBL::TEST {

// A transverse Mercator grid on WGS84 without a datum shift: central
// meridian `lambda0` (radians), scale 0.9996, false easting 500 km, as
// "+proj=tmerc +lon_0=... +k=0.9996 +x_0=500000 +ellps=WGS84".
inline CVT::TransformationSetC transverseMercatorSystem(double lambda0)
{
    const CVT::EllipsoidC wgs(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                              CVT::EllipsoidShapeC::kWgs84Flattening);
    CVT::TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    tm.SetLambda0(lambda0);
    tm.SetScale0(0.9996);
    tm.SetFalseE(500000);
    tm.SetFalseN(0);
    tm.SetZoneWidth(6 * std::numbers::pi / 180.0);
    const CVT::ProjectionC projection(u"TM", &tm);
    CVT::Helmert3dTrfParamC none;
    none.SetScale(1);
    none.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC points;
    const CVT::TransformationC datum(u"datum", &none, points);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &wgs, nullptr, nullptr, &projection, &datum,
                                   nullptr, nullptr, u"TM", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

// WGS84 latitude and longitude (degrees) of a receiver position, WGS84
// ellipsoidal as it is or geocentric through PROJ.
inline std::pair<double, double> receiverLatLonDeg(const ODM::PositionC& position)
{
    constexpr double deg = std::numbers::pi / 180.0;
    const ODM::CoordinatePointC& c = position.getCoords();
    if (position.getCRS().getSystemKind() == ODM::CoordinateReferenceSystemC::CoordSystemKindT{2}) {
        return {c.getOrd1() / deg, c.getOrd2() / deg};
    }
    PJ* pj = proj_create_crs_to_crs(PJ_DEFAULT_CTX, "EPSG:4978", "EPSG:4979", nullptr);
    const PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(c.getOrd1(), c.getOrd2(), c.getOrd3(), 0));
    proj_destroy(pj);
    return {out.v[0], out.v[1]};
}

// The survey application with its screen proposing `id`.
inline void surveyApplicationProposing(const char16_t* id)
{
    auto* screen = dynamic_cast<GBL::SurveyControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(GBL::SurveyControllerC::ID));
    ASSERT_NE(screen, nullptr);
    auto* survey = new GUI::ApplicationC;
    survey->SetType(GBL::HiddenPtModelC::APPL_SURVEY);
    ASSERT_TRUE(survey->AddController(GBL::HiddenPtModelC::SLOT_SURVEY_SCREEN, screen, true));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(survey));
    GUI::PresentationLoopC::ProcessPending();
    screen->GetModel()->SetPointId(id, true);
}

// Command 10060 run with an activated sensor; the application it made, or
// null.
inline GBL::HiddenPtApplicationC* runHiddenPoint()
{
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    (void)ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(10060); // a refusal leaves no application
    GUI::PresentationLoopC::ProcessPending();
    return dynamic_cast<GBL::HiddenPtApplicationC*>(
        GUI::AppMgntC::Instance()->GetApplication(GBL::HiddenPtApplicationC::APPLICATION_TYPE));
}

} // namespace GBL::TEST
