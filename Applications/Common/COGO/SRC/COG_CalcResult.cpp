#include "COG_CalcResult.h"

#include "COG_CogoApplication.h"
#include "COG_ConfigModel.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DMPointEditController.h"
#include "appframe/ABL_DMPointEditModel.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Desktop.h"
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
    m_justStored = true;
    return true;
}

CalcResultControllerC::AveragingStepT CalcResultControllerC::AveragingStep(long mode, unsigned long points,
                                                                           bool outOfLimit)
{
    if (mode == 0) {
        if (outOfLimit) {
            return {6129, false, true};
        }
        return points > 1 ? AveragingStepT{6130, true, false} : AveragingStepT{};
    }
    if (mode == 1) {
        if (points == 2) {
            return outOfLimit ? AveragingStepT{6001, false, true} : AveragingStepT{6130, true, false};
        }
        return points > 1 ? AveragingStepT{6000, true, false} : AveragingStepT{};
    }
    return {};
}

bool CalcResultControllerC::HandlePointAveraging()
{
    ABL::DMPointNewModelC* model = GetPointNewModel();
    const ODM::DbTechnicalPointRefC point = model->GetTechnicalPointRef();
    ODM::DbDatabaseC* database = model->GetDatabase();
    if (point.IsNull() || database == nullptr || !MayAverage(point)) {
        return false;
    }
    StringC id;
    {
        ABL::TransactionManagerC reading;
        try {
            reading.Begin(false, true);
            id = StringC(point->GetAbstractPoint()->GetPointId());
            reading.Commit();
        } catch (const ODM::DbErrorC& error) {
            reading.HandleError(error, true);
            return false;
        }
    }
    m_averageHelper = std::make_unique<ABL::AverageHelperC>();
    m_averageHelper->SetPointId(id);
    m_averageHelper->SetDatabase(database);
    if (!m_averageHelper->EnoughPointsForAveraging()) {
        return false; // no earlier point of the id: nothing to say
    }
    m_averageHelper->SetExampleRefTP(point);
    m_averageHelper->SetRefTP(point);
    bool outOfLimit = false;
    if (!m_averageHelper->CalculateAverage(outOfLimit)) {
        outOfLimit = false; // nothing averaged: GetNumOfPoints says 0
    }
    const AveragingStepT step =
        AveragingStep(m_averageHelper->GetAverageMode(), m_averageHelper->GetNumOfPoints(), outOfLimit);
    if (step.message != 0) {
        if (step.withCount) {
            StringC text;
            text.Format(StringC(0, step.message).c_str(), static_cast<int>(m_averageHelper->GetNumOfPoints()));
            GUI::DesktopC::Instance()->MessageShow(text);
        } else {
            GUI::DesktopC::Instance()->MessageShow(step.message, 0);
        }
    }
    if (step.panel) {
        ShowPointAveragingPanel();
    }
    return step.panel;
}

void CalcResultControllerC::ShowPointAveragingPanel()
{
    if (GetController(AVERAGING_PANEL_ID) != nullptr) {
        (void)DestroyController(AVERAGING_PANEL_ID); // present just above
    }
    auto* model = new ABL::DMPointEditModelC;
    model->SetFunctionalityMode(1);
    model->SetDatabase(ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false));
    model->SetAverageHelper(m_averageHelper.get());
    model->SetTechnicalPointRef(m_averageHelper->GetAveragePoint());
    model->SetEditPage(ABL::DMPointEditModelC::EDIT_PAGE_AVERAGING);
    auto* panel = new ABL::DMPointEditControllerC(model);
    if (!AddController(AVERAGING_PANEL_ID, panel, false)) {
        delete panel;
        return;
    }
    (void)SetActiveController(AVERAGING_PANEL_ID, true); // added just above
}

bool CalcResultControllerC::ConfirmClose(bool ask)
{
    if (!m_justStored || GetController(AVERAGING_PANEL_ID) != nullptr) {
        return ABL::DMPointNewControllerC::ConfirmClose(ask);
    }
    m_justStored = false;
    return !KeepOpenAfterStore();
}

void CalcResultControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != AVERAGING_PANEL_ID) {
        ABL::DMPointNewControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    (void)DestroyController(id); // the panel that closed: present
    if (!KeepOpenAfterAveraging()) {
        (void)Close(GUI::EC_KEY_CONT, false); // the store is done
    }
}

} // namespace COG
