/*
 * Runs the page that defines a reference line or arc, from new points and values or by choosing a
 * stored one. The lines are made once and kept; after a change of task, mode, method or stored
 * choice, BuildLines puts those that linesOf names into the dialog. RefreshControls carries the
 * model into the lines and UpdateData carries the entries back, while the observers write task,
 * mode and method to the model at once. Stored definitions are read into display lines, and their
 * method and points are kept for the map page. The controller holds the dialog and opens the
 * offsets and settings screens.
 */
#include "REF_DefRefMainPage.h"

#include "REF_DefRefPoints.h"
#include "REF_RefLineAppl.h"
#include "REF_RefOffset.h"
#include "REF_Util.h"

#include "STO_DbErrorReport.h"
#include "STO_RefLineAccessors.h"
#include "STO_RefLineChooser.h"
#include "STO_RefLineDefinition.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "GMP_CircularArc.h"
#include "GMP_Polyline2D.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DMSettings.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Config.h"

#include <cmath>
#include <utility>
#include <numbers>
#include <vector>

namespace REF {

namespace {

using LinesC = STO::ManageReferenceLinesAccessorC;
using ArcsC = STO::ManageReferenceArcsAccessorC;

constexpr unsigned short DEF_REF_MAIN_PAGE_STAKEOUT_TEXTS = 10005;
constexpr unsigned short DEF_REF_MAIN_PAGE_TOK_HELP = 53;
constexpr unsigned short TOK_TASK = 55;
constexpr unsigned short TOK_FIRST_TASK = 56;
constexpr unsigned short TOK_MODE = 62;
constexpr unsigned short TOK_MODE_NEW = 63;
constexpr unsigned short TOK_MODE_STORED = 64;
constexpr unsigned short TOK_KEY_OFFSETS = 65;
constexpr unsigned short DEF_REF_MAIN_PAGE_TOK_KEY_CONFIG = 67;
constexpr unsigned short TOK_STORED_LINE = 169;
constexpr unsigned short TOK_STORED_ARC = 170;
// Texts of the system's table.
constexpr unsigned short TOK_LINE_METHOD = 5234;
constexpr unsigned short TOK_ARC_METHOD = 5233;
constexpr unsigned short TOK_START = 5227;
constexpr unsigned short TOK_SECOND = 5228;
constexpr unsigned short TOK_END = 5226;
constexpr unsigned short TOK_BEARING = 4021;
constexpr unsigned short TOK_AZIMUTH = 5543;
constexpr unsigned short TOK_HDIST = 5225;
constexpr unsigned short TOK_GRADE = 5042;
constexpr unsigned short TOK_DHEIGHT = 5043;
constexpr unsigned short TOK_RADIUS = 5041;
constexpr long FORMAT_BEARING = 3;
constexpr long POINT_SORT_ORDER = 4;
constexpr unsigned short EVENT_CHANGED = 1;
// A value read back from a line within this distance of the model's counts as unchanged, so that
// rounding, for instance in the way from angle to grade and back, does not mark the model as
// modified.
constexpr double DEF_REF_MAIN_PAGE_SAME_VALUE = 1e-10;

constexpr unsigned long MSG_NO_STORED = 5406;

// One entry of a choice line: the token of its text and the id that selectedValue returns once it
// is chosen.
struct ItemT {
    unsigned short token;
    long value;
};
// The ids are the method values of the stored records, but the choice is written to the model as
// it is. linesOf compares it with the model's own LM_ constants and PassToMapPage with the RLM_
// ones, so both sets must keep equal numbers. The same holds for the arc methods below.
constexpr ItemT LINE_METHODS[] = {{5231, LinesC::RLM_TWO_POINTS}, {5232, LinesC::RLM_GRADE},
                                  {5230, LinesC::RLM_HEIGHT_DIFF}};
constexpr ItemT ARC_METHODS[] = {{5039, ArcsC::RAM_THREE_POINTS}, {5040, ArcsC::RAM_RADIUS}};

using L = DefRefMainPageDialogC::LineT;

// The variable lines of a definition, in slot order.
std::vector<L> linesOf(const RefLineModelC& model, int32_t storedLineMethod, int32_t storedArcMethod)
{
    const bool arc = model.IsArcTask();
    // Slot 0 is the selector in every stored layout, whatever the method. OnStoredChanged relies
    // on this when it rebuilds from slot 1 and leaves the selector in place.
    if (model.GetDefinitionMode() == RefLineModelC::MODE_STORED) {
        const L selector = arc ? L::L_STORED_ARC : L::L_STORED_LINE;
        if (arc) {
            switch (storedArcMethod) {
            case ArcsC::RAM_THREE_POINTS: return {selector, L::L_STORED_START, L::L_STORED_SECOND, L::L_STORED_END};
            case ArcsC::RAM_RADIUS: return {selector, L::L_STORED_START, L::L_STORED_END, L::L_STORED_RADIUS};
            // A stored method other than these two leaves just the selector, so another arc can
            // still be chosen.
            default: return {selector};
            }
        }
        switch (storedLineMethod) {
        case LinesC::RLM_TWO_POINTS: return {selector, L::L_STORED_START, L::L_STORED_END};
        case LinesC::RLM_GRADE:
            return {selector, L::L_STORED_START, L::L_STORED_AZIMUTH, L::L_STORED_HDIST, L::L_STORED_GRADE};
        case LinesC::RLM_HEIGHT_DIFF:
            return {selector, L::L_STORED_START, L::L_STORED_AZIMUTH, L::L_STORED_HDIST, L::L_STORED_DHEIGHT};
        default: return {selector};
        }
    }
    // In a new definition slot 0 is the method line and slot 1 the start point for every method,
    // the unknown ones included. The method handlers rely on this when they rebuild from slot 2; a
    // layout with another beginning would need a rebuild from slot 0.
    if (arc) {
        switch (model.GetArcMethod()) {
        case RefLineModelC::AM_THREE_POINTS: return {L::L_ARC_METHOD, L::L_START, L::L_SECOND, L::L_END};
        case RefLineModelC::AM_RADIUS: return {L::L_ARC_METHOD, L::L_START, L::L_END, L::L_RADIUS};
        default: return {L::L_ARC_METHOD, L::L_START};
        }
    }
    switch (model.GetLineMethod()) {
    case RefLineModelC::LM_TWO_POINTS: return {L::L_LINE_METHOD, L::L_START, L::L_END};
    case RefLineModelC::LM_GRADE: return {L::L_LINE_METHOD, L::L_START, L::L_AZIMUTH, L::L_HDIST, L::L_GRADE};
    case RefLineModelC::LM_HEIGHT_DIFF:
        return {L::L_LINE_METHOD, L::L_START, L::L_AZIMUTH, L::L_HDIST, L::L_DHEIGHT};
    default: return {L::L_LINE_METHOD, L::L_START};
    }
}

// The grade line holds a ratio (rise over run); the model keeps the slope
// as a vertical angle from the zenith (pi/2 level).
double zenithOfGrade(double ratio)
{
    // A ratio of 0 gives pi/2, level. A ratio of 1, rising at 45 degrees, gives pi/4, and a ratio
    // of -1 gives 3/4 pi. The result stays between 0 and pi, as atan stays within pi/2 on either
    // side of 0.
    return std::numbers::pi / 2 - std::atan(ratio);
}

// The inverse of zenithOfGrade: pi/4 gives 1 and 3/4 pi gives -1. Near 0 or pi, close to vertical,
// the ratio grows without limit.
double gradeOfZenith(double zenith)
{
    return std::tan(std::numbers::pi / 2 - zenith);
}

// Makes a line that is not yet in the dialog. The token is looked up in the texts of
// `application`; 0 stands for the system's table. The destructor of the dialog deletes the line if
// it is not added at that time.
GUI::ComboLineCtrlC* newLine(int id, GUI::ComboLineCtrlC::InputControlT kind, unsigned short token,
                             unsigned short application)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(token, application);
    return line;
}

// The line's own text and the texts of its items may come from different applications, hence the
// two numbers. `last` is one past the final item.
GUI::ComboLineCtrlC* newChoice(int id, unsigned short token, unsigned short application, const ItemT* first,
                               const ItemT* last, unsigned short itemApplication)
{
    GUI::ComboLineCtrlC* line = newLine(id, GUI::ComboLineCtrlC::IC_ComboBox, token, application);
    for (const ItemT* item = first; item != last; ++item) {
        (void)line->GetComboBoxCtrl()->AddItemTok(item->token, itemApplication, item->value); // ids of their own
    }
    return line;
}

// The id is the value newChoice gave the item: a task number, a mode or a method.
long selectedValue(const GUI::ComboLineCtrlC* line)
{
    return line->GetComboBoxCtrl()->GetSelectedId();
}

// Takes the line's value into the model when it differs by more than
// DEF_REF_MAIN_PAGE_SAME_VALUE; `convert` turns the shown value into the model's.
void take(const GUI::ComboLineCtrlC* line, RefLineModelC& model, double (RefLineModelC::*get)() const,
          void (RefLineModelC::*set)(double), double (*convert)(double) = nullptr)
{
    double value = ABL::ValueOf(line);
    if (convert != nullptr) {
        value = convert(value);
    }
    // Compared after the conversion, so both sides are in the model's unit: a shown grade of 0.01
    // is compared as pi/2 - atan(0.01), about 1.5608. A smaller difference leaves both the value
    // and the modified mark alone.
    if (std::fabs(value - (model.*get)()) > DEF_REF_MAIN_PAGE_SAME_VALUE) {
        (model.*set)(value);
        model.Modified(true);
    }
}

void showApplication(unsigned long token, unsigned long button1, unsigned long button2)
{
    (void)ABL::ShowMessage(ABL::MsgDefC(0, token, DEF_REF_MAIN_PAGE_STAKEOUT_TEXTS, button1, button2, 2)); // acknowledged only
}

} // namespace

// ---- The dialog ----

template <class Read>
void DefRefMainPageDialogC::InJob(Read read)
{
    // Commit is reached only when read() returns. A database error is logged and goes no further,
    // so the caller is not told: what read() did before the error stays done, and the rest of it
    // is skipped.
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        read();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the lines keep what they chose
    }
}

DefRefMainPageDialogC::DefRefMainPageDialogC(GUI::AppBaseC* parent, RefLineModelC* model,
                                             STO::ManageReferenceNewEditModelC* mapModel)
    : m_mapModel(mapModel),
      m_taskObserver(&DefRefMainPageDialogC::OnTaskChanged, this),
      m_modeObserver(&DefRefMainPageDialogC::OnModeChanged, this),
      m_lineMethodObserver(&DefRefMainPageDialogC::OnLineMethodChanged, this),
      m_arcMethodObserver(&DefRefMainPageDialogC::OnArcMethodChanged, this),
      m_storedLineObserver(&DefRefMainPageDialogC::OnStoredChanged, this),
      m_storedArcObserver(&DefRefMainPageDialogC::OnStoredChanged, this)
{
    // Has to come before MakeLines, which looks up this page's own texts under the application
    // number set here.
    if (parent != nullptr) {
        SetTxtApplicationId(static_cast<unsigned short>(parent->GetTxtApplicationId()));
    }
    (void)SetModel(model); // a page takes any model
    SetHelpTok(DEF_REF_MAIN_PAGE_TOK_HELP);
    (void)m_job.Open(ABL::JobHelperC::USAGE_MEAS_JOB); // none: the lines list no points
    // Needs the job opened just above, as the selectors and point lines are given its database,
    // and has to come before the observers attach to the lines it makes.
    MakeLines();
    SelectDefaultPoints();
    (void)AddCtrl(m_lines[L_TASK]); // new lines with ids of their own: never refused
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_lines[L_MODE]);
    (void)InsertEmptyLineHalf();
    // The choice lines live as long as the page, so attaching once is enough although BuildLines
    // takes the method lines and selectors in and out of the dialog.
    m_taskObserver.Attach(m_lines[L_TASK]->GetSubject());
    m_modeObserver.Attach(m_lines[L_MODE]->GetSubject());
    m_lineMethodObserver.Attach(m_lines[L_LINE_METHOD]->GetSubject());
    m_arcMethodObserver.Attach(m_lines[L_ARC_METHOD]->GetSubject());
    m_storedLineObserver.Attach(m_lines[L_STORED_LINE]->GetSubject());
    m_storedArcObserver.Attach(m_lines[L_STORED_ARC]->GetSubject());
}

DefRefMainPageDialogC::~DefRefMainPageDialogC()
{
    // Detached before any line is deleted, because the subjects they are attached to belong to the
    // lines.
    for (OBS::ObserverC* observer : {&m_taskObserver, &m_modeObserver, &m_lineMethodObserver, &m_arcMethodObserver,
                                     &m_storedLineObserver, &m_storedArcObserver}) {
        observer->Detach();
    }
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line != nullptr && !line->IsAdded()) {
            delete line; // a line not shown now; the dialog deletes the others
        }
    }
}

// Makes the lines for both modes at once and stores each under its own id, so an id serves as
// index into m_lines as well. Nothing is shown by this: the constructor adds the task and mode
// lines, BuildLines the others.
void DefRefMainPageDialogC::MakeLines()
{
    const auto app = static_cast<unsigned short>(GetTxtApplicationId());
    ItemT tasks[6];
    for (int i = 0; i < 6; ++i) {
        // Tasks count from 1 while the tokens run on from the first: i = 0 gives token 56 with id
        // 1, i = 5 gives token 61 with id 6. The id is what the model takes as its task.
        tasks[i] = {static_cast<unsigned short>(TOK_FIRST_TASK + i), i + 1};
    }
    const ItemT modes[] = {{TOK_MODE_NEW, RefLineModelC::MODE_NEW}, {TOK_MODE_STORED, RefLineModelC::MODE_STORED}};
    m_lines[L_TASK] = newChoice(L_TASK, TOK_TASK, app, std::begin(tasks), std::end(tasks), app);
    m_lines[L_MODE] = newChoice(L_MODE, TOK_MODE, app, std::begin(modes), std::end(modes), app);
    m_lines[L_LINE_METHOD] =
        newChoice(L_LINE_METHOD, TOK_LINE_METHOD, 0, std::begin(LINE_METHODS), std::end(LINE_METHODS), 0);
    m_lines[L_ARC_METHOD] = newChoice(L_ARC_METHOD, TOK_ARC_METHOD, 0, std::begin(ARC_METHODS), std::end(ARC_METHODS), 0);

    ODM::DbDatabaseC* database = m_job.GetDatabase();
    // These lines are made as the selector type, not by newLine, because GetStoredLineCtrl and
    // GetStoredArcCtrl cast them back to it.
    const auto selector = [&](L id, STO::ManageKindT kind, unsigned short token) {
        auto* line = new STO::ManageReferenceCtrlC(kind, database);
        line->SetId(id);
        line->SetTextTok(token, app);
        m_lines[id] = line;
    };
    selector(L_STORED_LINE, STO::MK_LINES, TOK_STORED_LINE);
    selector(L_STORED_ARC, STO::MK_ARCS, TOK_STORED_ARC);

    ABL::DMSettingsC settings;
    // The same restriction as in SelectDefaultPoints. The two should stay alike, or a default
    // could be a point that the lines do not offer.
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    using LabelT = std::pair<L, unsigned short>;
    for (const auto& [id, token] : {LabelT{L_START, TOK_START}, LabelT{L_SECOND, TOK_SECOND}, LabelT{L_END, TOK_END}}) {
        auto* line = new ABL::DataManagementPointCtrlC(database, &settings);
        line->SetId(id);
        line->SetTextTok(token, 0);
        m_lines[id] = line;
    }

    // The label follows the angle format in force when the page is made; it is not looked up again
    // afterwards.
    const unsigned short azimuth = GUI::ConfigC::GetFormatAngleHoriz() == FORMAT_BEARING ? TOK_BEARING : TOK_AZIMUTH;
    // Makes the five value lines of one block of ids, the editable ones with offset 0 and the
    // stored ones with the distance between the blocks. Both blocks must therefore list azimuth,
    // distance, grade, height difference and radius in the same order; PassToMapPage uses the same
    // offset.
    const auto values = [&](int offset) {
        m_lines[L_AZIMUTH + offset] = newLine(L_AZIMUTH + offset, GUI::ComboLineCtrlC::IC_Bearing, azimuth, 0);
        m_lines[L_HDIST + offset] = newLine(L_HDIST + offset, GUI::ComboLineCtrlC::IC_Distance, TOK_HDIST, 0);
        m_lines[L_GRADE + offset] = newLine(L_GRADE + offset, GUI::ComboLineCtrlC::IC_Grade, TOK_GRADE, 0);
        m_lines[L_DHEIGHT + offset] = newLine(L_DHEIGHT + offset, GUI::ComboLineCtrlC::IC_Distance, TOK_DHEIGHT, 0);
        m_lines[L_RADIUS + offset] = newLine(L_RADIUS + offset, GUI::ComboLineCtrlC::IC_Distance, TOK_RADIUS, 0);
    };
    values(0);
    // The limits go on the editable lines; the stored ones show what the record or the arc holds.
    // The radius range covers both signs and 0, and ValidateInput hands the radius to CheckPoints
    // as well.
    m_lines[L_HDIST]->GetValueInputCtrl()->SetRangeStd(0.05, 1000.0);
    m_lines[L_DHEIGHT]->GetValueInputCtrl()->SetRangeStd(-100.0, 100.0);
    m_lines[L_RADIUS]->GetValueInputCtrl()->SetRangeStd(-10000.0, 10000.0);
    // The points of a stored definition are plain text lines, as they show an id and offer no
    // choice. The references behind them are kept in m_storedStart, m_storedSecond and
    // m_storedEnd.
    for (const auto& [id, token] :
         {LabelT{L_STORED_START, TOK_START}, LabelT{L_STORED_SECOND, TOK_SECOND}, LabelT{L_STORED_END, TOK_END}}) {
        m_lines[id] = newLine(id, GUI::ComboLineCtrlC::IC_String, token, 0);
    }
    values(L_STORED_AZIMUTH - L_AZIMUTH);
    // Everything from L_STORED_START up to L_COUNT is for display and takes no focus. A line the
    // user is to operate needs an id before L_STORED_START.
    for (int id = L_STORED_START; id < L_COUNT; ++id) {
        (void)m_lines[id]->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    }
}

// MakeLines puts a selector at this index, so the cast succeeds once it has run; the callers use
// the result without a test.
STO::ManageReferenceCtrlC* DefRefMainPageDialogC::GetStoredLineCtrl() const
{
    return dynamic_cast<STO::ManageReferenceCtrlC*>(m_lines[L_STORED_LINE]);
}

STO::ManageReferenceCtrlC* DefRefMainPageDialogC::GetStoredArcCtrl() const
{
    return dynamic_cast<STO::ManageReferenceCtrlC*>(m_lines[L_STORED_ARC]);
}

// Meant for L_START, L_SECOND and L_END only. The stored point lines are of another type and give
// null here, and the callers use the result without a test.
ABL::DataManagementPointCtrlC* DefRefMainPageDialogC::PointLine(LineT line) const
{
    return dynamic_cast<ABL::DataManagementPointCtrlC*>(m_lines[line]);
}

// Replaces the lines from slot `first` on and leaves the earlier ones, so the line whose event is
// being handled need not leave the dialog. Going from two points to grade with first = 2 takes the
// end point out of slot 2 and puts azimuth, distance and grade into slots 2 to 4. The method must
// be in the model, or in the stored method members, before the call.
void DefRefMainPageDialogC::BuildLines(int first)
{
    const RefLineModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    BeginDraw();
    // Noted before the removal, since the focused line may be taken out and added again below. It
    // gets the focus back only if it is in the dialog at the end.
    GUI::BaseCtrlC* focused = GetFocusCtrl();
    // All old lines leave before a new one is added, because a line can change its slot: the end
    // point is in slot 2 for an arc by radius and in slot 3 for one by three points. Adding it
    // first would add a line that is still in the dialog.
    for (int slot = first; slot < VARIABLE_LINES; ++slot) {
        if (m_slots[slot] == nullptr) {
            continue;
        }
        (void)RemoveCtrl(m_slots[slot]); // shown by the last build
        m_slots[slot] = nullptr;
    }
    const std::vector<L> lines = linesOf(*model, m_storedLineMethod, m_storedArcMethod);
    // Slots beyond the end of the list stay null, which the removal loop of the next build skips.
    for (int slot = first; slot < VARIABLE_LINES && slot < static_cast<int>(lines.size()); ++slot) {
        m_slots[slot] = m_lines[lines[slot]];
        (void)AddCtrl(m_slots[slot]); // not in the dialog: never refused
    }
    if (focused != nullptr && focused->IsAdded()) {
        (void)SetFocusCtrl(focused); // a shown line takes the focus
    }
    EndDraw();
}

void DefRefMainPageDialogC::ShowStoredPoint(LineT line, const ODM::DbTechnicalPointRefC& point)
{
    StringC id;
    // False disables the line, so a point without a usable id looks different from a normal
    // display line, which merely takes no focus.
    const bool usable = GetPointIdOfTechPoint(id, point);
    m_lines[line]->GetStringInputCtrl()->SetValueStr(id);
    (void)m_lines[line]->SetCtrlState(usable ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_Disabled);
}

// Reads the chosen stored line into the display lines. The method it keeps decides the layout in
// linesOf, so this has to run before BuildLines.
void DefRefMainPageDialogC::ShowStoredLine()
{
    const ODM::DbFeatureRefC selected = GetStoredLineCtrl()->GetSelectedPoint();
    const std::unique_ptr<ODM::DbFeatureC> feature = selected.IsNull() ? nullptr : GetFeatureOfRef(selected);
    if (feature == nullptr) {
        // Nothing is chosen or the feature cannot be fetched: the method of the earlier choice is
        // cleared. The display lines keep their old contents.
        m_storedLineMethod = 0;
        return;
    }
    const LinesC record(feature->GetGenericResult(""));
    m_storedLineMethod = record.GetMethod();
    m_storedStart = record.GetStartPt();
    ShowStoredPoint(L_STORED_START, m_storedStart);
    m_storedEnd = record.GetEndPt();
    ShowStoredPoint(L_STORED_END, m_storedEnd);
    // The four values are filled whatever the method is; linesOf decides which of them are seen.
    ABL::ShowValue(m_lines[L_STORED_AZIMUTH], record.GetAzimuth());
    ABL::ShowValue(m_lines[L_STORED_HDIST], record.GetHDistGrid());
    // The record keeps the slope as a zenith angle, like the model, and the line shows a ratio.
    ABL::ShowValue(m_lines[L_STORED_GRADE], gradeOfZenith(record.GetGrade()));
    ABL::ShowValue(m_lines[L_STORED_DHEIGHT], record.GetDHeight());
}

// Reads the chosen stored arc into the display lines. Unlike a stored line, its ends and radius
// come from the geometry of the feature; the method and the second point come from the record.
void DefRefMainPageDialogC::ShowStoredArc()
{
    const ODM::DbFeatureRefC selected = GetStoredArcCtrl()->GetSelectedPoint();
    const std::unique_ptr<ODM::DbFeatureC> feature = selected.IsNull() ? nullptr : GetFeatureOfRef(selected);
    if (feature == nullptr) {
        m_storedArcMethod = 0;
        return;
    }
    // The arc is expected as the first segment of a plane polyline; further segments are not
    // looked at.
    const auto* polyline = dynamic_cast<const GMP::Polyline2DC*>(feature->GetGeometry().Get());
    GMP::RefCountPtrC<GMP::SegmentC> segment;
    if (polyline == nullptr || polyline->GetSegmentCount() < 1 || GMP::Failed(polyline->GetSegment(0, segment))) {
        return;
    }
    const auto* arc = dynamic_cast<const GMP::CircularArcC*>(segment.Get());
    if (arc == nullptr) {
        return;
    }
    const ArcsC record(feature->GetGenericResult(""));
    m_storedArcMethod = record.GetMethod();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        // The geometry holds coordinates, not references to points, so each end is turned into a
        // point reference through the database, both within one transaction.
        m_storedStart = ABL::DBCommonFunctionsC::GetTechPointRefFromPoint3DC(*arc->GetFromPoint(), GetDatabase());
        m_storedEnd = ABL::DBCommonFunctionsC::GetTechPointRefFromPoint3DC(*arc->GetToPoint(), GetDatabase());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the ends show as not in the job
    }
    m_storedSecond = record.GetSecondPt();
    ShowStoredPoint(L_STORED_START, m_storedStart);
    ShowStoredPoint(L_STORED_SECOND, m_storedSecond);
    ShowStoredPoint(L_STORED_END, m_storedEnd);
    ABL::ShowValue(m_lines[L_STORED_RADIUS], arc->GetRadius());
}

// Does nothing for a new definition, so the handlers call it without asking for the mode. In
// stored mode the task decides which of the two selectors is read.
void DefRefMainPageDialogC::ShowStoredDefinition()
{
    const RefLineModelC* model = Model();
    if (model == nullptr || model->GetDefinitionMode() != RefLineModelC::MODE_STORED) {
        return;
    }
    if (model->IsArcTask()) {
        ShowStoredArc();
    } else if (model->IsLineTask()) {
        ShowStoredLine();
    }
}

void DefRefMainPageDialogC::SelectDefaultPoints()
{
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ABL::DMPointFilterSettingC filter;
        filter.SetNoNonePoints(true);
        filter.SetSortOrder(POINT_SORT_ORDER);
        ABL::PointListIteratorC points(GetDatabase(), &filter, false);
        // With fewer than three points the last one found fills the remaining places: A alone
        // gives A, A, A, and A and B give A, B, B. SelectPoint passes over a null reference.
        m_defaultFirst = m_defaultSecond = m_defaultThird = points.GetCurrentPointRef();
        if (points.Advance()) {
            m_defaultSecond = m_defaultThird = points.GetCurrentPointRef();
            if (points.Advance()) {
                m_defaultThird = points.GetCurrentPointRef();
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the defaults keep what they were
    }
}

void DefRefMainPageDialogC::OnDialogActivated()
{
    // Looked up again at each activation, as the points of the job may have changed while another
    // screen was in front.
    SelectDefaultPoints();
    GUI::StandardDialogC::OnDialogActivated();
}

void DefRefMainPageDialogC::SelectPoint(LineT line, const StringC& text, const ODM::DbTechnicalPointRefC& fallback)
{
    ABL::DataManagementPointCtrlC* points = PointLine(line);
    // The text kept in the model comes first. The fallback is used when the line cannot select
    // that text, for example because the point has gone from the job.
    if (!points->SelectedPoint(text, true) && !fallback.IsNull()) {
        (void)points->SelectedPointRef(fallback); // a point the line lacks leaves its choice
    }
}

// Fills the lines from the model whether they are shown or not, so that a later change of mode or
// method finds them ready.
void DefRefMainPageDialogC::RefreshControls()
{
    RefLineModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    (void)m_lines[L_TASK]->GetComboBoxCtrl()->SetSelectedId(model->GetTask()); // none such: the first
    (void)m_lines[L_MODE]->GetComboBoxCtrl()->SetSelectedId(model->GetDefinitionMode());
    (void)m_lines[L_LINE_METHOD]->GetComboBoxCtrl()->SetSelectedId(model->GetLineMethod());
    (void)m_lines[L_ARC_METHOD]->GetComboBoxCtrl()->SetSelectedId(model->GetArcMethod());
    StringC name;
    (void)model->GetStoredLineName(name);
    (void)GetStoredLineCtrl()->SelectedPoint(name); // a name the job lacks: no choice
    (void)model->GetStoredArcName(name);
    (void)GetStoredArcCtrl()->SelectedPoint(name);
    // The three point lines are set within one transaction. If a database error occurs at one of
    // them, the lines after it keep their present choice.
    InJob([&] {
        RefLineModelC::PointEntryT entry;
        (void)model->GetStartEntry(entry);
        SelectPoint(L_START, entry.textWithFlag, m_defaultFirst);
        (void)model->GetSecondEntry(entry);
        SelectPoint(L_SECOND, entry.textWithFlag, m_defaultSecond);
        (void)model->GetEndEntry(entry);
        // The end point comes third for an arc by three points and second otherwise. With points
        // A, B and C in the job the defaults are A, B, C for such an arc, but A and B for the ends
        // of a line.
        const bool threePoints = model->IsArcTask() && model->GetArcMethod() == RefLineModelC::AM_THREE_POINTS;
        SelectPoint(L_END, entry.textWithFlag, threePoints ? m_defaultThird : m_defaultSecond);
    });
    ABL::ShowValue(m_lines[L_AZIMUTH], model->GetAzimuth());
    ABL::ShowValue(m_lines[L_HDIST], model->GetHorizontalDistance());
    ABL::ShowValue(m_lines[L_GRADE], gradeOfZenith(model->GetGrade()));
    ABL::ShowValue(m_lines[L_DHEIGHT], model->GetHeightDifference());
    ABL::ShowValue(m_lines[L_RADIUS], model->GetRadius());
    // Comes after the selectors are set, since it reads what they have chosen, and before
    // BuildLines, which needs the stored method found here.
    ShowStoredDefinition();
    BuildLines(0);
    GUI::StandardDialogC::RefreshControls();
}

// Takes names, points and values from the lines, including those not shown, so entries made for
// another method are kept. Task, mode and method are not taken here: their handlers have written
// them to the model already.
void DefRefMainPageDialogC::UpdateData()
{
    RefLineModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const auto takeName = [&](STO::ManageReferenceCtrlC* selector, bool (RefLineModelC::*get)(StringC&) const,
                              void (RefLineModelC::*set)(const StringC&)) {
        const StringC chosen = GetFeatureIdText(selector->GetSelectedPoint());
        StringC kept;
        (void)(model->*get)(kept);
        // The mark is set only for a different name, though the name is written back in either
        // case.
        if (chosen != kept) {
            model->Modified(true);
        }
        (model->*set)(chosen);
    };
    takeName(GetStoredLineCtrl(), &RefLineModelC::GetStoredLineName, &RefLineModelC::SetStoredLineName);
    takeName(GetStoredArcCtrl(), &RefLineModelC::GetStoredArcName, &RefLineModelC::SetStoredArcName);
    const auto takePoint = [&](L line, bool (RefLineModelC::*get)(RefLineModelC::PointEntryT&) const,
                               void (RefLineModelC::*set)(const RefLineModelC::PointEntryT&)) {
        const ABL::DataManagementPointCtrlC* points = PointLine(line);
        RefLineModelC::PointEntryT entry;
        (void)(model->*get)(entry);
        // Compared in the form with the flag, the same form RefreshControls selects by. The entry
        // is stored even when the text is equal, so the reference in it is the line's current one.
        const StringC exact = points->GetSelectedPointStr(true);
        if (exact != entry.textWithFlag) {
            model->Modified(true);
        }
        (model->*set)({points->GetSelectedPointStr(false), exact, points->GetSelectedPoint()});
    };
    // A database error at one point leaves the entries of the points after it as they were in the
    // model.
    InJob([&] {
        takePoint(L_START, &RefLineModelC::GetStartEntry, &RefLineModelC::SetStartEntry);
        takePoint(L_SECOND, &RefLineModelC::GetSecondEntry, &RefLineModelC::SetSecondEntry);
        takePoint(L_END, &RefLineModelC::GetEndEntry, &RefLineModelC::SetEndEntry);
    });
    take(m_lines[L_AZIMUTH], *model, &RefLineModelC::GetAzimuth, &RefLineModelC::SetAzimuth);
    take(m_lines[L_HDIST], *model, &RefLineModelC::GetHorizontalDistance, &RefLineModelC::SetHorizontalDistance);
    // The one value that line and model hold differently, hence the conversion from ratio to
    // zenith angle.
    take(m_lines[L_GRADE], *model, &RefLineModelC::GetGrade, &RefLineModelC::SetGrade, zenithOfGrade);
    take(m_lines[L_DHEIGHT], *model, &RefLineModelC::GetHeightDifference, &RefLineModelC::SetHeightDifference);
    take(m_lines[L_RADIUS], *model, &RefLineModelC::GetRadius, &RefLineModelC::SetRadius);
    GUI::StandardDialogC::UpdateData();
}

void DefRefMainPageDialogC::OnTaskChanged(unsigned short event, unsigned long)
{
    RefLineModelC* model = Model();
    if (event != EVENT_CHANGED || model == nullptr) {
        return;
    }
    const auto task = static_cast<int32_t>(selectedValue(m_lines[L_TASK]));
    // The event also comes with a choice equal to the model's; comparing keeps that from marking
    // the model as modified. The lines are rebuilt in both cases.
    if (task != model->GetTask()) {
        model->SetTask(task);
        model->Modified(true);
    }
    // Lines and arcs have separate selectors, so in stored mode the definition chosen for the new
    // task is read before its lines are laid out.
    ShowStoredDefinition();
    BuildLines(0);
}

void DefRefMainPageDialogC::OnModeChanged(unsigned short event, unsigned long)
{
    RefLineModelC* model = Model();
    if (event != EVENT_CHANGED || model == nullptr) {
        return;
    }
    const auto mode = static_cast<uint32_t>(selectedValue(m_lines[L_MODE]));
    if (mode != model->GetDefinitionMode()) {
        model->SetDefinitionMode(mode);
        model->Modified(true);
    }
    // On a change to stored mode the chosen definition has to be read first, because its method
    // decides the lines; for a new definition this call does nothing.
    ShowStoredDefinition();
    BuildLines(0);
}

void DefRefMainPageDialogC::OnLineMethodChanged(unsigned short event, unsigned long)
{
    RefLineModelC* model = Model();
    if (event != EVENT_CHANGED || model == nullptr) {
        return;
    }
    const auto method = static_cast<int32_t>(selectedValue(m_lines[L_LINE_METHOD]));
    // Unlike task and mode, an equal method ends here without a rebuild.
    if (method != model->GetLineMethod()) {
        model->SetLineMethod(method);
        model->Modified(true);
        BuildLines(2);
    }
}

void DefRefMainPageDialogC::OnArcMethodChanged(unsigned short event, unsigned long)
{
    RefLineModelC* model = Model();
    if (event != EVENT_CHANGED || model == nullptr) {
        return;
    }
    const auto method = static_cast<int32_t>(selectedValue(m_lines[L_ARC_METHOD]));
    if (method != model->GetArcMethod()) {
        model->SetArcMethod(method);
        model->Modified(true);
        // The arc method and the start point stay in slots 0 and 1. From radius to three points,
        // slots 2 and 3 change from end and radius to second and end.
        BuildLines(2);
    }
}

// Serves both selectors. The chosen name is not written to the model here but by UpdateData. No
// test for a model is needed, as both calls below return without one.
void DefRefMainPageDialogC::OnStoredChanged(unsigned short event, unsigned long)
{
    if (event != EVENT_CHANGED) {
        return;
    }
    ShowStoredDefinition();
    BuildLines(1);
}

// Hands the current definition to the map page. Points and values come from the lines, so entries
// that UpdateData has not yet taken are included; task, mode and the method of a new definition
// come from the model, which the handlers keep current.
void DefRefMainPageDialogC::PassToMapPage()
{
    const RefLineModelC* model = Model();
    if (model == nullptr || m_mapModel == nullptr) {
        return;
    }
    const bool stored = model->GetDefinitionMode() == RefLineModelC::MODE_STORED;
    m_mapModel->SetPlotMode(stored);
    m_mapModel->SetManageKind(model->IsArcTask() ? STO::MK_ARCS : STO::MK_LINES);
    // The points are cleared first, since the branches below set only those the method uses.
    // Otherwise a second point from an earlier arc by three points would remain for an arc by
    // radius.
    m_mapModel->SetStartPt({});
    m_mapModel->SetEndPt({});
    m_mapModel->SetSecondPt({});
    // Turns the id of an editable value line into that of its stored counterpart: L_GRADE + offset
    // is L_STORED_GRADE in stored mode and L_GRADE itself otherwise.
    const int offset = stored ? L_STORED_AZIMUTH - L_AZIMUTH : 0;
    const auto value = [&](int line) { return ABL::ValueOf(m_lines[line + offset]); };
    // A stored point line holds just the id as text, so the reference kept when the definition was
    // read is passed instead.
    const auto point = [&](L line, const ODM::DbTechnicalPointRefC& storedPoint) {
        return stored ? storedPoint : PointLine(line)->GetSelectedPoint();
    };
    if (model->IsArcTask()) {
        const int32_t method = stored ? m_storedArcMethod : model->GetArcMethod();
        m_mapModel->SetArcMethod(ArcsC::RefArcMethodT(method));
        if (method == ArcsC::RAM_THREE_POINTS) {
            m_mapModel->SetStartPt(point(L_START, m_storedStart));
            m_mapModel->SetSecondPt(point(L_SECOND, m_storedSecond));
            m_mapModel->SetEndPt(point(L_END, m_storedEnd));
        } else if (method == ArcsC::RAM_RADIUS) {
            m_mapModel->SetStartPt(point(L_START, m_storedStart));
            m_mapModel->SetEndPt(point(L_END, m_storedEnd));
            m_mapModel->SetRadius(value(L_RADIUS));
        }
    } else {
        // Any task that is not an arc task is passed on as a line.
        const int32_t method = stored ? m_storedLineMethod : model->GetLineMethod();
        m_mapModel->SetLineMethod(LinesC::RefLineMethodT(method));
        if (method == LinesC::RLM_TWO_POINTS) {
            m_mapModel->SetStartPt(point(L_START, m_storedStart));
            m_mapModel->SetEndPt(point(L_END, m_storedEnd));
        } else if (method == LinesC::RLM_GRADE || method == LinesC::RLM_HEIGHT_DIFF) {
            m_mapModel->SetStartPt(point(L_START, m_storedStart));
            m_mapModel->SetAzimuth(value(L_AZIMUTH));
            m_mapModel->SetHDistGrid(value(L_HDIST));
            if (method == LinesC::RLM_GRADE) {
                // The grade lines of both modes show a ratio, and the map page's model takes the
                // zenith angle.
                m_mapModel->SetGrade(zenithOfGrade(value(L_GRADE)));
            } else {
                m_mapModel->SetDHeight(value(L_DHEIGHT));
            }
        }
    }
    const GUI::BaseCtrlC* focus = GetFocusCtrl();
    using FieldT = STO::ManageReferenceNewEditModelC;
    // Only the editable point lines count; with the focus on any other line the field is FPF_NONE.
    // TakeFromMapPage uses the field to put the focus back.
    m_mapModel->SetFocusedPointField(focus == m_lines[L_START]    ? FieldT::FPF_START
                                     : focus == m_lines[L_SECOND] ? FieldT::FPF_SECOND
                                     : focus == m_lines[L_END]    ? FieldT::FPF_END
                                                                  : FieldT::FPF_NONE);
}

// Brings the points of the map page back into the point lines. The model is not changed directly;
// UpdateData takes the new choices later.
void DefRefMainPageDialogC::TakeFromMapPage()
{
    if (m_mapModel == nullptr) {
        return;
    }
    const std::pair<L, ODM::DbTechnicalPointRefC> points[] = {
        {L_START, m_mapModel->GetStartPt()}, {L_SECOND, m_mapModel->GetSecondPt()}, {L_END, m_mapModel->GetEndPt()}};
    InJob([&] {
        for (const auto& [line, point] : points) {
            // A null point means the map page has none for this place, and the line keeps its
            // choice.
            if (!point.IsNull()) {
                (void)PointLine(line)->SelectedPointRef(point); // a point the line lacks leaves its choice
            }
        }
    });
    // Indexed by the focused point field, so the order must match the values of FPF_NONE,
    // FPF_START, FPF_SECOND and FPF_END, counted from 0. L_COUNT stands for no line.
    const L focused[] = {L_COUNT, L_START, L_SECOND, L_END};
    const L line = focused[m_mapModel->GetFocusedPointField()];
    if (line != L_COUNT && m_lines[line]->IsAdded()) {
        (void)SetFocusCtrl(m_lines[line]); // a shown line takes the focus
    }
}

// ---- The input checks ----

bool DefRefMainPageDialogC::ArcPointsCollinear() const
{
    // The order start, second, end matters: the points reach Create below as at[0], at[1] and
    // at[2].
    const std::vector<ODM::DbTechnicalPointRefC> points = {PointLine(L_START)->GetSelectedPoint(),
                                                           PointLine(L_SECOND)->GetSelectedPoint(),
                                                           PointLine(L_END)->GetSelectedPoint()};
    std::vector<GMP::Point3DC> places;
    bool geographic = false;
    if (!FetchDefinitionPoints(points, places, geographic)) {
        return false; // the completion reports what cannot be built
    }
    // A trial arc, built to learn whether the three points lie on one straight line and then
    // dropped. Any other failure gives false here.
    GMP::CircularArcC arc;
    return STO::ConstructInPlane(arc, places, geographic, [&](const std::vector<GMP::Point3DC>& at) {
               return arc.Create(at[0], at[1], at[2]);
           }) == GMP::GMP_E_COLLINEAR;
}

// Returns 0 for input that can be used, 1 after a message shown here, with `failed` set to the
// line to correct, and 2 without a model. A verdict of CheckPoints other than 0 is passed on as it
// is.
GUI::InputValidationC::ResultT DefRefMainPageDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    using ResultT = GUI::InputValidationC::ResultT;
    failed = nullptr;
    const RefLineModelC* model = Model();
    if (model == nullptr) {
        return ResultT(2);
    }
    const bool arc = model->IsArcTask();
    if (model->GetDefinitionMode() == RefLineModelC::MODE_STORED) {
        STO::ManageReferenceCtrlC* selector = arc ? GetStoredArcCtrl() : GetStoredLineCtrl();
        // For a stored definition it is enough that one is chosen; the editable lines are not
        // checked in this mode.
        if (!selector->GetSelectedPoint().IsNull()) {
            return ResultT(0);
        }
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_STORED, 0)); // acknowledged only
        failed = selector;
        return ResultT(1);
    }
    // The input is gathered whatever the method is, unused points and radius included; kind and
    // method tell CheckPoints what applies.
    STO::RefLineInputT input;
    input.kind = arc ? STO::MK_ARCS : STO::MK_LINES;
    input.method = arc ? model->GetArcMethod() : model->GetLineMethod();
    input.start = PointLine(L_START)->GetSelectedPoint();
    input.second = PointLine(L_SECOND)->GetSelectedPoint();
    input.end = PointLine(L_END)->GetSelectedPoint();
    input.radius = ABL::ValueOf(m_lines[L_RADIUS]);
    const STO::RefLineDefinitionC::VerdictT verdict = STO::RefLineDefinitionC::CheckPoints(input);
    if (verdict.result != 0) {
        // A verdict about the radius points to the radius line and one without focus to no line;
        // any other goes to the start point, whichever point it concerns.
        failed = verdict.focus == STO::RIL_RADIUS  ? m_lines[L_RADIUS]
                 : verdict.focus == STO::RIL_NONE ? nullptr
                                                  : m_lines[L_START];
        return ResultT(verdict.result);
    }
    // Comes last, so the points are fetched and a trial arc is built only after CheckPoints has
    // accepted the input.
    if (arc && model->GetArcMethod() == RefLineModelC::AM_THREE_POINTS && ArcPointsCollinear()) {
        showApplication(5404, 164, 165);
        failed = m_lines[L_START];
        return ResultT(1);
    }
    return ResultT(0);
}

// ---- The controller ----

DefRefMainPageControllerC::DefRefMainPageControllerC(GUI::ControllerC* parent, RefLineModelC* model,
                                                     STO::ManageReferenceNewEditModelC* mapModel)
{
    // Set before the dialog is made, as the dialog takes its text application from this
    // controller.
    if (parent != nullptr) {
        SetTxtApplicationId(parent->GetTxtApplicationId());
    }
    (void)SetModel(model); // a controller takes any model
    m_dialog = new DefRefMainPageDialogC(this, model, mapModel);
    if (AddDialog(DIALOG_ID, m_dialog, true)) {
        (void)SetActiveDialog(DIALOG_ID, false); // added just above
    }
    const long app = GetTxtApplicationId();
    SetFunctionKey(GUI::FK_F4, GUI::FKDef(app, TOK_KEY_OFFSETS, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF2, GUI::FKDef(app, DEF_REF_MAIN_PAGE_TOK_KEY_CONFIG, GUI::FKDef::FLAG_ENABLED, this));
}

void DefRefMainPageControllerC::OnInitController()
{
    GUI::ControllerC::OnInitController();
    // If the application is not available yet, nothing is added and OnSHF2Pressed tries again.
    AddConfigController();
}

void DefRefMainPageControllerC::AddConfigController()
{
    RefLineModelC* model = Model();
    auto* application = dynamic_cast<RefLineApplC*>(GetAppBaseHost());
    // Can be called repeatedly: a settings controller already present is kept, so there is at most
    // one under this id.
    if (model == nullptr || application == nullptr || GetController(CONFIG_CONTROLLER_ID) != nullptr) {
        return;
    }
    GUI::ControllerC* config = application->CreateConfigController(model->GetConfiguration(), false);
    // A controller that AddController refuses still belongs to this method and is deleted here.
    if (config != nullptr && !AddController(CONFIG_CONTROLLER_ID, config, false)) {
        delete config;
    }
}

GUI::InputValidationC::ResultT DefRefMainPageControllerC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    failed = nullptr;
    // Without a dialog the result is 2, the same as the dialog gives without a model.
    return m_dialog != nullptr ? m_dialog->ValidateInput(failed) : GUI::InputValidationC::ResultT(2);
}

void DefRefMainPageControllerC::OnF4Pressed()
{
    RefLineModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    // The offsets screen is made when it is first asked for; while it is present, a further press
    // shows the same one again.
    if (GetController(OFFSETS_CONTROLLER_ID) == nullptr) {
        auto* offsets = new RefOffsetControllerC(this, model);
        if (!AddController(OFFSETS_CONTROLLER_ID, offsets, false)) {
            delete offsets;
            return;
        }
    }
    // Added above. The offsets screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(OFFSETS_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void DefRefMainPageControllerC::OnSHF2Pressed()
{
    if (Model() == nullptr) {
        return;
    }
    // Normally the controller is there since OnInitController and this call changes nothing;
    // otherwise it is made now.
    AddConfigController();
    // None made: nothing to show. The settings screen has keys of its own: this screen's are not offered on it.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

} // namespace REF
