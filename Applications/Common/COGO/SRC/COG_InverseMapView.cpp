/*
 * Lets the two points be picked on the map in turn and draws an arrow between them. A pick goes
 * from the layer's selection into the model shared with the input page, after which the line is
 * rebuilt and the other point becomes the active one. Activating the page goes the other way: the
 * model's active point is put into the selection.
 */
#include "COG_InverseMapView.h"

#include "COG_Inverse.h"
#include "COG_MapPlaces.h"
#include "COG_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "appframe/ABL_GraphicsSimpleElement.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_MapDialog.h"
#include "utilkit/UTL_LogManagement.h"

#include <optional>

namespace COG {

namespace {

constexpr int IMV_ARROW_STYLE = 4;
constexpr int IMV_ARROW_POSITION = 2;
constexpr unsigned long IMV_NO_REDRAW = 2;

} // namespace

// The symbol is made once and shared by each line drawn later. No model is set yet at this point,
// so SetActiveControl records only the control id.
InverseMapViewControllerC::InverseMapViewControllerC() : m_symbol(new GUI::LineSymbolC), m_line(new GMP::LineC)
{
    GUI::ArrowDefC arrow;
    arrow.SetStyle(IMV_ARROW_STYLE);
    m_symbol->SetArrow(arrow, IMV_ARROW_POSITION);
    SetActiveControl(InverseInputDialogC::CCF_FROM);
}

InverseModelC* InverseMapViewControllerC::Model() const { return dynamic_cast<InverseModelC*>(GetModel()); }

void InverseMapViewControllerC::SetActiveControl(long control)
{
    // The input page reads this when shown: after a from point is picked here, it opens with the
    // focus on the to line.
    if (InverseModelC* model = Model()) {
        model->m_activeInput = control;
    }
    SetActiveControlID(control);
}

void InverseMapViewControllerC::OnMapActivated()
{
    if (!GetSurveyPointLayer()) {
        return;
    }
    ABL::SelectionC* selection = GetSurveyPointLayer()->GetSelection();
    if (selection != nullptr) {
        // Clears what was selected for the other point, so that only the model's active point is
        // marked.
        selection->RemoveAll();
        if (const InverseModelC* model = Model()) {
            const bool from = GetActiveControl() == InverseInputDialogC::CCF_FROM;
            const ODM::DbTechnicalPointRefC& point = from ? model->m_from : model->m_to;
            if (!point.IsNull()) {
                (void)selection->Add(point);
            }
            GUI::DesktopC::Instance()->MessageShow(from ? TOK_CHOOSE_FROM : TOK_CHOOSE_TO, TXT::APP);
        }
        DrawSelected();
    }
    RefreshApplicationData();
    FitResults(false);
}

void InverseMapViewControllerC::OnMapEvent(unsigned short event, unsigned long parameter)
{
    ABL::SelectionC* selection = GetSurveyPointLayer() ? GetSurveyPointLayer()->GetSelection() : nullptr;
    InverseModelC* model = Model();
    if (event != EVENT_PICK || model == nullptr || selection == nullptr || selection->GetCount() == 0) {
        return; // nothing picked: nothing to take
    }
    // The selection may still hold the earlier point: with P1 selected and P2 picked, P1 is
    // removed and P2 moves to index 0, where it is read below.
    while (selection->GetCount() > 1) {
        (void)selection->RemoveFirst(); // the newest pick stays
    }
    const bool from = GetActiveControl() == InverseInputDialogC::CCF_FROM;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const ODM::DbTechnicalPointRefC point = selection->GetTechPointRef(0);
        // The id is copied while the transaction is open. The model is written only after the
        // commit, so a database error cannot leave a new reference beside an old id.
        const StringC id(point->GetAbstractPoint()->GetPointId());
        transaction.Commit();
        (from ? model->m_from : model->m_to) = point;
        (from ? model->m_fromId : model->m_toId) = id;
        GUI::DesktopC::Instance()->MessageShow(from ? TOK_CHOOSE_TO : TOK_CHOOSE_FROM, TXT::APP);
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log("COG_Inverse", __LINE__, 100, "DB error: %s\n", error.what()); // the model stays
    }
    RefreshApplicationData();
    DrawSelected();
    // Uses the value of from taken before the pick was stored, so picks alternate: 100, 101, 100.
    SetActiveControl(from ? InverseInputDialogC::CCF_TO : InverseInputDialogC::CCF_FROM);
    // The layer's elements are up to date by now in either case; parameter 2 only leaves out the
    // redraw.
    if (parameter != IMV_NO_REDRAW) {
        RefreshMap();
    }
}

// Rebuilds the drawing from the model. The old elements go first, so when a point is missing or
// cannot be placed the map shows no line rather than an outdated one.
void InverseMapViewControllerC::RefreshApplicationData()
{
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetGraphicsLayer();
    const InverseModelC* model = Model();
    if (!layer || model == nullptr) {
        return;
    }
    layer->RemoveAllElements();
    // A new object instead of a reused one, so m_line never keeps the geometry of the previous
    // pair when one of the returns below is taken.
    m_line = new GMP::LineC;
    std::optional<GMP::Point3DC> from;
    std::optional<GMP::Point3DC> to;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        from = MapPlaceOf(model->m_from, GetMapView());
        to = MapPlaceOf(model->m_to, GetMapView());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log("COG_Inverse", __LINE__, 100, "DB error: %s\n", error.what());
        return;
    }
    if (!from || !to) {
        return; // points that cannot be placed are not drawn
    }
    (void)m_line->SetSpatialReference(from->GetSpatialReference()); // Create checks it
    if (GMP::Failed(m_line->Create(*from, *to))) {
        return;
    }
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element = new ABL::GraphicsSimpleElementC;
    element->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(m_line.Get()));
    element->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(m_symbol.Get()));
    (void)layer->AddElement(element); // not null
}

} // namespace COG
