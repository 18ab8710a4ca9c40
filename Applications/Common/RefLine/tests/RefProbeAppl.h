#pragma once
// The reference line application as the tests start it: its definition
// step is a bare controller over the reference a test defines, so that
// CONT on it goes straight to the task's first step.
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_RefLineModel.h"

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "uikit/GUI_AppBase.h"

#include <gtest/gtest.h>

namespace REF::TEST {

// A point of a plain projected grid (kinds 3, 1, 2).
inline GMP::Point3DC plainGridPoint(double east, double north, double height)
{
    GMP::Point3DC point(east, north, height);
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> grid(new GMP::ProjectedCoordinateSystemC);
    EXPECT_EQ(point.SetSpatialReference(grid), GMP::S_OK);
    return point;
}

// The line of the screens' tests: from (E 1000, N 2000, H 100) to
// (E 1060, N 2080, H 110), 100 m long, u = (0.6, 0.8).
inline GMP::LineC screenLine()
{
    return GMP::LineC(plainGridPoint(1000.0, 2000.0, 100.0), plainGridPoint(1060.0, 2080.0, 110.0));
}

// The application whose definition step holds the reference Define makes,
// on the settings Configure sets.
class ProbeApplC : public REF::GPS::RefLineApplC {
protected:
    GUI::ControllerC* CreateDefinitionController() override
    {
        auto* settings = new REF::GPS::ConfigModelC;
        Configure(*settings);
        auto* model = new REF::RefLineModelC(settings);
        Define(*model);
        auto* definition = new GUI::ControllerC;
        (void)definition->SetModel(model); // takes the first reference
        (void)SetModel(model);
        return definition;
    }
    virtual void Configure(REF::GPS::ConfigModelC& /*settings*/) {}
    virtual void Define(REF::RefLineModelC& model) = 0;
};

} // namespace REF::TEST
