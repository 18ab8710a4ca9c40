/*
 * Reduces angles to one turn, tells grid positions and positions with height apart, and builds the
 * height-free positions that plane calculations return.
 */
#include "mathkit/MAT_Plane.h"

namespace MAT::PLANE {

double normalise(double angle)
{
    constexpr double turn = 2 * std::numbers::pi;
    // fmod keeps the sign, so -pi/2 stays negative and needs a turn added: 3*pi/2.
    double a = std::fmod(angle, turn);
    if (a < 0) {
        a += turn;
    }
    return a >= turn ? 0.0 : a; // -tiny + turn rounds to turn
}

bool isGrid(const SDI::PositionC& p)
{
    return p.GetCRS().GetSystemKind() == SYSTEM_GRID;
}

bool hasHeight(const SDI::PositionC& p)
{
    return p.GetCRS().GetHeightKind() != 0;
}

SDI::PositionC planeResult(const SDI::PositionC& like, PointT at)
{
    SDI::PositionC out(like);
    out.GetCRS().SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT{0});
    out.SetCoords(SDI::CoordinatePointC(at.n, at.e, 0.0));
    return out;
}

} // namespace MAT::PLANE
