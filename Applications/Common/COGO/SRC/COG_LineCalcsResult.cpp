/*
 * Shows the figures of a finished line calculation and writes them to the run's record.
 * ShowFigures derives the offset bearing, keeps it in the model and passes the model to the
 * figures page, which lays out the lines that fit the task. WriteRecord later reads the same
 * model, including that bearing, so ShowFigures has to run first for the record to hold the
 * current value. The computed point's id and position are put into the model at the start of the
 * store.
 */
#include "COG_LineCalcsResult.h"

#include "COG_ElementRecords.h"
#include "COG_InputLines.h"
#include "COG_LineCalcsMapView.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_ComboLine.h"

#include <numbers>

namespace COG {

namespace {

constexpr unsigned short LCR_TOK_TITLE_BASE = 124;
constexpr unsigned short LCR_TOK_TITLE_OFFSET = 125;
constexpr unsigned short LCR_TOK_HELP = 121;
constexpr unsigned short LCR_TOK_OFFSET_POINT = 113;
// Three labels for one line: the whole table goes to LabelByDistanceKind together with the
// distance kind, and the constructor starts with the first entry.
constexpr unsigned short LCR_TOK_DELTA_LINE[] = {114, 141, 142};
constexpr unsigned short LCR_TOK_DELTA_OFFSET[] = {115, 143, 144};
constexpr unsigned short LCR_TOK_LENGTH = 117;
constexpr unsigned short LCR_TOK_AZIMUTH = 118;
constexpr unsigned short LCR_TOK_OFFSET_BEARING = 119;
constexpr unsigned short LCR_TOK_BASE_POINT = 109;
constexpr unsigned short LCR_TOK_OFFSET_POINT_TASK = 110;
constexpr unsigned short LCR_TOK_TWO_POINTS = 111;
constexpr unsigned short LCR_TOK_AZIMUTH_DISTANCE = 112;
constexpr short LCR_COLON_POSITION = 150;

using RecT = CogoLineCalcsApplResults;

} // namespace

// The lines are only created here; none is on the page until Show adds it.
LineCalcsResultDialogC::LineCalcsResultDialogC()
    : m_offsetPoint(INP::ResultLine(GUI::ComboLineCtrlC::IC_String, LINE_OFFSET_POINT, LCR_TOK_OFFSET_POINT)),
      m_deltaLine(INP::ResultLine(GUI::ComboLineCtrlC::IC_Distance, LINE_DELTA_LINE, LCR_TOK_DELTA_LINE[0])),
      m_deltaOffset(INP::ResultLine(GUI::ComboLineCtrlC::IC_Distance, LINE_DELTA_OFFSET, LCR_TOK_DELTA_OFFSET[0])),
      m_length(INP::ResultLine(GUI::ComboLineCtrlC::IC_Distance, LINE_LENGTH, LCR_TOK_LENGTH)),
      m_azimuth(INP::ResultLine(GUI::ComboLineCtrlC::IC_Bearing, LINE_AZIMUTH, LCR_TOK_AZIMUTH)),
      m_offsetBearing(INP::ResultLine(GUI::ComboLineCtrlC::IC_Bearing, LINE_OFFSET_BEARING, LCR_TOK_OFFSET_BEARING))
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(LCR_TOK_HELP);
    SetColonPosLong(LCR_COLON_POSITION);
}

LineCalcsResultDialogC::~LineCalcsResultDialogC()
{
    // A line that is on a dialog is left to that dialog. Deleting it here as well would free it
    // twice.
    for (GUI::ComboLineCtrlC* line : {m_offsetPoint, m_deltaLine, m_deltaOffset, m_length, m_azimuth, m_offsetBearing}) {
        if (line->GetDialog() == nullptr) {
            delete line; // not laid out at present: the page's own
        }
    }
}

GUI::ComboLineCtrlC* LineCalcsResultDialogC::GetLine(long id) const
{
    switch (id) {
    case LINE_OFFSET_POINT: return m_offsetPoint;
    case LINE_DELTA_LINE: return m_deltaLine;
    case LINE_DELTA_OFFSET: return m_deltaOffset;
    case LINE_LENGTH: return m_length;
    case LINE_AZIMUTH: return m_azimuth;
    case LINE_OFFSET_BEARING: return m_offsetBearing;
    default: return nullptr;
    }
}

// Can be called again for another task or distance kind: each call takes all lines off the page
// and adds the needed ones in a fixed order. BeginDraw and EndDraw enclose the whole change.
void LineCalcsResultDialogC::Show(const LineCalcsModelC& model, unsigned short distanceKind)
{
    BeginDraw();
    // Only lines now on this page are removed, which also makes the first call work, when none has
    // been added yet.
    for (GUI::ComboLineCtrlC* line : {m_offsetPoint, m_deltaLine, m_deltaOffset, m_length, m_azimuth, m_offsetBearing}) {
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line); // a line of this page: handed back
        }
    }
    INP::LabelByDistanceKind(m_deltaLine, LCR_TOK_DELTA_LINE, distanceKind);
    INP::LabelByDistanceKind(m_deltaOffset, LCR_TOK_DELTA_OFFSET, distanceKind);
    // Lines of this page not laid out at present: never refused.
    if (model.m_usTask == LineCalcsModelC::TASK_BASE_POINT) {
        m_offsetPoint->GetStringInputCtrl()->SetValueStr(model.m_strOffsetPointId);
        (void)AddCtrl(m_offsetPoint);
        (void)AddCtrl(m_deltaLine);
        (void)AddCtrl(m_deltaOffset);
    }
    (void)AddCtrl(m_length);
    (void)AddCtrl(m_azimuth);
    (void)AddCtrl(m_offsetBearing);
    // The station and offset are set even when their lines are off the page; the lines exist all
    // the same, so this does no harm.
    ABL::ShowValue(m_deltaLine, model.m_dDeltaLine);
    ABL::ShowValue(m_deltaOffset, model.m_dDeltaOffset);
    ABL::ShowValue(m_length, model.m_dLineLength);
    ABL::ShowValue(m_azimuth, model.m_dLineAzimuth);
    ABL::ShowValue(m_offsetBearing, model.m_dOffsetBearing);
    EndDraw();
}

// The element is created here as a LineCalcsModelC, and the unchecked cast in Line() depends on
// that. The map page is made in plot mode.
LineCalcsResultControllerC::LineCalcsResultControllerC()
    : ElementResultControllerC(new ElementResultModelC(new LineCalcsModelC), "COG_LineCalcs"),
      m_figures(new LineCalcsResultDialogC)
{
    // ShowFigures tests this pointer, so after a refusal the bearing is still computed and only
    // the page is left out.
    if (!AddFiguresPage(m_figures)) {
        m_figures = nullptr; // deleted by the refusal
    }
    (void)AddMapPage(new LineCalcsMapViewControllerC(true)); // a screen without its map still stores
}

double LineCalcsResultControllerC::OffsetBearing(double azimuth, double offset)
{
    // In degrees, azimuth 350 with offset 2 gives 440, brought back to 80; azimuth 10 with offset
    // -2 gives -80, brought to 280. An offset of exactly 0 counts as left.
    double bearing = azimuth + (offset > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2);
    return MAT::AdjustAngle(bearing, 0.0, 2 * std::numbers::pi);
}

// Any task other than the base point gets the offset title.
unsigned short LineCalcsResultControllerC::TitleToken() const
{
    return Line().m_usTask == LineCalcsModelC::TASK_BASE_POINT ? LCR_TOK_TITLE_BASE : LCR_TOK_TITLE_OFFSET;
}

void LineCalcsResultControllerC::ShowFigures(unsigned short distanceKind)
{
    LineCalcsModelC& line = Line();
    // Stored in the model, not just shown, because WriteRecord takes it from there.
    line.m_dOffsetBearing = OffsetBearing(line.m_dLineAzimuth, line.m_dDeltaOffset);
    if (m_figures != nullptr) {
        m_figures->Show(line, distanceKind);
    }
}

void LineCalcsResultControllerC::WriteRecord(ODM::DbApplicationC& run, const StringC& id,
                                             const SDI::PositionC& position, double time)
{
    LineCalcsModelC& line = Line();
    // The new id belongs to whichever point the task computes: the base point on the line, or the
    // offset point beside it. The other id in the model is left as it was.
    const bool base = line.m_usTask == LineCalcsModelC::TASK_BASE_POINT;
    (base ? line.m_strBasePointId : line.m_strOffsetPointId) = id;
    line.m_oResultPos = position;
    RecT record;
    record.AttachApplResult(&run);
    record.SetText(RecT::c_szKEY_SUB_TASK, StringC(TXT::APP, base ? LCR_TOK_BASE_POINT : LCR_TOK_OFFSET_POINT_TASK));
    record.SetText(RecT::c_szKEY_METHOD, StringC(TXT::APP, line.m_usMethod == LineCalcsModelC::METHOD_TWO_POINTS
                                                               ? LCR_TOK_TWO_POINTS
                                                               : LCR_TOK_AZIMUTH_DISTANCE));
    record.SetLength(RecT::c_szKEY_LINE_LENGTH, line.m_dLineLength);
    record.SetAngle(RecT::c_szKEY_LINE_AZIMUTH, line.m_dLineAzimuth);
    record.SetLength(RecT::c_szKEY_DELTA_LINE, line.m_dDeltaLine);
    record.SetLength(RecT::c_szKEY_DELTA_OFFSET, line.m_dDeltaOffset);
    record.SetTime(RecT::c_szKEY_NEW_POINT_DATETIME, time);
    record.WritePoint(RecT::c_START, line.m_strStartPointId, line.m_oStartPos);
    // With azimuth and length the end is a computed position without a point of its own. The model
    // may still hold an id from the two points method, so an empty id is written in its place.
    record.WritePoint(RecT::c_END, line.m_usMethod == LineCalcsModelC::METHOD_TWO_POINTS ? line.m_strEndPointId : StringC(),
                      line.m_oEndPos);
    // The computed position goes under the base key in one case and the offset key in the other.
    // For a base point the offset point is an input, so its own position is written too.
    if (base) {
        record.WritePoint(RecT::c_BASE, line.m_strBasePointId, line.m_oResultPos);
        record.WritePoint(RecT::c_OFFSET, line.m_strOffsetPointId, line.m_oOffsetPos);
    } else {
        record.WritePoint(RecT::c_OFFSET, line.m_strOffsetPointId, line.m_oResultPos);
    }
    record.SetAngle(RecT::c_szKEY_OFFSET_PT_BEARING, line.m_dOffsetBearing);
}

} // namespace COG
