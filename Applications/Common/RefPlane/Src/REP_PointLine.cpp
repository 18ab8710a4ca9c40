/*
 * Runs the line's SelectedPointRef inside a transaction and passes a database error to
 * HandleError; the caller then gets false, the same answer as for a point the line does not
 * select.
 */
#include "REP_PointLine.h"

#include "Api/ODM_DbError.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_TransactionManager.h"

namespace REP {

bool SelectPoint(ABL::DataManagementPointCtrlC& line, const ODM::DbTechnicalPointRefC& point)
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const bool selected = line.SelectedPointRef(point);
        transaction.Commit();
        return selected;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

} // namespace REP
