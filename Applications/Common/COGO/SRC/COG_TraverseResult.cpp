#include "COG_TraverseResult.h"

#include "COG_CogoApplication.h"
#include "COG_ConfigModel.h"
#include "COG_Texts.h"
#include "COG_TraverseRecords.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned short TRVR_TOK_TITLE = 73;
constexpr const char* TRVR_ROLE = "PointCalculated";
constexpr const char* TRVR_LOG_SOURCE = "COG_TraverseResult";
constexpr unsigned long TRVR_LOG_LEVEL = 100;
constexpr double TRVR_TURN = 2 * std::numbers::pi;
constexpr double TRVR_FULL_TURN_TOLERANCE = 1e-10;

} // namespace

TraverseResultModelC::TraverseResultModelC()
{
    (void)m_traverse.SetModel(new TraverseModelC); // a plain holder takes any model
    SetNoHourGlasOnReturn(true);
}

TraverseResultControllerC::TraverseResultControllerC()
{
    // The framework's pages keep their own texts: the title and the keys
    // name this application's.
    (void)SetModel(new TraverseResultModelC); // a new-point model: taken
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, FKDef::NO_KEY, 0, this));
    ActivateFunctionKeys();
}

bool TraverseResultControllerC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<TraverseResultModelC*>(model) == nullptr) {
        if (model != nullptr) {
            (void)model->Release(); // not a model of this screen
        }
        return false;
    }
    return ABL::DMPointNewControllerC::SetModel(model);
}

void TraverseResultControllerC::OnControllerActivated()
{
    ABL::DMPointNewControllerC::OnControllerActivated();
    SetTitleTok(TXT::APP, TRVR_TOK_TITLE);
    if (const TraverseResultModelC* model = GetResultModel()) {
        UpdateCoords(model->GetPosForNew());
    }
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

void TraverseResultControllerC::OnF1Pressed()
{
    if (TraverseResultModelC* model = GetResultModel()) {
        model->m_pending = false;
    }
    ABL::DMPointNewControllerC::OnF1Pressed();
}

StringC TraverseResultControllerC::DetermineQuadrant(double direction)
{
    double d = direction;
    (void)MAT::AdjustAngle(d, 0.0, TRVR_TURN);
    const double quarter = std::numbers::pi / 2;
    if (d < quarter) {
        return StringC(u"NE");
    }
    if (d < 2 * quarter) {
        return StringC(u"SE");
    }
    return StringC(d < 3 * quarter ? u"SW" : u"NW");
}

double TraverseResultControllerC::StoredDirection(double direction)
{
    return std::fabs(direction - TRVR_TURN) < TRVR_FULL_TURN_TOLERANCE ? 0.0 : direction;
}

bool TraverseResultControllerC::StoreResults()
{
    TraverseResultModelC* model = GetResultModel();
    const ODM::DbTechnicalPointRefC point = model->GetTechnicalPointRef();
    if (point.IsNull()) {
        return false;
    }
    const TraverseModelC& traverse = model->Traverse();
    ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(model->GetDatabase());
    SDI::PositionC position = point->GetPosition();
    CogoApplicationC::ComputeCQ(traverse.GetConfigModel(), position);
    point->SetPosition(position);
    point->SetCreatorApplication(traverse.m_application);
    result->SetTechnicalPoint(point);
    result->SetRoleName(TRVR_ROLE);
    result->SetApplication(traverse.m_application);
    DbCogoTraversePointResultAccessorC record;
    record.AttachPointResult(result);
    const double direction = traverse.Direction();
    const double now = GUI::EditTimeCtrlC::GetActualTime();
    record.SetPointFrom(traverse.m_from);
    record.SetCreationTime(now);
    record.SetDirection(StoredDirection(direction));
    record.SetHorizDist(traverse.m_horizDist);
    record.SetOffset(traverse.m_offset);
    record.SetQuadrant(DetermineQuadrant(direction).c_str());
    traverse.m_application->SetModificationTime(now);
    return true;
}

bool TraverseResultControllerC::Store()
{
    TraverseResultModelC* model = GetResultModel();
    TraverseModelC& traverse = model->Traverse();
    if (traverse.m_application.IsNull()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_RUN_RECORD, TXT::APP)); // a notice: nothing stored
        return false;
    }
    if (traverse.GetConfigModel() == nullptr) {
        traverse.SetConfigModel(new ConfigModelC); // run alone: the set's settings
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
            UTL::LogManagementC::Log(TRVR_LOG_SOURCE, __LINE__, TRVR_LOG_LEVEL, "DB error: %s\n", error.what());
        }
    }
    if (!stored) {
        // Nothing of it reached the job: the next store starts afresh.
        model->SetTechnicalPointRef(ODM::DbTechnicalPointRefC());
        model->SetAbstractPoint(ODM::DbAbstractPointRefC());
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_STORED, TXT::APP)); // a notice: the screen stays
        return false;
    }
    TraverseLegC leg;
    leg.m_storeMode = traverse.m_storeMode;
    leg.m_fromId = traverse.m_fromId;
    leg.m_toId = traverse.m_toId;
    leg.m_from = traverse.m_from;
    leg.m_to = traverse.m_to;
    leg.m_calculated = model->GetTechnicalPointRef();
    leg.m_direction = traverse.Direction(); // the leg's own direction, also in the angle method
    leg.m_horizDist = traverse.m_horizDist;
    leg.m_offset = traverse.m_offset;
    traverse.m_legs.push_back(leg);
    return true;
}

} // namespace COG
