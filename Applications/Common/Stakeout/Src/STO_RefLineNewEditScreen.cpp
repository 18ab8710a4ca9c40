/*
 * Runs the new/edit screen: an input page with name, method and value lines, a map page, and the
 * key that stores the result. The lines hold what the user enters and the model carries it between
 * the pages: leaving the input page copies the lines to the model, and coming back shows the map's
 * picks in the lines. Storing checks the lines, builds the working feature, and then creates it in
 * the job or renames the stored one. The method last kept is read before the pages are made,
 * because the method line is preset from the model.
 */
#include "STO_RefLineNewEditScreen.h"

#include "STO_DbErrorReport.h"
#include "STO_RefLineMapView.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_CircularArc.h"
#include "GMP_Polyline2D.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DMSettings.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Config.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace STO {

namespace {

using LinesC = ManageReferenceLinesAccessorC;
using ArcsC = ManageReferenceArcsAccessorC;

constexpr unsigned short REF_LINE_NEW_EDIT_SCREEN_TEXT_APP = 10005;
constexpr unsigned short TOK_NAME = 194;
constexpr unsigned short TOK_METHOD = 7461;
constexpr unsigned short TOK_START = 182;
constexpr unsigned short TOK_END = 183;
constexpr unsigned short TOK_AZIMUTH_BEARING = 4021;
constexpr unsigned short TOK_AZIMUTH = 5543;
constexpr unsigned short TOK_HDIST = 184;
constexpr unsigned short TOK_GRADE = 206;
constexpr unsigned short TOK_DHEIGHT = 6597;
constexpr unsigned short TOK_SECOND = 186;
constexpr unsigned short TOK_RADIUS = 6689;
constexpr unsigned short TOK_TAB_INPUT = 187;
constexpr unsigned short TOK_TAB_MAP = 5542;
constexpr unsigned short REF_LINE_NEW_EDIT_SCREEN_TOK_STORE = 6497;
constexpr unsigned short TOK_POINT_GONE = 5413;
constexpr long NAME_CHARS = 16;
// The horizontal angle format whose azimuth line says "bearing".
constexpr long FORMAT_BEARING = 3;
constexpr long POINT_SORT_ORDER = 4;
constexpr unsigned short EVENT_CHANGED = 1;
constexpr long RESULT_STORED = 1;
constexpr long DIALOG_ID = 1;

// Pairs the text shown in the method list with the method it stands for. The method doubles as the
// id of the list entry, so GetShownMethod can return the selected id as it is.
struct MethodEntryT {
    unsigned short token;
    int method;
};
constexpr MethodEntryT LINE_METHODS[] = {{188, LinesC::RLM_TWO_POINTS}, {189, LinesC::RLM_GRADE},
                                         {190, LinesC::RLM_HEIGHT_DIFF}};
constexpr MethodEntryT ARC_METHODS[] = {{192, ArcsC::RAM_RADIUS}, {193, ArcsC::RAM_THREE_POINTS}};

// The lines each method shows after the name and method lines.
std::vector<RefInputLineT> linesOfMethod(bool arc, int method)
{
    if (arc) {
        // Any arc method but three points gets the radius lines, just as any line method but the
        // two named below gets start and end, so an unset method still has a layout.
        return method == ArcsC::RAM_THREE_POINTS ? std::vector{RIL_START, RIL_SECOND, RIL_END}
                                                 : std::vector{RIL_START, RIL_END, RIL_RADIUS};
    }
    switch (method) {
    case LinesC::RLM_GRADE: return {RIL_START, RIL_AZIMUTH, RIL_HDIST, RIL_GRADE};
    case LinesC::RLM_HEIGHT_DIFF: return {RIL_START, RIL_AZIMUTH, RIL_HDIST, RIL_DHEIGHT};
    default: return {RIL_START, RIL_END};
    }
}

GUI::ComboLineCtrlC* valueLine(RefInputLineT id, GUI::ComboLineCtrlC::InputControlT kind, unsigned short token)
{
    // The line starts outside the dialog: the caller keeps it in m_lines, and AddCtrl brings it in
    // at once or when Layout needs it.
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(token, REF_LINE_NEW_EDIT_SCREEN_TEXT_APP);
    return line;
}

// Whether `point` is a point of the job that is not deleted.
bool isValidPoint(const ODM::DbTechnicalPointRefC& point)
{
    // A null reference cannot be followed, so it is settled before a transaction is opened.
    if (point.IsNull()) {
        return false;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        // The lowest status bit marks a deleted point: a status of 6 passes, a status of 7 does
        // not.
        const bool valid = (point->GetStatus() & 0x1) == 0;
        transaction.Commit();
        return valid;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // not in the job
        return false;
    }
}

// `chooser` takes `point`; false when it does not list it (or the job
// cannot be read: logged).
bool choose(ABL::DataManagementPointCtrlC& chooser, const ODM::DbTechnicalPointRefC& point)
{
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const bool chosen = chooser.SelectedPointRef(point);
        transaction.Commit();
        return chosen;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error);
        return false;
    }
}

// The grade line holds a ratio (rise over run); the definition keeps the
// slope as a vertical angle from the zenith.
double zenithOfGrade(double ratio)
{
    // A level line has ratio 0 and the angle pi/2. A rise of 1 in 1 gives pi/2 - pi/4 = 0.785 and
    // a fall of 1 in 1 gives 2.356, so the steeper the rise, the smaller the angle.
    return std::numbers::pi / 2 - std::atan(ratio);
}

double gradeOfZenith(double zenith)
{
    // The inverse of zenithOfGrade: an angle of pi/4 gives tan(pi/4) = 1 again, and pi/2 gives 0.
    return std::tan(std::numbers::pi / 2 - zenith);
}

} // namespace

// ---- The input page ----

ManageNewEditInputDlgC::ManageNewEditInputDlgC(ManageReferenceNewEditModelC* model)
    : m_methodObserver(&ManageNewEditInputDlgC::OnMethodChanged, this)
{
    SetTxtApplicationId(REF_LINE_NEW_EDIT_SCREEN_TEXT_APP);
    (void)SetModel(model); // the page takes the screen's model
    // The model must not be null: it is read here and in MakeLines without a test.
    const bool arc = model->GetManageKind() == MK_ARCS;
    const bool stored = !model->GetNewMode();
    SetHelpTok(arc ? (stored ? 181 : 180) : (stored ? 178 : 177));
    // The lines have to exist before Layout, which asks the method line for its choice and then
    // adds the lines of that method.
    MakeLines();
    Layout();
}

ManageNewEditInputDlgC::~ManageNewEditInputDlgC()
{
    // The observer calls back into this dialog, so it is detached before any line is deleted.
    m_methodObserver.Detach();
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line != nullptr && !line->IsAdded()) {
            delete line; // a line the layout took out; the dialog deletes the others
        }
    }
}

bool ManageNewEditInputDlgC::IsArc() const
{
    const ManageReferenceNewEditModelC* model = Model();
    return model != nullptr && model->GetManageKind() == MK_ARCS;
}

void ManageNewEditInputDlgC::RememberFirstPoints()
{
    const ManageReferenceNewEditModelC* model = Model();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ABL::DMPointFilterSettingC filter;
        // The start and end choosers are made with the same restriction, so the points found here
        // are of the kind they list.
        filter.SetNoNonePoints(true);
        filter.SetSortOrder(POINT_SORT_ORDER);
        ABL::PointListIteratorC points(model->GetDatabase(), &filter, false);
        // The later references fall back on the earlier ones when points run out: a single point
        // fills all three, and two points A and B give A, B, B.
        m_first = m_second = m_third = points.GetCurrentPointRef();
        if (points.Advance()) {
            m_second = m_third = points.GetCurrentPointRef();
            if (points.Advance()) {
                m_third = points.GetCurrentPointRef();
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the choosers keep their own first point
    }
}

void ManageNewEditInputDlgC::MakeLines()
{
    ManageReferenceNewEditModelC* model = Model();
    const bool arc = IsArc();
    const bool stored = !model->GetNewMode();

    GUI::ComboLineCtrlC* name = valueLine(RIL_NAME, GUI::ComboLineCtrlC::IC_String, TOK_NAME);
    name->GetStringInputCtrl()->SetCharsCountMax(NAME_CHARS);
    if (stored && model->GetFeature() != nullptr) {
        name->GetStringInputCtrl()->SetValueStr(StringC(model->GetFeature()->GetFeatureId()));
    }
    m_lines[RIL_NAME] = name;
    (void)AddCtrl(name); // new lines with ids of their own: never refused
    (void)InsertEmptyLineHalf();

    GUI::ComboLineCtrlC* method = valueLine(RIL_METHOD, GUI::ComboLineCtrlC::IC_ComboBox, TOK_METHOD);
    for (const MethodEntryT& entry : arc ? std::span<const MethodEntryT>(ARC_METHODS)
                                         : std::span<const MethodEntryT>(LINE_METHODS)) {
        (void)method->GetComboBoxCtrl()->AddItemTok(entry.token, REF_LINE_NEW_EDIT_SCREEN_TEXT_APP, entry.method); // ids of their own
    }
    // The model holds the method last kept for this kind, which is right for a new object; a
    // stored one has its method in its own record, read below.
    int preset = model->GetMethod();
    if (stored && model->GetFeature() != nullptr) {
        try {
            ODM::DbGenericResultC* block = model->GetFeature()->GetGenericResult("");
            preset = arc ? int(ArcsC(block).GetMethod()) : int(LinesC(block).GetMethod());
        } catch (const ODM::DbErrorC& error) {
            GBL::LogDbError(__FILE__, __LINE__, error); // the model's method stands
        }
        (void)method->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    }
    (void)method->GetComboBoxCtrl()->SetSelectedId(preset); // no such method: the first entry
    m_lines[RIL_METHOD] = method;
    (void)AddCtrl(method);
    (void)InsertEmptyLineHalf();
    // Attached after the preset is selected, so that selecting it does not call Layout while most
    // of the lines are still missing.
    m_methodObserver.Attach(method->GetSubject());

    if (!stored) {
        RememberFirstPoints();
    }
    ABL::DMSettingsC withCoordinates;
    withCoordinates.GetPointFilterSetting().SetNoNonePoints(true);
    const ABL::DMSettingsC anyPoint;
    const auto chooser = [&](RefInputLineT id, unsigned short token, const ABL::DMSettingsC& settings,
                             const ODM::DbTechnicalPointRefC& preset) {
        auto* line = new ABL::DataManagementPointCtrlC(model->GetDatabase(), &settings);
        line->SetId(id);
        line->SetTextTok(token, REF_LINE_NEW_EDIT_SCREEN_TEXT_APP);
        if (stored) {
            (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
        } else if (!preset.IsNull()) {
            (void)choose(*line, preset); // a point the list lacks: its first stays
        }
        m_lines[id] = line;
    };
    // The end preset follows the method selected now: three points take the first, second and
    // third point of the job in turn, while the other methods end at the second. A later change of
    // method does not choose again.
    const bool threePoints = arc && preset == ArcsC::RAM_THREE_POINTS;
    chooser(RIL_START, TOK_START, withCoordinates, m_first);
    chooser(RIL_END, TOK_END, withCoordinates, threePoints ? m_third : m_second);
    // The second point is offered with default settings, so its list is not narrowed in the way
    // those of start and end are.
    chooser(RIL_SECOND, TOK_SECOND, anyPoint, m_second);

    const unsigned short azimuthToken =
        GUI::ConfigC::GetFormatAngleHoriz() == FORMAT_BEARING ? TOK_AZIMUTH_BEARING : TOK_AZIMUTH;
    // The value lines are made for every method, shown or not. Layout can then swap them without
    // making new ones, and a value typed under one method is still there when the user returns to
    // it.
    m_lines[RIL_AZIMUTH] = valueLine(RIL_AZIMUTH, GUI::ComboLineCtrlC::IC_Bearing, azimuthToken);
    m_lines[RIL_HDIST] = valueLine(RIL_HDIST, GUI::ComboLineCtrlC::IC_Distance, TOK_HDIST);
    m_lines[RIL_HDIST]->GetValueInputCtrl()->SetRangeStd(0.05, 1000.0);
    m_lines[RIL_GRADE] = valueLine(RIL_GRADE, GUI::ComboLineCtrlC::IC_Grade, TOK_GRADE);
    m_lines[RIL_DHEIGHT] = valueLine(RIL_DHEIGHT, GUI::ComboLineCtrlC::IC_Distance, TOK_DHEIGHT);
    m_lines[RIL_DHEIGHT]->GetValueInputCtrl()->SetRangeStd(-100.0, 100.0);
    m_lines[RIL_RADIUS] = valueLine(RIL_RADIUS, GUI::ComboLineCtrlC::IC_Distance, TOK_RADIUS);
    // The range reaches below zero because the sign is part of the definition: the map passes it
    // on as a flag beside the size.
    m_lines[RIL_RADIUS]->GetValueInputCtrl()->SetRangeStd(-10000.0, 10000.0);
    if (!stored) {
        m_lines[RIL_HDIST]->GetValueInputCtrl()->SetValueStd(100.0);
        m_lines[RIL_RADIUS]->GetValueInputCtrl()->SetValueStd(100.0);
    }
    for (RefInputLineT id : {RIL_AZIMUTH, RIL_HDIST, RIL_GRADE, RIL_DHEIGHT, RIL_RADIUS}) {
        if (stored) {
            (void)m_lines[id]->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
        }
    }
    m_firstBuild = false;
}

int ManageNewEditInputDlgC::GetShownMethod() const
{
    return static_cast<int>(m_lines[RIL_METHOD]->GetComboBoxCtrl()->GetSelectedId());
}

void ManageNewEditInputDlgC::Layout()
{
    const bool arc = IsArc();
    const int method = GetShownMethod();
    if (method == m_layout) {
        return;
    }
    // A line that both methods use, such as the start, is taken out and added again. The focus is
    // therefore noted first and given back if its line is in the new layout.
    GUI::BaseCtrlC* focused = GetFocusCtrl();
    BeginDraw();
    // Zero means that no method's lines have been added yet, so there is nothing to take out.
    if (m_layout != 0) {
        // Lines taken out stay in m_lines and belong to this class until they are added again; the
        // destructor deletes those still out at the end.
        for (RefInputLineT id : linesOfMethod(arc, m_layout)) {
            (void)RemoveCtrl(m_lines[id]); // shown by the layout before
        }
    }
    m_layout = method;
    for (RefInputLineT id : linesOfMethod(arc, m_layout)) {
        (void)AddCtrl(m_lines[id]); // not in the dialog: never refused
    }
    if (focused != nullptr && focused->IsAdded()) {
        (void)SetFocusCtrl(focused); // the line the user was on keeps the focus
    }
    EndDraw();
}

void ManageNewEditInputDlgC::OnMethodChanged(unsigned short event, unsigned long)
{
    if (event == EVENT_CHANGED) {
        Layout();
    }
}

ABL::DataManagementPointCtrlC* ManageNewEditInputDlgC::Chooser(RefInputLineT id) const
{
    // The cast gives null for a line that holds no point, and RefreshControls relies on that to
    // pass over the value lines.
    return dynamic_cast<ABL::DataManagementPointCtrlC*>(m_lines[id]);
}

ODM::DbTechnicalPointRefC ManageNewEditInputDlgC::ChosenPoint(RefInputLineT id) const
{
    const ABL::DataManagementPointCtrlC* chooser = Chooser(id);
    return chooser != nullptr ? chooser->GetSelectedPoint() : ODM::DbTechnicalPointRefC();
}

double ManageNewEditInputDlgC::ValueOf(RefInputLineT id) const
{
    return m_lines[id]->GetValueInputCtrl()->GetValueStd();
}

RefLineInputT ManageNewEditInputDlgC::InputFromLines() const
{
    const ManageReferenceNewEditModelC* model = Model();
    RefLineInputT input;
    input.kind = model->GetManageKind();
    input.method = GetShownMethod();
    input.stored = model->GetFeatureRef();
    input.application = model->GetApplicationRef();
    input.name = m_lines[RIL_NAME]->GetStringInputCtrl()->GetValueStr();
    // A stored object's definition cannot be edited here, so only its name and identity are passed
    // on and the other fields stay as they were made.
    if (input.stored.IsNull()) {
        // Lines outside the layout are read as well, so these fields are filled whatever the
        // method is.
        input.start = ChosenPoint(RIL_START);
        input.second = ChosenPoint(RIL_SECOND);
        input.end = ChosenPoint(RIL_END);
        input.azimuth = ValueOf(RIL_AZIMUTH);
        input.hDistGrid = ValueOf(RIL_HDIST);
        input.grade = zenithOfGrade(ValueOf(RIL_GRADE));
        input.dHeight = ValueOf(RIL_DHEIGHT);
        input.radius = ValueOf(RIL_RADIUS);
    }
    return input;
}

bool ManageNewEditInputDlgC::StoredDefinitionToModel(ManageReferenceNewEditModelC& model) const
{
    // Both callers hold a transaction open around this call. Each false return comes before the
    // first setter, so the model then keeps the values it had.
    ODM::DbFeatureC* feature = model.GetFeature();
    if (feature == nullptr) {
        return false;
    }
    const auto* polyline = dynamic_cast<const GMP::Polyline2DC*>(feature->GetGeometry().Get());
    GMP::RefCountPtrC<GMP::SegmentC> segment;
    // The first segment alone is looked at. A line needs it just to be there and takes its
    // definition from the record, while an arc also takes its ends and radius from it.
    if (polyline == nullptr || polyline->GetSegmentCount() < 1 || GMP::Failed(polyline->GetSegment(0, segment))) {
        return false;
    }
    ODM::DbGenericResultC* block = feature->GetGenericResult("");
    if (model.GetManageKind() == MK_LINES) {
        const LinesC record(block);
        model.SetLineMethod(record.GetMethod());
        model.SetStartPt(record.GetStartPt());
        model.SetEndPt(record.GetEndPt());
        model.SetAzimuth(record.GetAzimuth());
        model.SetHDistGrid(record.GetHDistGrid());
        model.SetGrade(record.GetGrade());
        model.SetDHeight(record.GetDHeight());
        return true;
    }
    const auto* arc = dynamic_cast<const GMP::CircularArcC*>(segment.Get());
    if (arc == nullptr) {
        return false;
    }
    const ArcsC record(block);
    model.SetArcMethod(record.GetMethod());
    // The ends go in as from and to, and the points come back in that order, which the indexes 0
    // and 1 below rely on.
    const GMP::Point3DC* const ends[] = {arc->GetFromPoint(), arc->GetToPoint()};
    const std::vector<ODM::DbTechnicalPointRefC> points =
        ABL::DBCommonFunctionsC::GetTechPointRefsFromPoint3DCs(ends, model.GetDatabase());
    model.SetStartPt(points[0]);
    model.SetEndPt(points[1]);
    model.SetSecondPt(record.GetSecondPt());
    model.SetRadius(arc->GetRadius());
    return true;
}

void ManageNewEditInputDlgC::OnInitDialog()
{
    RefreshControls();
    GUI::StandardDialogC::OnInitDialog();
}

void ManageNewEditInputDlgC::RefreshControls()
{
    ManageReferenceNewEditModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    if (model->GetNewMode()) {
        m_lines[RIL_NAME]->GetStringInputCtrl()->SetValueStr(model->GetNameForNew());
        // Counts the proposed name as a change. Apply then marks the model as modified, and
        // OnF1Pressed stores the new object even when the user types nothing.
        m_lines[RIL_NAME]->SetChangedByUser(true);
        GUI::StandardDialogC::RefreshControls();
        return;
    }
    // Stays false when the definition cannot be read; the value lines are then left alone and no
    // message about missing points appears.
    bool shown = false;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        shown = StoredDefinitionToModel(*model);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the name is shown all the same
    }
    if (model->GetFeature() != nullptr) {
        m_lines[RIL_NAME]->GetStringInputCtrl()->SetValueStr(StringC(model->GetFeature()->GetFeatureId()));
    }
    if (shown) {
        m_lines[RIL_AZIMUTH]->GetValueInputCtrl()->SetValueStd(model->GetAzimuth());
        m_lines[RIL_HDIST]->GetValueInputCtrl()->SetValueStd(model->GetHDistGrid());
        m_lines[RIL_GRADE]->GetValueInputCtrl()->SetValueStd(gradeOfZenith(model->GetGrade()));
        m_lines[RIL_DHEIGHT]->GetValueInputCtrl()->SetValueStd(model->GetDHeight());
        m_lines[RIL_RADIUS]->GetValueInputCtrl()->SetValueStd(model->GetRadius());
        bool allValid = true;
        for (const RefInputLineT id : linesOfMethod(IsArc(), m_layout)) {
            // The second point is also what a value line gets here, but that has no effect because
            // such a line is skipped by the chooser test.
            const ODM::DbTechnicalPointRefC point =
                id == RIL_START ? model->GetStartPt() : id == RIL_END ? model->GetEndPt() : model->GetSecondPt();
            ABL::DataManagementPointCtrlC* chooser = Chooser(id);
            if (chooser == nullptr) {
                continue;
            }
            // The order spares the chooser a null or deleted point. A point that passes the first
            // test may still be absent from the list, and its line is disabled all the same.
            const bool valid = isValidPoint(point) && choose(*chooser, point);
            (void)chooser->SetCtrlState(valid ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_Disabled);
            // One missing point is enough for the message, which comes once after the loop however
            // many are gone.
            allValid = allValid && valid;
        }
        if (!allValid) {
            (void)ABL::ShowMessage(ABL::MsgDefC(3, TOK_POINT_GONE, REF_LINE_NEW_EDIT_SCREEN_TEXT_APP, 162, 163, 2)); // acknowledged only
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

GUI::InputValidationC::ResultT ManageNewEditInputDlgC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    // Cleared first, so a caller can tell a result that names no line from one that does.
    failed = nullptr;
    ManageReferenceNewEditModelC* model = Model();
    if (model == nullptr) {
        return GUI::InputValidationC::ResultT(2);
    }
    const RefLineDefinitionC::VerdictT verdict = RefLineDefinitionC::Check(InputFromLines(), model->GetDatabase());
    if (verdict.focus != RIL_NONE) {
        failed = m_lines[verdict.focus];
    }
    return GUI::InputValidationC::ResultT(verdict.result);
}

void ManageNewEditInputDlgC::CopyToModel()
{
    ManageReferenceNewEditModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    // A stored object puts the map in plot mode, so its points cannot be replaced by picks.
    model->SetPlotMode(!model->GetNewMode());
    // The points are cleared before the read, so if a stored definition cannot be had, the model
    // does not go on holding points from an earlier copy.
    model->SetStartPt({});
    model->SetEndPt({});
    model->SetSecondPt({});
    model->SetCrsOfSecondPt({});
    model->SetCoordsOfSecondPt({});
    if (model->GetNewMode()) {
        const RefLineInputT input = InputFromLines();
        if (IsArc()) {
            model->SetArcMethod(ArcsC::RefArcMethodT(input.method));
        } else {
            model->SetLineMethod(LinesC::RefLineMethodT(input.method));
        }
        model->SetStartPt(input.start);
        model->SetEndPt(input.end);
        model->SetSecondPt(input.second);
        model->SetAzimuth(input.azimuth);
        model->SetHDistGrid(input.hDistGrid);
        // Already a zenith angle: InputFromLines has converted the ratio of the line.
        model->SetGrade(input.grade);
        model->SetDHeight(input.dHeight);
        model->SetRadius(input.radius);
    } else {
        try {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            (void)StoredDefinitionToModel(*model); // shown read-only: nothing else to copy
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            GBL::LogDbError(__FILE__, __LINE__, error);
        }
    }
    // The second point's position is copied only where the method uses that point; otherwise the
    // cleared system and coordinates stand.
    if (IsArc() && model->GetArcMethod() == ArcsC::RAM_THREE_POINTS && !model->GetSecondPt().IsNull()) {
        try {
            ABL::TransactionManagerC transaction;
            transaction.Begin(true, false);
            const SDI::PositionC position = model->GetSecondPt()->GetPosition();
            model->SetCrsOfSecondPt(position.GetCRS());
            model->SetCoordsOfSecondPt(position.GetCoords());
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            GBL::LogDbError(__FILE__, __LINE__, error);
        }
    }
    const GUI::BaseCtrlC* focus = GetFocusCtrl();
    // Tells the map which field the next pick fills. With the name, the method or a value line in
    // focus it is none, which the map page turns into the start.
    model->SetFocusedPointField(focus == m_lines[RIL_START]    ? ManageReferenceNewEditModelC::FPF_START
                                : focus == m_lines[RIL_SECOND] ? ManageReferenceNewEditModelC::FPF_SECOND
                                : focus == m_lines[RIL_END]    ? ManageReferenceNewEditModelC::FPF_END
                                                               : ManageReferenceNewEditModelC::FPF_NONE);
}

bool ManageNewEditInputDlgC::Apply()
{
    ManageReferenceNewEditModelC* model = Model();
    if (model == nullptr) {
        return false;
    }
    // The build takes its input from the model, so the lines are copied there first. This replaces
    // the model's points, so picks have to be in the choosers by now.
    CopyToModel();
    ODM::DbFeatureC* feature = model->GetFeature();
    if (feature == nullptr) {
        return false;
    }
    // A new name alone counts as a change, since the name is the one line of a stored object that
    // can be edited.
    const bool modified = model->IsModified() || m_lines[RIL_NAME]->GetChangedByUser();
    RefInputLineT focus = RIL_NONE;
    const StringC name = m_lines[RIL_NAME]->GetStringInputCtrl()->GetValueStr();
    if (!RefLineDefinitionC::Build(model->GetInput(name), *feature, focus)) {
        if (focus != RIL_NONE) {
            (void)SetFocusCtrl(m_lines[focus]); // a line of the layout: it takes the focus
        }
        return false;
    }
    model->Modified(modified);
    UpdateData();
    return true;
}

void ManageNewEditInputDlgC::ShowModelPoints()
{
    const ManageReferenceNewEditModelC* model = Model();
    // A stored object takes no picks from the map, so its choosers have nothing to catch up with.
    if (model == nullptr || !model->GetNewMode()) {
        return;
    }
    const std::pair<RefInputLineT, ODM::DbTechnicalPointRefC> points[] = {
        {RIL_START, model->GetStartPt()}, {RIL_END, model->GetEndPt()}, {RIL_SECOND, model->GetSecondPt()}};
    for (const auto& [id, point] : points) {
        if (!point.IsNull()) {
            (void)choose(*Chooser(id), point); // a point the list lacks leaves the choice
        }
    }
    // Indexed by the number of the field, so the order must follow FocusedPointFieldT: FPF_SECOND
    // is 2 and gives the line of the second point.
    const RefInputLineT focused[] = {RIL_NONE, RIL_START, RIL_SECOND, RIL_END};
    const RefInputLineT line = focused[model->GetFocusedPointField()];
    // The line may be outside the layout, as the second point's is for an arc by radius, and then
    // the focus stays where it is.
    if (line != RIL_NONE && m_lines[line]->IsAdded()) {
        (void)SetFocusCtrl(m_lines[line]); // a shown line takes the focus
    }
}

// ---- The input page's controller ----

ManageNewEditInputControllerC::ManageNewEditInputControllerC(ManageReferenceNewEditModelC* model)
    : m_dialog(new ManageNewEditInputDlgC(model))
{
    SetTxtApplicationId(REF_LINE_NEW_EDIT_SCREEN_TEXT_APP);
    (void)SetModel(model);
    (void)AddDialog(DIALOG_ID, m_dialog, true); // the controller's only dialog: never refused
}

void ManageNewEditInputControllerC::OnInitController()
{
    (void)SetActiveDialog(DIALOG_ID, true); // added by the constructor: never refused
}

// ---- The screen ----

ManageReferenceNewEditControllerC::ManageReferenceNewEditControllerC(ManageReferenceNewEditModelC* model)
{
    SetTxtApplicationId(REF_LINE_NEW_EDIT_SCREEN_TEXT_APP);
    (void)SetModel(model);
}

ManageNewEditInputDlgC* ManageReferenceNewEditControllerC::InputDialog() const
{
    // Null when the input page could not be added, so callers have to test the result.
    return m_input != nullptr ? m_input->GetInputDialog() : nullptr;
}

void ManageReferenceNewEditControllerC::ReadConfigSetData()
{
    ManageReferenceNewEditModelC* model = GetReferenceModel();
    ManageReferenceConfigSetC archive;
    archive.Load();
    // The archive keeps one method for lines and one for arcs, and the model takes the one of its
    // own kind.
    if (model->GetManageKind() == MK_ARCS) {
        model->SetArcMethod(archive.arcMethod);
    } else {
        model->SetLineMethod(archive.lineMethod);
    }
}

void ManageReferenceNewEditControllerC::SaveConfigSetData()
{
    const ManageReferenceNewEditModelC* model = GetReferenceModel();
    ManageReferenceConfigSetC archive;
    // Loaded before the change, so that storing an arc's method writes the line's method back as
    // it was, and the other way round.
    archive.Load();
    if (model->GetManageKind() == MK_ARCS) {
        archive.arcMethod = model->GetArcMethod();
    } else {
        archive.lineMethod = model->GetLineMethod();
    }
    if (!archive.Store()) {
        // Not fatal: the next new object proposes the method last kept.
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                 "Reference line archive (%lu, %lu) not stored: the methods are not kept\n",
                                 ManageReferenceConfigSetC::APPLICATION, ManageReferenceConfigSetC::ARCHIVE_PART);
    }
}

void ManageReferenceNewEditControllerC::OnInitController()
{
    ManageReferenceNewEditModelC* model = GetReferenceModel();
    // Has to come before the input page is made, whose constructor presets the method line from
    // the model.
    ReadConfigSetData();
    const bool arc = model->GetManageKind() == MK_ARCS;
    SetTitleTok(REF_LINE_NEW_EDIT_SCREEN_TEXT_APP, model->GetNewMode() ? (arc ? 176 : 174) : (arc ? 179 : 175));
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(REF_LINE_NEW_EDIT_SCREEN_TEXT_APP, REF_LINE_NEW_EDIT_SCREEN_TOK_STORE, GUI::FKDef::FLAG_ENABLED, this));
    m_input = new ManageNewEditInputControllerC(model);
    m_input->SetRunInTabbedDialog();
    if (!AddPage(m_input, TOK_TAB_INPUT)) {
        // A refused page still belongs to this method, so it is deleted here, and the null pointer
        // tells the other methods that there is none.
        delete m_input;
        m_input = nullptr;
    }
    m_map = new RefLineMapViewControllerC(model);
    m_map->SetRunInTabbedDialog();
    if (!AddPage(m_map, TOK_TAB_MAP)) {
        delete m_map;
        m_map = nullptr;
    }
}

bool ManageReferenceNewEditControllerC::OnPreSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous)
{
    // The lines are copied before the switch goes on, so the map page finds the current definition
    // in the model when its tab opens.
    if (page != m_input && InputDialog() != nullptr) {
        InputDialog()->CopyToModel();
    }
    return GUI::TabbedControllerC::OnPreSelectTab(page, previous);
}

void ManageReferenceNewEditControllerC::OnPostSelectTab(GUI::ControllerC* page, GUI::ControllerC* previous)
{
    // Picks made on the map are so far in the model alone; this brings them, and the field in
    // focus, back to the lines.
    if (page == m_input && InputDialog() != nullptr) {
        InputDialog()->ShowModelPoints();
    }
    GUI::TabbedControllerC::OnPostSelectTab(page, previous);
}

long ManageReferenceNewEditControllerC::ValidateInput()
{
    ManageNewEditInputDlgC* dialog = InputDialog();
    if (dialog == nullptr) {
        // Without an input page there is nothing to check, and a result other than 0 keeps
        // OnF1Pressed from storing.
        return 2;
    }
    GUI::BaseCtrlC* failed = nullptr;
    const long result = dialog->ValidateInput(failed);
    // The failing line is on the input page, so that page comes forward before the line gets the
    // focus; the key may have been pressed on the map.
    if (result != 0) {
        (void)SelectPage(PAGE_INPUT); // the first page: always there
        if (failed != nullptr) {
            (void)dialog->SetFocusCtrl(failed); // a shown line of the page
        }
    }
    return result;
}

bool ManageReferenceNewEditControllerC::UpdateMyData()
{
    return InputDialog() == nullptr || InputDialog()->Apply();
}

bool ManageReferenceNewEditControllerC::StoreInJob()
{
    ManageReferenceNewEditModelC* model = GetReferenceModel();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        // A new object enters the job as a whole, while for a stored one only the name is written,
        // taken from the working copy.
        if (model->GetNewMode()) {
            (void)ODM::DbFeatureC::CreateFeature(model->GetDatabase(), model->GetFeature()); // the job owns it
        } else if (model->GetFeatureRef().IsNull()) {
            return false;
        } else {
            model->GetFeatureRef()->SetFeatureId(model->GetFeature()->GetFeatureId());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ReportJobDbError(error, __FILE__, __LINE__);
    }
    return true;
}

void ManageReferenceNewEditControllerC::OnF1Pressed()
{
    ManageNewEditInputDlgC* dialog = InputDialog();
    if (dialog == nullptr) {
        return;
    }
    // On the map the latest picks are in the model alone. The check reads the lines, and Apply
    // copies the lines over the model, so without this step the picks would be lost.
    if (GetActivePage() != PAGE_INPUT) {
        dialog->ShowModelPoints();
    }
    // The check comes before the build, and both before the store, because StoreInJob writes what
    // the build has put into the working feature.
    if (ValidateInput() != 0 || !UpdateMyData()) {
        return;
    }
    // An object without changes is not written again, but the screen still closes with the same
    // result.
    if (GetReferenceModel()->IsModified() && !StoreInJob()) {
        return;
    }
    // The method is kept only at this point, so leaving the screen without storing does not change
    // what the next new object proposes.
    SaveConfigSetData();
    (void)Close(RESULT_STORED, false); // the management screen takes the stored name
}

} // namespace STO
