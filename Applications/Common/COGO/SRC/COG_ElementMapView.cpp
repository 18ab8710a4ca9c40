/*
 * Turns picks on the map into input points of a line or arc calculation. A pick goes to the active
 * line, the derived page answers with the line to pick next, and the calculation and drawing
 * follow from the changed model. The active line is held both in the map and in the model, so
 * changes to it go through SetActiveControl.
 */
#include "COG_ElementMapView.h"

#include "COG_ElementCalcs.h"
#include "COG_ElementInput.h"
#include "COG_ElementResult.h"
#include "COG_Texts.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/UTL_LogManagement.h"

namespace COG {

namespace {

constexpr unsigned long EMV_NO_REDRAW = 2;

} // namespace

ElementMapViewC::ElementMapViewC(bool plotMode) : COGOMapViewControllerC(plotMode) { SetTxtApplicationId(TXT::APP); }

ElementModelC* ElementMapViewC::Element() const
{
    // Tried first, because a result screen's model holds the calculation's model inside it instead
    // of being one.
    if (auto* result = dynamic_cast<ElementResultModelC*>(GetModel())) {
        return &result->Element();
    }
    return dynamic_cast<ElementModelC*>(GetModel());
}

void ElementMapViewC::SetActiveControl(long control)
{
    if (ElementModelC* model = Element()) {
        model->m_lActiveControl = control;
    }
    SetActiveControlID(control);
}

void ElementMapViewC::UpdateMessageLine() const
{
    if (IsInPlotMode()) {
        return;
    }
    if (const unsigned short prompt = PromptOf(GetActiveControl()); prompt != 0) {
        GUI::DesktopC::Instance()->MessageShow(prompt, TXT::APP);
    }
}

void ElementMapViewC::OnMapActivated()
{
    if (!GetSurveyPointLayer() || Element() == nullptr) {
        return;
    }
    // A line without a prompt, such as one for a value, has no point a pick could fill.
    if (PromptOf(GetActiveControl()) == 0) {
        SetActiveControl(ElementInputControllerC::START_LINE);
    }
    ABL::SelectionC* selection = IsInPlotMode() ? nullptr : GetSurveyPointLayer()->GetSelection();
    if (selection != nullptr) {
        // Emptied first, so that only the active line's point is shown as selected.
        selection->RemoveAll();
        if (const ODM::DbTechnicalPointRefC point = PointOf(GetActiveControl()); !point.IsNull()) {
            (void)selection->Add(point);
        }
        DrawSelected();
    }
    RefreshApplicationData();
    FitResults(false);
    UpdateMessageLine();
}

void ElementMapViewC::OnMapEvent(unsigned short event, unsigned long parameter)
{
    ABL::SelectionC* selection = GetSurveyPointLayer() ? GetSurveyPointLayer()->GetSelection() : nullptr;
    if (event != EVENT_PICK || IsInPlotMode() || Element() == nullptr || selection == nullptr ||
        selection->GetCount() == 0) {
        return; // nothing picked: nothing to take
    }
    // With three points selected, two removals leave the last. The active line's own point,
    // selected on activation, can be among those removed.
    while (selection->GetCount() > 1) {
        (void)selection->RemoveFirst(); // the newest pick stays
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const ODM::DbTechnicalPointRefC point = selection->GetTechPointRef(0);
        const StringC id(point->GetAbstractPoint()->GetPointId());
        transaction.Commit();
        // After the commit, and only if the reading succeeded; on a database error the active line
        // does not advance, though the recalculation below still runs.
        SetActiveControl(TakePick(GetActiveControl(), point, id));
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log("COG_ElementMapView", __LINE__, 100, "DB error: %s\n", error.what()); // the model stays
    }
    Recalculate();
    RefreshApplicationData();
    DrawSelected();
    // The caller can pass this value to leave out the redraw; the data and selection are updated
    // all the same.
    if (parameter != EMV_NO_REDRAW) {
        RefreshMap();
    }
    UpdateMessageLine();
}

} // namespace COG
