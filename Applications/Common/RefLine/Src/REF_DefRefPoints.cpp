/*
 * Settles which frame a definition is built in with at most two passes over the points, the second
 * running only when no point answered in the grid.
 */
#include "REF_DefRefPoints.h"

#include "appframe/ABL_DBCommonFunctions.h"

namespace REF {

namespace {

constexpr long DATUM_LOCAL = 1;
constexpr long DATUM_GEOGRAPHIC = 0;

} // namespace

bool FetchDefinitionPoints(const std::vector<ODM::DbTechnicalPointRefC>& points, std::vector<GMP::Point3DC>& places,
                           bool& geographic)
{
    places.assign(points.size(), GMP::Point3DC());
    std::size_t inGrid = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (ABL::DBCommonFunctionsC::GetPoint3dFromTechPointRef(points[i], places[i], DATUM_LOCAL, false)) {
            ++inGrid;
        }
    }
    // An empty list gets here with 0 == 0 and is refused. With one of two points in the grid, the
    // next test ends the call.
    if (inGrid == points.size()) {
        geographic = false;
        return !points.empty();
    }
    if (inGrid != 0) {
        return false;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!ABL::DBCommonFunctionsC::GetPoint3dFromTechPointRef(points[i], places[i], DATUM_GEOGRAPHIC, true)) {
            return false;
        }
    }
    geographic = true;
    return true;
}

} // namespace REF
