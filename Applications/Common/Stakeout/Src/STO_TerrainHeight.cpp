/*
 * Looks up the terrain surface under a position and writes the height and its kind back into that
 * position. Level builds on Query and then strips the plan coordinates on request, which has to
 * come second because the lookup needs them.
 */
#include "STO_TerrainHeight.h"

#include "STO_CrsKinds.h"

#include "GMP_Point3D.h"
#include "GMP_TerrainModel.h"
#include "appframe/ABL_TransactionManager.h"

namespace STO {

bool TerrainHeightC::Query(const GMP::TerrainModelC* terrain, SDI::PositionC& position, DbMessageT errorMessage)
{
    bool found = false;
    double height = 0.0;
    if (terrain != nullptr) {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            const GMP::Point3DC plan(position.GetCoords().GetOrd2(), position.GetCoords().GetOrd1(), 0.0);
            found = terrain->DropPoint(plan, height, false, nullptr) >= 0;
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            ReportDbError(error, __FILE__, __LINE__, errorMessage);
            transaction.HandleError(error, false);
            // If Commit throws after DropPoint has succeeded, the height already found is
            // discarded here.
            found = false;
        }
    }
    // Runs for every outcome, so a height left from an earlier call does not survive a miss.
    position.GetCoords().SetOrd3(found ? height : 0.0);
    position.GetCRS().SetHeightKind(found ? HEIGHT_ORTHOMETRIC : HEIGHT_NONE);
    return found;
}

bool TerrainHeightC::Level(const GMP::TerrainModelC* terrain, SDI::PositionC& position, bool heightOnly)
{
    const bool found = Query(terrain, position);
    if (heightOnly) {
        position.GetCoords().SetOrd1(0.0);
        position.GetCoords().SetOrd2(0.0);
        if (found) {
            position.GetCRS().SetSystemKind(SYSTEM_HEIGHT_ONLY);
        } else {
            position.GetCoords().SetOrd3(0.0);
            position.GetCRS().SetSystemKind(SYSTEM_NONE);
        }
    }
    return found;
}

} // namespace STO
