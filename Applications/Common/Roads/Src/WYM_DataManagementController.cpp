/*
 * Turns a stored point, chosen from a list, into the design position of the active set-out. The
 * constructor sets up the list's filter, ConfirmClose refuses to close on a point that cannot be
 * used, and OnControllerClosed writes the point's grid coordinates to the set-out model before the
 * set-out method derives the chainage. The two closing steps share no result: both read the list's
 * current point through ReadCurrentPosition, each time in a new transaction.
 */
#include "WYM_DataManagementController.h"

#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "SDI_Position.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

namespace WYM {

namespace {

constexpr unsigned long MSG_NO_PLANE_POSITION = 5031;
constexpr unsigned long MSG_NOT_CONVERTED = 1694;
constexpr unsigned long MSG_NO_POINT = 463;
constexpr unsigned short TITLE_OUTSIDE_CORRIDOR = 6615, MSG_OUTSIDE_CORRIDOR = 553;
constexpr long LOCAL_COORDINATES = 1;
constexpr long SETOUT_CHECK_DTM = 507;

// The local grid position of `position`; false when it does not convert.
bool toLocalGrid(const SDI::PositionC& position, SDI::PositionC& grid)
{
    // A failed conversion arrives as an exception; as a plain false, both callers can simply
    // refuse the point.
    try {
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(position, grid);
        return true;
    } catch (const CVT::ErrorC&) {
        return false;
    }
}

} // namespace

DataManagementControllerC::DataManagementControllerC()
    : ABL::DataManagementControllerC(ABL::AppSystemInfoC::Instance()->GetDataJobDatabase(false))
{
    ABL::DataManagementModelC* model = GetDataManagementModel();
    // The settings are handed to the model below; this class neither keeps nor deletes them.
    auto* settings = new ABL::DMSettingsC();
    ABL::DMPointFilterSettingC& filter = settings->GetPointFilterSetting();
    filter.SetNoNonePoints(true);
    filter.SetCoordinateType(LOCAL_COORDINATES);
    filter.SetMainFilter(true);
    model->SetSettings(settings); // the screen makes its point list with this filter when it opens
}

bool DataManagementControllerC::ReadCurrentPosition(SDI::PositionC& position) const
{
    const ABL::DataManagementModelC* model = GetDataManagementModel();
    const ABL::PointListIteratorC* points = model != nullptr ? model->GetPointListIterator() : nullptr;
    if (points == nullptr) {
        return false;
    }
    // Declared outside the try block so that the catch branch can still pass the error to it.
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC point = points->GetCurrentPointRef();
        const bool found = !point.IsNull();
        if (found) {
            position = point->GetPosition();
        }
        // A null point is committed too. An error here still answers false after `position` was
        // written, so callers may use it only on true.
        transaction.Commit();
        return found;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

bool DataManagementControllerC::ConfirmClose(bool user)
{
    if (!ABL::DataManagementControllerC::ConfirmClose(user)) {
        return false;
    }
    SDI::PositionC position;
    // An unreadable point lets the list close; OnControllerClosed reads again and gives the
    // message.
    if (user || !ReadCurrentPosition(position)) {
        return true; // left without a choice, or nothing to check
    }
    if (position.GetNumOfDimensions() < 2) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_PLANE_POSITION, 0));
        return false;
    }
    // Only a trial conversion; the result is dropped.
    SDI::PositionC grid;
    if (!toLocalGrid(position, grid)) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_CONVERTED, static_cast<unsigned short>(GetTxtApplicationId())));
        return false;
    }
    return true;
}

void DataManagementControllerC::OnControllerClosed(long code)
{
    ABL::DataManagementControllerC::OnControllerClosed(code);
    if (code != GUI::EC_KEY_CONT) {
        return;
    }
    SDI::PositionC position;
    if (!ReadCurrentPosition(position)) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POINT, static_cast<unsigned short>(GetTxtApplicationId())));
        return;
    }
    SDI::PositionC grid;
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    SetoutMethodI* method = configs->GetActiveSetoutMethod();
    // Everything is checked before the first write, so a missing model or method leaves the design
    // values as they were.
    if (!toLocalGrid(position, grid) || GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr || model == nullptr ||
        method == nullptr) {
        return;
    }
    const SDI::CoordinatePointC& coords = grid.GetCoords();
    // The second ordinate is the easting and the first the northing: (250000, 750000) gives E
    // 750000, N 250000.
    model->SetDouble(SV_DESIGN_E, DoubleC(coords.GetOrd2(), true));
    model->SetDouble(SV_DESIGN_N, DoubleC(coords.GetOrd1(), true));
    // With another height type, the point's height is ignored.
    if (model->GetDesignHeightType() == SetoutModelC::DH_Entered) {
        model->SetDouble(SV_DESIGN_H_ENTERED, DoubleC(coords.GetOrd3(), true));
        model->SetDouble(SV_DESIGN_H, DoubleC(coords.GetOrd3(), true));
    }
    if (configs->GetActiveSetoutType() == SETOUT_CHECK_DTM) {
        return;
    }
    // Must follow the writes above, because the chainage is derived from those coordinates.
    const long derived = method->SetDefChainageToDefCoords();
    if (derived == SR_OK) {
        method->OnRoadModelChanged(5005, 0);
    } else if (derived == SR_OUTSIDE_CORRIDOR) {
        (void)ShowMessage(TITLE_OUTSIDE_CORRIDOR, MSG_OUTSIDE_CORRIDOR, 2);
    }
}

} // namespace WYM
