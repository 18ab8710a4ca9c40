/*
 * Shows the outcome of an arc calculation and writes it to the run's record. The controller joins
 * a figures page and a map page to the common element result screen, and the calculation's task
 * decides the title, the lines shown and the fields written. The figures page keeps six lines for
 * its whole life and lays out those that suit the task each time it is shown. On storing, the
 * final id and position go into the arc model first, and the record is then filled from that
 * model.
 */
#include "COG_ArcCalcsResult.h"

#include "COG_ArcCalcsMapView.h"
#include "COG_ElementRecords.h"
#include "COG_InputLines.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"

namespace COG {

namespace {

constexpr unsigned short ACR_TOK_TITLE_BASE = 124;
constexpr unsigned short ACR_TOK_TITLE_OFFSET = 125;
constexpr unsigned short ACR_TOK_TITLE_CENTER = 140;
constexpr unsigned short ACR_TOK_HELP = 139;
constexpr unsigned short ACR_TOK_OFFSET_POINT = 113;
// One label for each distance kind, picked by LabelByDistanceKind; the order of the entries is
// therefore fixed. The constructor uses the first one until Show knows the kind.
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

} // namespace

// The lines are made here but not added to the page: which of them belong on it depends on the
// task, which is not known before Show.
ArcCalcsResultDialogC::ArcCalcsResultDialogC()
    : m_offsetPoint(INP::ResultLine(GUI::ComboLineCtrlC::IC_String, LINE_OFFSET_POINT, ACR_TOK_OFFSET_POINT)),
      m_deltaArc(INP::ResultLine(GUI::ComboLineCtrlC::IC_Distance, LINE_DELTA_ARC, ACR_TOK_DELTA_ARC[0])),
      m_deltaOffset(INP::ResultLine(GUI::ComboLineCtrlC::IC_Distance, LINE_DELTA_OFFSET, ACR_TOK_DELTA_OFFSET[0])),
      m_radius(INP::ResultLine(GUI::ComboLineCtrlC::IC_Distance, LINE_RADIUS, ACR_TOK_RADIUS)),
      m_arcLength(INP::ResultLine(GUI::ComboLineCtrlC::IC_Distance, LINE_ARC_LENGTH, ACR_TOK_ARC_LENGTH)),
      m_offsetBearing(INP::ResultLine(GUI::ComboLineCtrlC::IC_Bearing, LINE_OFFSET_BEARING, ACR_TOK_OFFSET_BEARING))
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(ACR_TOK_HELP);
    SetColonPosLong(ACR_COLON_POSITION);
}

// A line is owned by the dialog while it is laid out and by this class otherwise. Just the lines
// without a dialog are deleted here; deleting a laid-out one as well would free it twice.
ArcCalcsResultDialogC::~ArcCalcsResultDialogC()
{
    for (GUI::ComboLineCtrlC* line : {m_offsetPoint, m_deltaArc, m_deltaOffset, m_radius, m_arcLength, m_offsetBearing}) {
        if (line->GetDialog() == nullptr) {
            delete line; // not laid out at present: the page's own
        }
    }
}

// Also returns a line that is not laid out at present; an unknown id gives null.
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

// Rebuilds the page from nothing on each call, so no line of an earlier task is left over and the
// order stays the same. A base point shows all six lines, an offset point the radius, arc length
// and bearing, and the other tasks the radius and arc length. The removal, the adding and the
// values lie between BeginDraw and EndDraw.
void ArcCalcsResultDialogC::Show(const ArcCalcsModelC& model, unsigned short distanceKind)
{
    BeginDraw();
    for (GUI::ComboLineCtrlC* line : {m_offsetPoint, m_deltaArc, m_deltaOffset, m_radius, m_arcLength, m_offsetBearing}) {
        // Lines outside the layout, which on the first call is all of them, have nothing to be
        // removed from.
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line); // a line of this page: handed back
        }
    }
    INP::LabelByDistanceKind(m_deltaArc, ACR_TOK_DELTA_ARC, distanceKind);
    INP::LabelByDistanceKind(m_deltaOffset, ACR_TOK_DELTA_OFFSET, distanceKind);
    // Lines of this page not laid out at present: never refused.
    if (model.m_usTask == AcrModelT::TASK_BASE_POINT) {
        // The id is needed for the base point alone: there the offset point is an input, while for
        // the offset point task it is the computed point itself.
        m_offsetPoint->GetStringInputCtrl()->SetValueStr(model.m_strOffsetPointId);
        (void)AddCtrl(m_offsetPoint);
        (void)AddCtrl(m_deltaArc);
        (void)AddCtrl(m_deltaOffset);
    }
    (void)AddCtrl(m_radius);
    (void)AddCtrl(m_arcLength);
    // A bearing from base to offset point exists just for these two tasks; WriteRecord uses the
    // same condition, so page and record agree.
    if (model.m_usTask == AcrModelT::TASK_BASE_POINT || model.m_usTask == AcrModelT::TASK_OFFSET_POINT) {
        (void)AddCtrl(m_offsetBearing);
    }
    // All values are set whatever the task. On a line that is not laid out the value is simply not
    // seen, and a later Show sets it again.
    ABL::ShowValue(m_deltaArc, model.m_dDeltaArc);
    ABL::ShowValue(m_deltaOffset, model.m_dDeltaOffset);
    ABL::ShowValue(m_radius, model.m_dArcRadius);
    ABL::ShowValue(m_arcLength, model.m_dArcLength);
    ABL::ShowValue(m_offsetBearing, model.m_dOffsetBearing);
    EndDraw();
}

// The screen holds an arc model of its own inside the result model, and Arc() relies on that type
// for its unchecked cast. A different element passed here would break every use of Arc().
ArcCalcsResultControllerC::ArcCalcsResultControllerC()
    : ElementResultControllerC(new ElementResultModelC(new ArcCalcsModelC), "COG_ArcCalcs"),
      m_figures(new ArcCalcsResultDialogC)
{
    // With the page refused the screen goes on without figures; the null pointer is what
    // ShowFigures tests.
    if (!AddFiguresPage(m_figures)) {
        m_figures = nullptr; // deleted by the refusal
    }
    (void)AddMapPage(new ArcCalcsMapViewControllerC(true)); // a screen without its map still stores
}

// The centre's title also serves any task other than the two named.
unsigned short ArcCalcsResultControllerC::TitleToken() const
{
    const unsigned short task = Arc().m_usTask;
    return task == AcrModelT::TASK_BASE_POINT     ? ACR_TOK_TITLE_BASE
           : task == AcrModelT::TASK_OFFSET_POINT ? ACR_TOK_TITLE_OFFSET
                                                  : ACR_TOK_TITLE_CENTER;
}

void ArcCalcsResultControllerC::ShowFigures(unsigned short distanceKind)
{
    if (m_figures != nullptr) {
        m_figures->Show(Arc(), distanceKind);
    }
}

// Completes the record of the run for the point being stored. The id and position passed in
// replace those in the model before anything is written, because the point blocks further down
// read them from there.
void ArcCalcsResultControllerC::WriteRecord(ODM::DbApplicationC& run, const StringC& id, const SDI::PositionC& position,
                                            double time)
{
    ArcCalcsModelC& arc = Arc();
    // The conditional below picks the member that receives the id. For an offset point stored as
    // "P7", m_strOffsetPointId becomes "P7" and is written with the result position under
    // c_OFFSET.
    const unsigned short task = arc.m_usTask;
    (task == AcrModelT::TASK_BASE_POINT     ? arc.m_strBasePointId
     : task == AcrModelT::TASK_OFFSET_POINT ? arc.m_strOffsetPointId
                                            : arc.m_strCenterPointId) = id;
    arc.m_oResultPos = position;
    AcrRecT record;
    // The record is tied to the run before the first value is set on it.
    record.AttachApplResult(&run);
    // Task and method go into the record as the texts of their tokens, not as the numbers of the
    // enumeration.
    record.SetText(AcrRecT::c_szKEY_SUB_TASK, StringC(TXT::APP, task == AcrModelT::TASK_BASE_POINT ? ACR_TOK_BASE_POINT
                                                                : task == AcrModelT::TASK_OFFSET_POINT
                                                                    ? ACR_TOK_OFFSET_POINT_TASK
                                                                    : ACR_TOK_CENTER));
    record.SetText(AcrRecT::c_szKEY_METHOD, StringC(TXT::APP, arc.m_usMethod == AcrModelT::METHOD_THREE_POINTS
                                                                  ? ACR_TOK_THREE_POINTS
                                                                  : ACR_TOK_RADIUS_METHOD));
    // The radius is passed on with its sign, which the map reads as the direction of the arc.
    record.SetLength(AcrRecT::c_szKEY_ARC_RADIUS, arc.m_dArcRadius);
    record.SetLength(AcrRecT::c_szKEY_ARC_LENGTH, arc.m_dArcLength);
    // A centre has no distance along the arc and no offset, so these keys are left out and not
    // written as zero.
    if (task != AcrModelT::TASK_CENTER) {
        record.SetLength(AcrRecT::c_szKEY_DELTA_ARC, arc.m_dDeltaArc);
        record.SetLength(AcrRecT::c_szKEY_DELTA_OFFSET, arc.m_dDeltaOffset);
    }
    record.SetTime(AcrRecT::c_szKEY_NEW_POINT_DATETIME, time);
    record.WritePoint(AcrRecT::c_START, arc.m_strStartPointId, arc.m_oStartPos);
    // Without this test a radius calculation would record a second point that took no part in it.
    if (arc.m_usMethod == AcrModelT::METHOD_THREE_POINTS) {
        record.WritePoint(AcrRecT::c_SECOND, arc.m_strSecondPointId, arc.m_oSecondPos);
    }
    record.WritePoint(AcrRecT::c_END, arc.m_strEndPointId, arc.m_oEndPos);
    // The computed point is written from m_oResultPos and the picked ones from their own
    // positions. So a base point run takes the offset point from m_oOffsetPos, while an offset
    // point run takes it from m_oResultPos. The latter writes no base point; the distance and
    // offset above describe where it lies.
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
}

} // namespace COG
