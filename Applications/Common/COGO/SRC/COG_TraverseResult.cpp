/*
 * Shows the traverse's computed point and, when it is stored, writes the leg into the point's
 * result and appends it to the traverse's legs. The screen works on the TraverseModelC held inside
 * its result model, so SetModel refuses other model types and the later methods use
 * GetResultModel() without a null check. WriteResults fills the record from that state, and
 * OnStored copies the same state into a leg once the point exists.
 */
#include "COG_TraverseResult.h"

#include "COG_TraverseMapView.h"

#include "COG_ConfigModel.h"
#include "COG_Texts.h"
#include "COG_TraverseRecords.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditTime.h"

#include <cmath>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned short TRVR_TOK_TITLE = 73;
constexpr double TRVR_TURN = 2 * std::numbers::pi;
constexpr double TRVR_FULL_TURN_TOLERANCE = 1e-10;

} // namespace

// The holder gets its model here because Traverse() dereferences it unchecked.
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
    (void)AddMapPage(new TraverseMapViewControllerC(true)); // a screen without its map still stores
    ActivateFunctionKeys();
}

// A refused model is released here, so the caller must not go on using it after false.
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
    // A caption that is already set is kept.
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

// The comparison works on both sides of the full turn. A direction of 2 pi - 5e-11 differs by
// 5e-11 and becomes 0, while 2 pi - 1e-9 is returned unchanged.
double TraverseResultControllerC::StoredDirection(double direction)
{
    return std::fabs(direction - TRVR_TURN) < TRVR_FULL_TURN_TOLERANCE ? 0.0 : direction;
}

ODM::DbApplicationRefC TraverseResultControllerC::RunRecord() const { return GetResultModel()->Traverse().m_application; }

ConfigModelC* TraverseResultControllerC::Settings() const
{
    TraverseModelC& traverse = GetResultModel()->Traverse();
    if (traverse.GetConfigModel() == nullptr) {
        traverse.SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    // The settings created above stay in the traverse model, so later calls answer the same
    // object.
    return traverse.GetConfigModel();
}

bool TraverseResultControllerC::WriteResults(ODM::DbPointResultC& result)
{
    const TraverseModelC& traverse = GetResultModel()->Traverse();
    DbCogoTraversePointResultAccessorC record;
    // Attached before the first setter, since a setter on an unattached accessor throws.
    record.AttachPointResult(&result);
    const double direction = traverse.Direction();
    record.SetPointFrom(traverse.m_from);
    record.SetCreationTime(GUI::EditTimeCtrlC::GetActualTime());
    record.SetDirection(StoredDirection(direction));
    record.SetHorizDist(traverse.m_horizDist);
    record.SetOffset(traverse.m_offset);
    // The quadrant comes from the unrounded direction, not from the value StoredDirection wrote.
    record.SetQuadrant(DetermineQuadrant(direction).c_str());
    return true;
}

void TraverseResultControllerC::OnStored()
{
    TraverseResultModelC* model = GetResultModel();
    TraverseModelC& traverse = model->Traverse();
    TraverseLegC leg;
    leg.m_storeMode = traverse.m_storeMode;
    leg.m_fromId = traverse.m_fromId;
    leg.m_toId = traverse.m_toId;
    leg.m_from = traverse.m_from;
    leg.m_to = traverse.m_to;
    leg.m_calculated = model->GetTechnicalPointRef();
    // Kept as computed, without StoredDirection's folding of a full turn to 0.
    leg.m_direction = traverse.Direction(); // the leg's own direction, also in the angle method
    leg.m_horizDist = traverse.m_horizDist;
    leg.m_offset = traverse.m_offset;
    traverse.m_legs.push_back(leg);
}

bool TraverseResultControllerC::MayAverage(const ODM::DbTechnicalPointRefC& point) const
{
    ABL::TransactionManagerC reading;
    try {
        reading.Begin(false, true);
        const bool calculated = static_cast<long>(point->GetPosition().GetCoordinateClass()) == 35;
        reading.Commit();
        return calculated;
    } catch (const ODM::DbErrorC&) {
        // Just the job database's errors end here; other exceptions reach the caller.
        return false; // not read: not averaged
    }
}

} // namespace COG
