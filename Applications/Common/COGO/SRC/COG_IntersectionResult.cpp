/*
 * Shows the solutions of an intersection as a new point to be stored and writes the values behind
 * a stored point into its record. The screen's model holds an intersection model, from which the
 * solutions, the method, the run record and the settings are taken. Activation resets the stored
 * marks and shows solution 1; F3 swaps the solution on show. With two solutions, a store marks the
 * one on show and moves on to the other, and the pending flag keeps the screen open through
 * averaging until both are stored.
 */
#include "COG_IntersectionResult.h"

#include "COG_IntersectionMapView.h"

#include "COG_ConfigModel.h"
#include "COG_IntersectionRecords.h"
#include "COG_Texts.h"

#include "Api/ODM_DbPointResult.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditTime.h"

namespace COG {

namespace {

// Indexed by the method's distance from METHOD_BEARING_BEARING, so the entries must stay in the
// order of the method constants.
constexpr unsigned short ISR_TOK_TITLES[] = {74, 75, 76, 77};
// F3's label names the solution the key will switch to: while solution 1 is on show the label is
// token 80.
constexpr unsigned short ISR_TOK_SHOW_2 = 80;
constexpr unsigned short ISR_TOK_SHOW_1 = 79;
constexpr unsigned short ISR_TOK_TWO_FOUND = 78;
constexpr unsigned short ISR_TOK_PAGE_ONE = 90;
constexpr unsigned short ISR_TOK_PAGE_FIRST = 91;
constexpr unsigned short ISR_TOK_PAGE_SECOND = 92;

} // namespace

IntersectionResultModelC::IntersectionResultModelC()
{
    (void)m_intersection.SetModel(new IntersectionModelC); // a plain holder takes any model
    SetNoHourGlasOnReturn(true);
}

IntersectionResultControllerC::IntersectionResultControllerC()
{
    // The framework's pages keep their own texts: the title and the keys
    // name this application's.
    (void)SetModel(new IntersectionResultModelC); // a new-point model: taken
    (void)AddMapPage(new IntersectionMapViewControllerC(true)); // a screen without its map still stores
    ActivateFunctionKeys();
}

// A model of another type is released here, so the caller must not use it after a false. Null is
// refused as well.
bool IntersectionResultControllerC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<IntersectionResultModelC*>(model) == nullptr) {
        if (model != nullptr) {
            (void)model->Release(); // not a model of this screen
        }
        return false;
    }
    return ABL::DMPointNewControllerC::SetModel(model);
}

// The position goes into the model first, because UpdateCoords is fed from there. The keys are
// activated last so that a changed F3 label takes effect.
void IntersectionResultControllerC::ShowSolution(bool first)
{
    IntersectionResultModelC* model = GetResultModel();
    model->m_solution1Shown = first;
    const IntersectionModelC& values = model->Intersection();
    model->SetPosForNew(first ? values.m_solution1 : values.m_solution2);
    UpdateCoords(model->GetPosForNew());
    if (model->m_twoSolutions) {
        SetFunctionKey(GUI::FK_F3, FKDef(TXT::APP, first ? ISR_TOK_SHOW_2 : ISR_TOK_SHOW_1, FKDef::FLAG_ENABLED, this));
        GetPointPage()->SetTitleTok(first ? ISR_TOK_PAGE_FIRST : ISR_TOK_PAGE_SECOND);
    } else {
        GetPointPage()->SetTitleTok(ISR_TOK_PAGE_ONE);
    }
    ActivateFunctionKeys();
}

void IntersectionResultControllerC::OnControllerActivated()
{
    ABL::DMPointNewControllerC::OnControllerActivated();
    IntersectionResultModelC* model = GetResultModel();
    const unsigned short method = model->Intersection().m_method;
    using M = IntersectionModelC;
    // An unknown method falls back to index 0, which keeps the title lookup inside the table; it
    // then shows title 74, the same as METHOD_BEARING_BEARING.
    const bool known = method >= M::METHOD_BEARING_BEARING && method <= M::METHOD_POINTS;
    SetTitleTok(TXT::APP, ISR_TOK_TITLES[known ? method - M::METHOD_BEARING_BEARING : 0]);
    GetPointPage()->SetTxtApplicationId(TXT::APP);
    model->m_solution1Stored = model->m_solution2Stored = false;
    ShowSolution(true);
    if (model->m_twoSolutions) {
        GetPointPage()->ShowMsgStr(StringC(TXT::APP, ISR_TOK_TWO_FOUND));
    }
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    // A caption that is already set is kept; the application's own fills in only for an empty one.
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

void IntersectionResultControllerC::OnF3Pressed()
{
    const IntersectionResultModelC* model = GetResultModel();
    if (model->m_twoSolutions) {
        ShowSolution(!model->m_solution1Shown);
    }
}

void IntersectionResultControllerC::OnF1Pressed()
{
    // Cleared before the base handles the key, so an earlier store cannot hold the screen open;
    // KeepOpenAfterStore sets it again when a solution is left.
    GetResultModel()->m_pending = false;
    ABL::DMPointNewControllerC::OnF1Pressed();
}

bool IntersectionResultControllerC::KeepOpenAfterAveraging() const { return GetResultModel()->m_pending; }

// Example with two solutions: storing 1 marks it, shows 2 with an empty id and returns true;
// storing 2 then finds both marked and leaves the answer to HandlePointAveraging. Going back with
// F3 and storing 1 again marks nothing new, so 2 is offered once more.
bool IntersectionResultControllerC::KeepOpenAfterStore()
{
    IntersectionResultModelC* model = GetResultModel();
    if (!model->m_twoSolutions) {
        return HandlePointAveraging();
    }
    // The store has just written the solution shown.
    (model->m_solution1Shown ? model->m_solution1Stored : model->m_solution2Stored) = true;
    if (model->m_solution1Stored && model->m_solution2Stored) {
        return HandlePointAveraging();
    }
    // The one stored may be averaged; the other one is offered next,
    // under a new id.
    (void)HandlePointAveraging(); // its page, when it opens, comes first
    // Both references still belong to the point just stored. They are cleared after the averaging
    // call and before the other solution is shown, so the next store starts without them.
    model->SetTechnicalPointRef(ODM::DbTechnicalPointRefC());
    model->SetAbstractPoint(ODM::DbAbstractPointRefC());
    ShowSolution(!model->m_solution1Shown);
    UpdatePointID(StringC());
    (void)GetPointPage()->SetFocusCtrl(GetPointPage()->GetPointIdLine()); // a line of the page
    model->m_pending = true;
    return true;
}

void IntersectionResultControllerC::OnStakeoutClosed(const StringC& pointId)
{
    if (!pointId.IsEmpty()) {
        UpdatePointID(pointId);
    }
}

ODM::DbApplicationRefC IntersectionResultControllerC::RunRecord() const
{
    return GetResultModel()->Intersection().m_application;
}

ConfigModelC* IntersectionResultControllerC::Settings() const
{
    IntersectionModelC& values = GetResultModel()->Intersection();
    if (values.GetConfigModel() == nullptr) {
        values.SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return values.GetConfigModel();
}

bool IntersectionResultControllerC::WriteResults(ODM::DbPointResultC& result)
{
    const IntersectionModelC& v = GetResultModel()->Intersection();
    DbCogoIntersectionPointResultAccessorC record;
    record.AttachPointResult(&result);
    // Points 1 and 2 are written for any method; the switch adds the values the method worked
    // with.
    record.SetPoint1(v.m_points[0]);
    record.SetPoint2(v.m_points[1]);
    switch (v.m_method) {
    case IntersectionModelC::METHOD_BEARING_BEARING:
        record.SetDirectionLine1(v.m_bearing1);
        record.SetDirectionLine2(v.m_bearing2);
        record.SetOffsetLine1(v.m_offset1);
        record.SetOffsetLine2(v.m_offset2);
        record.SetQuadrantLine1(DetermineQuadrant(v.m_bearing1).c_str());
        record.SetQuadrantLine2(DetermineQuadrant(v.m_bearing2).c_str());
        break;
    case IntersectionModelC::METHOD_BEARING_DISTANCE:
        record.SetDirectionLine1(v.m_bearing1);
        record.SetHorizDistLine2(v.m_distance2);
        record.SetOffsetLine1(v.m_offset1);
        record.SetQuadrantLine1(DetermineQuadrant(v.m_bearing1).c_str());
        break;
    case IntersectionModelC::METHOD_DISTANCE_DISTANCE:
        record.SetHorizDistLine1(v.m_distance1);
        record.SetHorizDistLine2(v.m_distance2);
        break;
    case IntersectionModelC::METHOD_POINTS:
        record.SetPoint3(v.m_points[2]);
        record.SetPoint4(v.m_points[3]);
        record.SetOffsetLine1(v.m_offset1);
        record.SetOffsetLine2(v.m_offset2);
        break;
    default: break;
    }
    record.SetCreationTime(GUI::EditTimeCtrlC::GetActualTime());
    return true;
}

} // namespace COG
