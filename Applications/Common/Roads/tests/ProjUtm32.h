#pragma once
// The independent grid of the roads tests: a WGS84 latitude and longitude
// (radians) and height in UTM zone 32 by PROJ (+proj=utm +zone=32
// +ellps=WGS84), as the system's UTM 32 on WGS84 (AblUtm32.h) should give;
// ActiveUtm32T makes that system the active one while it lives.
#include "AblUtm32.h"
#include "CVT_ActiveCoordSys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <memory>

namespace WymTest {

inline PJ_COORD ProjUtm32(double latitude, double longitude, double height)
{
    const std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=32 +ellps=WGS84"),
                                               proj_destroy);
    EXPECT_NE(pj, nullptr);
    return proj_trans(pj.get(), PJ_FWD, proj_coord(longitude, latitude, height, 0.0));
}

struct ActiveUtm32T {
    ActiveUtm32T() { CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnWgs84()); }
    ~ActiveUtm32T() { CVT::ActiveCoordSysC().Uninitialize(); }
    ActiveUtm32T(const ActiveUtm32T&) = delete;
    ActiveUtm32T& operator=(const ActiveUtm32T&) = delete;
};

} // namespace WymTest
