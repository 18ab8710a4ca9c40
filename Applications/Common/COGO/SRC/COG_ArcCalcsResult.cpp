#include "COG_ArcCalcsResult.h"

#include "COG_CalculatedPosition.h"
#include "COG_ConfigModel.h"
#include "COG_ElementRecords.h"
#include "COG_InputLines.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"

namespace COG {

namespace {

constexpr unsigned short ACR_TOK_TITLE_BASE = 124;
constexpr unsigned short ACR_TOK_TITLE_OFFSET = 125;
constexpr unsigned short ACR_TOK_TITLE_CENTER = 140;
constexpr unsigned short ACR_TOK_FIGURES_TAB = 90;
constexpr unsigned short ACR_TOK_HELP = 139;
constexpr unsigned short ACR_TOK_OFFSET_POINT = 113;
constexpr unsigned short ACR_TOK_DELTA_ARC[] = {136, 147, 148};
constexpr unsigned short ACR_TOK_DELTA_OFFSET[] = {115, 143, 144};
constexpr unsigned short ACR_TOK_RADIUS = 137;
constexpr unsigned short ACR_TOK_ARC_LENGTH = 138;
constexpr unsigned short ACR_TOK_OFFSET_BEARING = 119;
constexpr unsigned short ACR_TOK_BASE_POINT = 109;
constexpr unsigned short ACR_TOK_OFFSET_POINT_TASK = 110;
constexpr unsigned short ACR_TOK_CENTER = 133;
constexpr unsigned short ACR_TOK_THREE_POINTS = 134;
constexpr unsigned short ACR_TOK_RADIUS_METHOD = 135;
constexpr short ACR_COLON_POSITION = 150;

using AcrRecT = CogoArcCalcsApplResults;
using AcrModelT = ArcCalcsModelC;

GUI::ComboLineCtrlC* acrLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // any state
    return line;
}

} // namespace

ArcCalcsResultModelC::ArcCalcsResultModelC()
{
    (void)m_arc.SetModel(new ArcCalcsModelC); // a plain holder takes any model
    SetNoHourGlasOnReturn(true);
}

ArcCalcsResultDialogC::ArcCalcsResultDialogC()
    : m_offsetPoint(acrLine(GUI::ComboLineCtrlC::IC_String, LINE_OFFSET_POINT, ACR_TOK_OFFSET_POINT)),
      m_deltaArc(acrLine(GUI::ComboLineCtrlC::IC_Distance, LINE_DELTA_ARC, ACR_TOK_DELTA_ARC[0])),
      m_deltaOffset(acrLine(GUI::ComboLineCtrlC::IC_Distance, LINE_DELTA_OFFSET, ACR_TOK_DELTA_OFFSET[0])),
      m_radius(acrLine(GUI::ComboLineCtrlC::IC_Distance, LINE_RADIUS, ACR_TOK_RADIUS)),
      m_arcLength(acrLine(GUI::ComboLineCtrlC::IC_Distance, LINE_ARC_LENGTH, ACR_TOK_ARC_LENGTH)),
      m_offsetBearing(acrLine(GUI::ComboLineCtrlC::IC_Bearing, LINE_OFFSET_BEARING, ACR_TOK_OFFSET_BEARING))
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(ACR_TOK_HELP);
    SetColonPosLong(ACR_COLON_POSITION);
}

ArcCalcsResultDialogC::~ArcCalcsResultDialogC()
{
    for (GUI::ComboLineCtrlC* line : {m_offsetPoint, m_deltaArc, m_deltaOffset, m_radius, m_arcLength, m_offsetBearing}) {
        if (line->GetDialog() == nullptr) {
            delete line; // not laid out at present: the page's own
        }
    }
}

GUI::ComboLineCtrlC* ArcCalcsResultDialogC::GetLine(long id) const
{
    switch (id) {
    case LINE_OFFSET_POINT: return m_offsetPoint;
    case LINE_DELTA_ARC: return m_deltaArc;
    case LINE_DELTA_OFFSET: return m_deltaOffset;
    case LINE_RADIUS: return m_radius;
    case LINE_ARC_LENGTH: return m_arcLength;
    case LINE_OFFSET_BEARING: return m_offsetBearing;
    default: return nullptr;
    }
}

void ArcCalcsResultDialogC::Show(const ArcCalcsModelC& model, unsigned short distanceKind)
{
    BeginDraw();
    for (GUI::ComboLineCtrlC* line : {m_offsetPoint, m_deltaArc, m_deltaOffset, m_radius, m_arcLength, m_offsetBearing}) {
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line); // a line of this page: handed back
        }
    }
    INP::LabelByDistanceKind(m_deltaArc, ACR_TOK_DELTA_ARC, distanceKind);
    INP::LabelByDistanceKind(m_deltaOffset, ACR_TOK_DELTA_OFFSET, distanceKind);
    // Lines of this page not laid out at present: never refused.
    if (model.m_usTask == AcrModelT::TASK_BASE_POINT) {
        m_offsetPoint->GetStringInputCtrl()->SetValueStr(model.m_strOffsetPointId);
        (void)AddCtrl(m_offsetPoint);
        (void)AddCtrl(m_deltaArc);
        (void)AddCtrl(m_deltaOffset);
    }
    (void)AddCtrl(m_radius);
    (void)AddCtrl(m_arcLength);
    if (model.m_usTask == AcrModelT::TASK_BASE_POINT || model.m_usTask == AcrModelT::TASK_OFFSET_POINT) {
        (void)AddCtrl(m_offsetBearing);
    }
    INP::Show(m_deltaArc, model.m_dDeltaArc);
    INP::Show(m_deltaOffset, model.m_dDeltaOffset);
    INP::Show(m_radius, model.m_dArcRadius);
    INP::Show(m_arcLength, model.m_dArcLength);
    INP::Show(m_offsetBearing, model.m_dOffsetBearing);
    EndDraw();
}

ArcCalcsResultControllerC::ArcCalcsResultControllerC() : m_figures(new ArcCalcsResultDialogC)
{
    // The framework's pages keep their own texts: the title and the keys
    // name this application's.
    (void)SetModel(new ArcCalcsResultModelC); // a new-point model: taken
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::APP, FKDef::NO_KEY, 0, this));
    if (!AddDialogPage(m_figures, ACR_TOK_FIGURES_TAB)) {
        m_figures = nullptr; // deleted by the refusal
    }
    ActivateFunctionKeys();
}

bool ArcCalcsResultControllerC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<ArcCalcsResultModelC*>(model) == nullptr) {
        if (model != nullptr) {
            (void)model->Release(); // not a model of this screen
        }
        return false;
    }
    return ABL::DMPointNewControllerC::SetModel(model);
}

void ArcCalcsResultControllerC::OnControllerActivated()
{
    ABL::DMPointNewControllerC::OnControllerActivated();
    ArcCalcsResultModelC* model = GetResultModel();
    const ArcCalcsModelC& arc = model->Arc();
    SetTitleTok(TXT::APP, arc.m_usTask == AcrModelT::TASK_BASE_POINT     ? ACR_TOK_TITLE_BASE
                          : arc.m_usTask == AcrModelT::TASK_OFFSET_POINT ? ACR_TOK_TITLE_OFFSET
                                                                         : ACR_TOK_TITLE_CENTER);
    GetPointPage()->SetTxtApplicationId(TXT::APP);
    UpdateCoords(model->GetPosForNew());
    if (m_figures != nullptr) {
        const ConfigModelC* config = Settings();
        m_figures->Show(arc, config != nullptr ? config->m_usDistanceKind : 0);
    }
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

void ArcCalcsResultControllerC::OnStored()
{
    ArcCalcsModelC& arc = GetResultModel()->Arc();
    arc.SetResultsStored(true);
    JoinOpenFeatures(arc.m_oStoredPointRef, "COG_ArcCalcs");
}

ODM::DbApplicationRefC ArcCalcsResultControllerC::RunRecord() const { return GetResultModel()->Arc().m_oApplicationRef; }

ConfigModelC* ArcCalcsResultControllerC::Settings() const
{
    ArcCalcsModelC& arc = GetResultModel()->Arc();
    if (arc.GetConfigModel() == nullptr) {
        arc.SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return arc.GetConfigModel();
}

void ArcCalcsResultControllerC::WriteResults(ODM::DbPointResultC& /*result*/)
{
    ArcCalcsModelC& arc = GetResultModel()->Arc();
    const unsigned short task = arc.m_usTask;
    arc.m_strNewPointId = GetPointPage()->GetPointId();
    (task == AcrModelT::TASK_BASE_POINT     ? arc.m_strBasePointId
     : task == AcrModelT::TASK_OFFSET_POINT ? arc.m_strOffsetPointId
                                            : arc.m_strCenterPointId) = arc.m_strNewPointId;
    arc.m_oResultPos = GetPointPage()->GetPosition();
    const ODM::DbTechnicalPointRefC point = GetPointNewModel()->GetTechnicalPointRef();
    arc.m_oStoredPointRef = point;
    AcrRecT record;
    record.AttachApplResult(RunRecord().operator->());
    record.SetText(AcrRecT::c_szKEY_SUB_TASK, StringC(TXT::APP, task == AcrModelT::TASK_BASE_POINT ? ACR_TOK_BASE_POINT
                                                                : task == AcrModelT::TASK_OFFSET_POINT
                                                                    ? ACR_TOK_OFFSET_POINT_TASK
                                                                    : ACR_TOK_CENTER));
    record.SetText(AcrRecT::c_szKEY_METHOD, StringC(TXT::APP, arc.m_usMethod == AcrModelT::METHOD_THREE_POINTS
                                                                  ? ACR_TOK_THREE_POINTS
                                                                  : ACR_TOK_RADIUS_METHOD));
    record.SetLength(AcrRecT::c_szKEY_ARC_RADIUS, arc.m_dArcRadius);
    record.SetLength(AcrRecT::c_szKEY_ARC_LENGTH, arc.m_dArcLength);
    if (task != AcrModelT::TASK_CENTER) {
        record.SetLength(AcrRecT::c_szKEY_DELTA_ARC, arc.m_dDeltaArc);
        record.SetLength(AcrRecT::c_szKEY_DELTA_OFFSET, arc.m_dDeltaOffset);
    }
    record.SetTime(AcrRecT::c_szKEY_NEW_POINT_DATETIME, point->GetTimeStamp());
    record.WritePoint(AcrRecT::c_START, arc.m_strStartPointId, arc.m_oStartPos);
    if (arc.m_usMethod == AcrModelT::METHOD_THREE_POINTS) {
        record.WritePoint(AcrRecT::c_SECOND, arc.m_strSecondPointId, arc.m_oSecondPos);
    }
    record.WritePoint(AcrRecT::c_END, arc.m_strEndPointId, arc.m_oEndPos);
    if (task == AcrModelT::TASK_BASE_POINT) {
        record.WritePoint(AcrRecT::c_BASE, arc.m_strBasePointId, arc.m_oResultPos);
        record.WritePoint(AcrRecT::c_OFFSET, arc.m_strOffsetPointId, arc.m_oOffsetPos);
    } else if (task == AcrModelT::TASK_OFFSET_POINT) {
        record.WritePoint(AcrRecT::c_OFFSET, arc.m_strOffsetPointId, arc.m_oResultPos);
    } else {
        record.WritePoint(AcrRecT::c_CENTER, arc.m_strCenterPointId, arc.m_oResultPos);
    }
    if (task == AcrModelT::TASK_BASE_POINT || task == AcrModelT::TASK_OFFSET_POINT) {
        record.SetAngle(AcrRecT::c_szKEY_OFFSET_PT_BEARING, arc.m_dOffsetBearing);
    }
    RunRecord()->ModifyApplInfoFlag(0, 0);
}

} // namespace COG
