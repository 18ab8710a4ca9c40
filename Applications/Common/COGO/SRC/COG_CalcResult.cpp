#include "COG_CalcResult.h"

#include "COG_CogoApplication.h"
#include "COG_ConfigModel.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_LogManagement.h"

#include <numbers>

namespace COG {

namespace {

constexpr const char* CRES_ROLE = "PointCalculated";
constexpr const char* CRES_LOG_SOURCE = "COG_CalcResult";
constexpr unsigned long CRES_LOG_LEVEL = 100;

} // namespace

CalcResultControllerC::CalcResultControllerC() = default;

StringC CalcResultControllerC::DetermineQuadrant(double direction)
{
    double d = direction;
    (void)MAT::AdjustAngle(d, 0.0, 2 * std::numbers::pi);
    const double quarter = std::numbers::pi / 2;
    if (d < quarter) {
        return StringC(u"NE");
    }
    if (d < 2 * quarter) {
        return StringC(u"SE");
    }
    return StringC(d < 3 * quarter ? u"SW" : u"NW");
}

bool CalcResultControllerC::StoreResults()
{
    ABL::DMPointNewModelC* model = GetPointNewModel();
    const ODM::DbTechnicalPointRefC point = model->GetTechnicalPointRef();
    if (point.IsNull()) {
        return false;
    }
    const ODM::DbApplicationRefC run = RunRecord();
    ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(model->GetDatabase());
    SDI::PositionC position = point->GetPosition();
    CogoApplicationC::ComputeCQ(Settings(), position);
    point->SetPosition(position);
    point->SetCreatorApplication(run);
    result->SetTechnicalPoint(point);
    result->SetRoleName(CRES_ROLE);
    result->SetApplication(run);
    WriteResults(*result);
    run->SetModificationTime(GUI::EditTimeCtrlC::GetActualTime());
    return true;
}

bool CalcResultControllerC::Store()
{
    ABL::DMPointNewModelC* model = GetPointNewModel();
    if (RunRecord().IsNull()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_RUN_RECORD, TXT::APP)); // a notice: nothing stored
        return false;
    }
    // The point and what belongs to it in one transaction: the point
    // screen's store joins it.
    bool stored = false;
    {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            if (ABL::DMPointNewControllerC::Store() && StoreResults()) {
                transaction.Commit();
                stored = true;
            }
        } catch (const ODM::DbErrorC& error) {
            UTL::LogManagementC::Log(CRES_LOG_SOURCE, __LINE__, CRES_LOG_LEVEL, "DB error: %s\n", error.what());
        }
    }
    if (!stored) {
        // Nothing of it reached the job: the next store starts afresh.
        model->SetTechnicalPointRef(ODM::DbTechnicalPointRefC());
        model->SetAbstractPoint(ODM::DbAbstractPointRefC());
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_STORED, TXT::APP)); // a notice: the screen stays
        return false;
    }
    OnStored();
    return true;
}

} // namespace COG
