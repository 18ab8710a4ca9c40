/*
 * Reads the points chosen in the given input lines and converts their positions to the local grid.
 * It works in order and stops at the first point that fails, returning the reason and its index;
 * points before it are already converted, later ones untouched.
 */
#include "COG_ElementPoints.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_TransactionManager.h"

namespace COG {

PointReadT ReadLocalGridPoints(std::vector<ElementPointT>& points,
                               const std::function<ABL::DataManagementPointCtrlC*(long)>& lineOf)
{
    CVT::ActiveCoordSysC system;
    for (std::size_t i = 0; i < points.size(); ++i) {
        ElementPointT& point = points[i];
        ODM::DbTechnicalPointRefC selected;
        {
            ABL::TransactionManagerC transaction;
            try {
                transaction.Begin(true, false);
                selected = lineOf(point.line)->GetSelectedPoint();
                if (!selected.IsNull()) {
                    point.position = selected->GetPosition();
                }
                transaction.Commit();
            } catch (const ODM::DbErrorC&) {
                selected = ODM::DbTechnicalPointRefC(); // not read: not chosen
            }
        }
        *point.ref = selected;
        // The reference is written before this test, so an empty line also clears the caller's old
        // one. If the second of three lines is empty, the answer is MISSING with index 1.
        if (selected.IsNull()) {
            return {PointReadT::MISSING, i, 0};
        }
        if (point.position.GetNumOfDimensions() < 2) {
            return {PointReadT::NO_PLANE, i, 0};
        }
        try {
            // Converted into a copy, so a failed conversion leaves the position as it was read.
            SDI::PositionC local(point.position);
            system.Convert2LocalGridPosition(point.position, local);
            point.position = local;
        } catch (const CVT::ErrorC& error) {
            return {PointReadT::NOT_CONVERTED, i, error.GetKind()};
        }
    }
    return {};
}

} // namespace COG
