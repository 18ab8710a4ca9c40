#include "COG_LineCalcsMapView.h"

#include "COG_LineCalcs.h"
#include "COG_LineCalcsInput.h"
#include "COG_MapPlaces.h"
#include "COG_Texts.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Result.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/UTL_LogManagement.h"

#include <numbers>

namespace COG {

namespace {

constexpr int LMV_ARROW_STYLE = 4;
constexpr int LMV_ARROW_POSITION = 2;
constexpr uint32_t LMV_DASHED = 0x33333333;
constexpr unsigned short LMV_POINT_BITMAP = 263;
constexpr unsigned short LMV_TOK_LABEL = 102;
constexpr unsigned long LMV_NO_REDRAW = 2;
constexpr const char* LMV_LOG_SOURCE = "COG_LineCalcs";

using LmvDlgT = LineCalcsInputDialogC;

} // namespace

LineCalcsMapViewControllerC::LineCalcsMapViewControllerC()
    : m_arrowSymbol(new GUI::LineSymbolC), m_plainSymbol(new GUI::LineSymbolC), m_dashedSymbol(new GUI::LineSymbolC),
      m_pointSymbol(new GUI::PointSymbolIconC), m_labelSymbol(new GUI::TextSymbolC), m_line(new GMP::LineC),
      m_extension(new GMP::LineC), m_offset(new GMP::LineC), m_point(new GMP::Point3DC)
{
    SetTxtApplicationId(TXT::APP);
    GUI::ArrowDefC arrow;
    arrow.SetStyle(LMV_ARROW_STYLE);
    m_arrowSymbol->SetArrow(arrow, LMV_ARROW_POSITION);
    m_dashedSymbol->SetLinePattern(LMV_DASHED);
    m_pointSymbol->SetBitmap(LMV_POINT_BITMAP, 0, 0, 0);
    m_labelSymbol->SetText(StringC(TXT::APP, LMV_TOK_LABEL));
    m_labelSymbol->SetFont(0);
    SetActiveControl(LmvDlgT::CCF_START);
}

LineCalcsModelC* LineCalcsMapViewControllerC::Model() const { return dynamic_cast<LineCalcsModelC*>(GetModel()); }

void LineCalcsMapViewControllerC::SetActiveControl(long control)
{
    if (LineCalcsModelC* model = Model()) {
        model->m_lActiveControl = control;
    }
    SetActiveControlID(control);
}

void LineCalcsMapViewControllerC::UpdateMessageLine() const
{
    switch (GetActiveControl()) {
    case LmvDlgT::CCF_START: GUI::DesktopC::Instance()->MessageShow(TOK_CHOOSE_START, TXT::APP); break;
    case LmvDlgT::CCF_END: GUI::DesktopC::Instance()->MessageShow(TOK_CHOOSE_END, TXT::APP); break;
    case LmvDlgT::CCF_OFFSET_POINT: GUI::DesktopC::Instance()->MessageShow(TOK_CHOOSE_OFFSET, TXT::APP); break;
    default: break;
    }
}

void LineCalcsMapViewControllerC::OnMapActivated()
{
    const LineCalcsModelC* model = Model();
    if (!GetSurveyPointLayer() || model == nullptr) {
        return;
    }
    if (ABL::SelectionC* selection = GetSurveyPointLayer()->GetSelection()) {
        selection->RemoveAll();
        const long active = GetActiveControl();
        const ODM::DbTechnicalPointRefC& point = active == LmvDlgT::CCF_END          ? model->m_oEndPointRef
                                                : active == LmvDlgT::CCF_OFFSET_POINT ? model->m_oOffsetPointRef
                                                                                      : model->m_oStartPointRef;
        if (active != LmvDlgT::CCF_END && active != LmvDlgT::CCF_OFFSET_POINT) {
            SetActiveControl(LmvDlgT::CCF_START);
        }
        if (!point.IsNull()) {
            (void)selection->Add(point);
        }
        DrawSelected();
    }
    RefreshApplicationData();
    FitResults(false);
    UpdateMessageLine();
}

void LineCalcsMapViewControllerC::OnMapEvent(unsigned short event, unsigned long parameter)
{
    ABL::SelectionC* selection = GetSurveyPointLayer() ? GetSurveyPointLayer()->GetSelection() : nullptr;
    LineCalcsModelC* model = Model();
    if (event != EVENT_PICK || model == nullptr || selection == nullptr || selection->GetCount() == 0) {
        return; // nothing picked: nothing to take
    }
    while (selection->GetCount() > 1) {
        (void)selection->RemoveFirst(); // the newest pick stays
    }
    const long active = GetActiveControl();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const ODM::DbTechnicalPointRefC point = selection->GetTechPointRef(0);
        const StringC id(point->GetAbstractPoint()->GetPointId());
        transaction.Commit();
        const bool twoPoints = model->m_usMethod == LineCalcsModelC::METHOD_TWO_POINTS;
        const bool basePoint = model->m_usTask == LineCalcsModelC::TASK_BASE_POINT;
        switch (active) {
        case LmvDlgT::CCF_START:
            model->m_oStartPointRef = point;
            model->m_strStartPointId = id;
            SetActiveControl(twoPoints ? LmvDlgT::CCF_END : basePoint ? LmvDlgT::CCF_OFFSET_POINT : LmvDlgT::CCF_START);
            break;
        case LmvDlgT::CCF_END:
            model->m_oEndPointRef = point;
            model->m_strEndPointId = id;
            SetActiveControl(basePoint ? LmvDlgT::CCF_OFFSET_POINT : LmvDlgT::CCF_START);
            break;
        case LmvDlgT::CCF_OFFSET_POINT:
            model->m_oOffsetPointRef = point;
            model->m_strOffsetPointId = id;
            SetActiveControl(LmvDlgT::CCF_START);
            break;
        default: break;
        }
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(LMV_LOG_SOURCE, __LINE__, 100, "DB error: %s\n", error.what()); // the model stays
    }
    if (auto* screen = dynamic_cast<LineCalcsControllerC*>(GetParentBase())) {
        (void)screen->CalcLinePoint(true); // a failed calculation draws the line only
    }
    RefreshApplicationData();
    DrawSelected();
    if (parameter != LMV_NO_REDRAW) {
        RefreshMap();
    }
    UpdateMessageLine();
}

void LineCalcsMapViewControllerC::RefreshApplicationData()
{
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetGraphicsLayer();
    const LineCalcsModelC* model = Model();
    if (!layer || model == nullptr) {
        return;
    }
    layer->RemoveAllElements();
    m_line = new GMP::LineC;
    m_extension = new GMP::LineC;
    m_offset = new GMP::LineC;
    m_point = new GMP::Point3DC;
    m_offsetDashed = false;
    std::optional<GMP::Point3DC> start;
    std::optional<GMP::Point3DC> offsetPoint;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        start = MapPlaceOf(model->m_oStartPointRef, GetMapView());
        if (model->m_usTask == LineCalcsModelC::TASK_BASE_POINT) {
            offsetPoint = MapPlaceOf(model->m_oOffsetPointRef, GetMapView());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(LMV_LOG_SOURCE, __LINE__, 100, "DB error: %s\n", error.what());
        return;
    }
    const std::optional<GMP::Point3DC> end = MapPlaceOf(model->m_oEndPos, GetMapView());
    if (!start || !end) {
        return; // a line that cannot be placed is not drawn
    }
    (void)m_line->SetSpatialReference(start->GetSpatialReference()); // Create checks it
    if (GMP::Failed(m_line->Create(*start, *end))) {
        return;
    }
    AddDrawing(*layer, m_line.Get(), m_arrowSymbol.Get());
    if (model->m_usTask == LineCalcsModelC::TASK_SEGMENTATION) {
        return;
    }
    const std::optional<GMP::Point3DC> result = MapPlaceOf(model->m_oResultPos, GetMapView());
    if (!result) {
        return;
    }
    std::optional<GMP::Point3DC> from = offsetPoint;
    if (model->m_usTask != LineCalcsModelC::TASK_BASE_POINT) {
        // The foot of the point on the line, in the local grid.
        double along = model->m_dDeltaLine;
        double azimuth = model->m_dLineAzimuth;
        if (along < 0) {
            along = -along;
            azimuth += std::numbers::pi;
            (void)MAT::AdjustAngle(azimuth, 0.0, 2 * std::numbers::pi);
        }
        SDI::PositionC foot;
        const long code = MAT::Traverse(foot, model->m_oStartPos, along, azimuth, false, 0.0, MAT::DIST_GRID);
        if (code != MAT::RC_PLANE && code != MAT::RC_PLANE_AND_HEIGHT) {
            return;
        }
        from = MapPlaceOf(foot, GetMapView());
    }
    if (!from) {
        return;
    }
    (void)m_offset->SetSpatialReference(from->GetSpatialReference()); // Create checks it
    if (GMP::Failed(m_offset->Create(*from, *result))) {
        return;
    }
    const double along = model->m_dDeltaLine;
    if (along > model->m_dLineLength || along < 0) {
        // Up to the foot as the map places it: the base point itself for
        // task 0.
        const GMP::Point3DC& origin = along < 0 ? *start : *end;
        const GMP::Point3DC& foot = model->m_usTask == LineCalcsModelC::TASK_BASE_POINT ? *result : *from;
        (void)m_extension->SetSpatialReference(origin.GetSpatialReference()); // Create checks it
        if (!GMP::Failed(m_extension->Create(origin, foot))) {
            AddDrawing(*layer, m_extension.Get(), m_dashedSymbol.Get());
        }
        m_offsetDashed = true;
    }
    AddDrawing(*layer, m_offset.Get(), m_offsetDashed ? m_dashedSymbol.Get() : m_plainSymbol.Get());
    *m_point = *result;
    AddDrawing(*layer, m_point.Get(), m_pointSymbol.Get());
    AddDrawing(*layer, m_point.Get(), m_labelSymbol.Get());
}

} // namespace COG
