/*
 * Builds the read-only result pages and fills them from the model. The tabbed dialog creates its
 * pages by the system's kind and keeps one flag, parameters or deviations; F5 flips it and the
 * dialog has its pages load again. A page addresses its lines by id, so loading is a row of show
 * calls with the stored values, angles converted on the way. The scale differs: it has two line
 * objects under one id, of which one is in the page and the other is held back. Lines out of a
 * page belong to the page class, which must delete them itself.
 */
#include "DET_ResultPanel.h"

#include "DET_Kinds.h"

#include "DET_Helmert3dLines.h"
#include "DET_Texts.h"

#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"

namespace DET {

namespace {

constexpr unsigned short TITLE_VALUES = 66;
constexpr unsigned short TITLE_DEVIATIONS = 147;
constexpr unsigned short KEY_DEVIATIONS = 69;
constexpr unsigned short KEY_VALUES = 7954;
constexpr unsigned short KEY_PLAIN = 74;
constexpr unsigned short KEY_FRACTION = 68;
constexpr unsigned short TAB_PARAMETERS = 7348;
constexpr unsigned short TAB_ORIGIN = 75;
constexpr unsigned short TAB_POSITION = 6917;
constexpr unsigned short TAB_HEIGHT = 149;
constexpr long LINE_SCALE = 100;
// Angles come from the model in radians and are shown in arc seconds: 0.00001 shows as 2.06265.
constexpr double ARCSEC = Helmert3dLinesC::ARC_SECONDS_PER_RADIAN;
constexpr long DISTANCE_DECIMALS = 4;
constexpr long ANGLE_DECIMALS = 5;

// Null both without a transformation and when its parameters are of another type than P; the
// callers then show a default-constructed parameter set.
template <class P>
const P* parametersOf(const ODM::DbTransformationC* t)
{
    return t != nullptr ? dynamic_cast<const P*>(t->GetTransformationParameters()) : nullptr;
}

} // namespace

// Sets up only what the pages share; the derived constructors add the lines, and the values come
// with LoadFromModel.
ResultPageC::ResultPageC(unsigned short textAppId, DetCrdSysModelC* model, unsigned short help) : m_text(textAppId)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetHelpTok(help);
}

// Relies on m_plain telling which scale form is in the page. On a page without a scale line both
// pointers are null and the delete does nothing.
ResultPageC::~ResultPageC()
{
    delete (m_plain ? m_fraction : m_plainScale); // the form not shown is ours
}

// Creates a line that takes no focus, adds it to the page and records it in m_lines, where Line()
// finds it even while it is out of the page. Lines of kind IC_Value get the arc second mark as
// unit, so this kind is for angles.
GUI::ComboLineCtrlC* ResultPageC::addLine(long id, unsigned short label, int kind, long decimals)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::InputControlT(kind), -1e12, 1e12,
                                                  decimals);
    line->SetTextTok(label, m_text);
    if (kind == GUI::ComboLineCtrlC::IC_Value) {
        line->GetValueInputCtrl()->SetUnitStr(StringC(u"\""));
    }
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    (void)AddCtrl(line); // a line of its own id: never refused
    m_lines.push_back(line);
    return line;
}

// Makes both forms of the scale under the same id but adds just the fraction, in step with m_plain
// starting as false. Neither goes into m_lines: Line() picks between them by m_plain, and for that
// the id must be LINE_SCALE.
void ResultPageC::addScaleLine(long id)
{
    m_fraction = ABL::NewValueLine(id, 7356, GUI::ComboLineCtrlC::IC_Fraction, -999999.9999, 999999.9999, 4);
    m_fraction->SetTextTok(7356, m_text);
    (void)m_fraction->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    m_plainScale = ABL::NewValueLine(id, 7356, GUI::ComboLineCtrlC::IC_Float, -999, 999, 7);
    m_plainScale->SetTextTok(7356, m_text);
    (void)m_plainScale->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    (void)AddCtrl(m_fraction);
}

// Gives null for an id the page does not have, and for LINE_SCALE on a page without a scale line.
GUI::ComboLineCtrlC* ResultPageC::Line(long id) const
{
    if (id == LINE_SCALE) {
        return m_plain ? m_plainScale : m_fraction;
    }
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line->GetId() == id) {
            return line;
        }
    }
    return nullptr;
}

// An id without a line is passed over silently.
void ResultPageC::show(long id, double value)
{
    if (GUI::ComboLineCtrlC* line = Line(id)) {
        ABL::ShowValue(line, value);
    }
}

// Keeps the true scale in m_scale, so that F4 can change the form without going back to the model.
// A scale of 1.0000123 reaches the plain line as it is and the fraction line as 0.0000123.
void ResultPageC::showScale(double scale, bool plain)
{
    m_scale = scale;
    // The lines are swapped only on a real change of form, and m_plain follows at once, since the
    // destructor and Line() go by it.
    if (plain != m_plain && m_fraction != nullptr) {
        (void)ReplaceCtrl(plain ? m_fraction : m_plainScale, plain ? m_plainScale : m_fraction); // both are the page's
        m_plain = plain;
    }
    if (m_fraction != nullptr) {
        ABL::ShowValue(m_plain ? m_plainScale : m_fraction, m_plain ? scale : scale - 1);
    }
}

// The key is labelled with the form it leads to, not the one on show. A page without a scale line
// gets the key hidden even when it is asked for.
void ResultPageC::showKeyF4(bool shown)
{
    if (shown && m_fraction != nullptr) {
        SetFunctionKey(GUI::FK_F4, FKDef(m_text, m_plain ? KEY_FRACTION : KEY_PLAIN, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F4);
    }
    ActivateFunctionKeys();
}

void ResultPageC::OnF4Pressed()
{
    // The form changes first, because showKeyF4 reads the new m_plain for the label.
    showScale(m_scale, !m_plain);
    showKeyF4(true);
}

// The ids 1 to 6 follow the order of the standard deviation array, index plus one; LoadFromModel
// counts on it.
ParametersResultDialogC::ParametersResultDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : ResultPageC(textAppId, model, 80)
{
    addLine(1, 7374, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    addLine(2, 7367, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    addLine(3, 7375, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    (void)InsertEmptyLineHalf();
    addLine(4, 7376, GUI::ComboLineCtrlC::IC_Value, ANGLE_DECIMALS);
    addLine(5, 7377, GUI::ComboLineCtrlC::IC_Value, ANGLE_DECIMALS);
    addLine(6, 7378, GUI::ComboLineCtrlC::IC_Value, ANGLE_DECIMALS);
    (void)InsertEmptyLineHalf();
    addScaleLine(LINE_SCALE);
}

// Shows the seven standard deviations (three shifts, three rotations, scale) or the parameters
// themselves. Without deviations in the model zeros are shown.
void ParametersResultDialogC::LoadFromModel(bool deviations)
{
    if (deviations) {
        const double* d = Model()->GetParamStdDevs();
        const double zero[7] = {};
        const double* v = d != nullptr ? d : zero;
        for (long i = 0; i < 3; ++i) {
            show(i + 1, v[i]);
        }
        for (long i = 3; i < 6; ++i) {
            show(i + 1, v[i] * ARCSEC);
        }
        // A deviation is not a scale near 1: as a fraction 0.000002 would show as -0.999998. Hence
        // the plain form, and no F4 to leave it.
        showScale(v[6], true);
        showKeyF4(false);
        return;
    }
    const ODM::DbHelmert3dTrfParamC fallback;
    const auto* p = parametersOf<ODM::DbHelmert3dTrfParamC>(Model()->GetTransformation());
    const ODM::DbHelmert3dTrfParamC& q = p != nullptr ? *p : fallback;
    show(1, q.GetShiftdX());
    show(2, q.GetShiftdY());
    show(3, q.GetShiftdZ());
    show(4, q.GetRotationX() * ARCSEC);
    show(5, q.GetRotationY() * ARCSEC);
    show(6, q.GetRotationZ() * ARCSEC);
    // Coming back to the parameters resets the scale to the fraction, even if F4 had chosen the
    // plain form before.
    showScale(q.GetScale(), false);
    showKeyF4(true);
}

RotOriginResultDialogC::RotOriginResultDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : ResultPageC(textAppId, model, 81)
{
    GUI::ComboLineCtrlC* kind = ABL::NewChoiceLine(10, 7379, {{7384, 0}, {7380, 1}}, textAppId);
    (void)kind->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    (void)AddCtrl(kind);
    // Recorded by hand, as this line is not made by addLine; without it Line(10) would find
    // nothing.
    m_lines.push_back(kind);
    (void)InsertEmptyLine();
    addLine(1, 7381, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    addLine(2, 7382, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    addLine(3, 7383, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
}

// Selects the kind of rotation origin and fills the three coordinates, which are in the page only
// for a rotation about a point of its own and while parameters are shown. The values are set even
// while the lines are out, so they are current when put back.
void RotOriginResultDialogC::LoadFromModel(bool deviations)
{
    const ODM::DbHelmert3dTrfParamC fallback;
    const auto* p = parametersOf<ODM::DbHelmert3dTrfParamC>(Model()->GetTransformation());
    const ODM::DbHelmert3dTrfParamC& q = p != nullptr ? *p : fallback;
    // Model kind 1 selects choice 0 and the other kinds choice 1; the two numberings run opposite
    // ways.
    const bool aboutOrigin = static_cast<int>(q.GetModelKind()) == 1;
    ABL::SelectChoice(Line(10), aboutOrigin ? 0 : 1);
    show(1, q.GetRotationOriginalX());
    show(2, q.GetRotationOriginalY());
    show(3, q.GetRotationOriginalZ());
    // Lines that depend on a choice are taken out and put back.
    const bool shown = !aboutOrigin && !deviations;
    // Stops a line from being added twice or removed twice when the state has not changed.
    if (shown == m_originShown) {
        return;
    }
    for (long id = 1; id <= 3; ++id) {
        if (shown) {
            (void)AddCtrl(Line(id)); // ours while out: taken back
        } else {
            (void)RemoveCtrl(Line(id)); // the page's: handed back
        }
    }
    m_originShown = shown;
}

RotOriginResultDialogC::~RotOriginResultDialogC()
{
    if (!m_originShown) {
        // Ours while out of the page: found first, then deleted.
        GUI::ComboLineCtrlC* const out[3] = {Line(1), Line(2), Line(3)};
        for (GUI::ComboLineCtrlC* line : out) {
            delete line;
        }
    }
}

PositionResultDialogC::PositionResultDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : ResultPageC(textAppId, model, 67)
{
    addLine(1, 7374, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    addLine(2, 7367, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    (void)InsertEmptyLine();
    addLine(3, 7354, GUI::ComboLineCtrlC::IC_Value, ANGLE_DECIMALS);
    addScaleLine(LINE_SCALE);
    (void)InsertEmptyLine();
    addLine(4, 7381, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
    addLine(5, 7382, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
}

// The deviations come as two shifts, rotation and scale, so line ids 1 to 3 match the indexes 0 to
// 2 and the scale goes to its own line.
void PositionResultDialogC::LoadFromModel(bool deviations)
{
    if (deviations) {
        const double* d = Model()->GetPosParamStdDevs();
        const double zero[4] = {};
        const double* v = d != nullptr ? d : zero;
        show(1, v[0]);
        show(2, v[1]);
        show(3, v[2] * ARCSEC);
        showScale(v[3], true);
        showKeyF4(false);
        return;
    }
    const ODM::DbHelmert2dTrfParamC fallback;
    const auto* p = parametersOf<ODM::DbHelmert2dTrfParamC>(Model()->GetLocationTransformation());
    const ODM::DbHelmert2dTrfParamC& q = p != nullptr ? *p : fallback;
    show(1, q.GetShiftdX());
    show(2, q.GetShiftdY());
    show(3, q.GetRotation() * ARCSEC);
    showScale(q.GetScale(), false);
    show(4, q.GetRotationOriginalX());
    show(5, q.GetRotationOriginalY());
    showKeyF4(true);
}

HeightResultDialogC::HeightResultDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : ResultPageC(textAppId, model, 79)
{
    addLine(1, 71, GUI::ComboLineCtrlC::IC_Float, 7);
    addLine(2, 72, GUI::ComboLineCtrlC::IC_Float, 7);
    (void)InsertEmptyLine();
    addLine(3, 73, GUI::ComboLineCtrlC::IC_Distance, DISTANCE_DECIMALS);
}

// The three values are shown without conversion in both views. The page has no scale line and so
// does not deal with F4.
void HeightResultDialogC::LoadFromModel(bool deviations)
{
    if (deviations) {
        const double* d = Model()->GetHeightParamStdDevs();
        for (long i = 0; i < 3; ++i) {
            show(i + 1, d != nullptr ? d[i] : 0.0);
        }
        return;
    }
    const ODM::DbApprox1dTrfParamC fallback;
    const auto* p = parametersOf<ODM::DbApprox1dTrfParamC>(Model()->GetHeightTransformation());
    const ODM::DbApprox1dTrfParamC& q = p != nullptr ? *p : fallback;
    show(1, q.GetParA());
    show(2, q.GetParB());
    show(3, q.GetParC());
}

// The kind is read here once and decides the pages for the life of the dialog; `model` must not be
// null. Another kind gives a dialog without pages, and then F5 is not defined either.
ResultDialogC::ResultDialogC(unsigned short textAppId, DetCrdSysModelC* model) : m_text(textAppId)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE_VALUES);
    // Pages of their own: never refused.
    switch (model->GetKind()) {
    case KIND_CLASSIC:
        (void)AddPage(new ParametersResultDialogC(textAppId, model), TAB_PARAMETERS);
        (void)AddPage(new RotOriginResultDialogC(textAppId, model), TAB_ORIGIN);
        break;
    case KIND_ONE_STEP:
    case KIND_TWO_STEP:
        (void)AddPage(new PositionResultDialogC(textAppId, model), TAB_POSITION);
        (void)AddPage(new HeightResultDialogC(textAppId, model), TAB_HEIGHT);
        break;
    default: break;
    }
    if (GetPageCount() > 0) {
        defineF5();
    }
}

// Labels F5 with the view it leads to, so m_deviations has to be up to date before the call.
void ResultDialogC::defineF5()
{
    SetFunctionKey(GUI::FK_F5, FKDef(m_text, m_deviations ? KEY_VALUES : KEY_DEVIATIONS, FKDef::FLAG_ENABLED, this));
    ActivateFunctionKeys();
}

// Reloads the pages behind the other tabs too, so a tab change needs no loading. It leaves
// m_deviations alone; the callers set that.
void ResultDialogC::ShowStdDevs(bool deviations)
{
    SetTitleTok(deviations ? TITLE_DEVIATIONS : TITLE_VALUES);
    for (int i = 0; i < GetPageCount(); ++i) {
        if (auto* page = dynamic_cast<ResultPageC*>(GetDialogAtTabIndex(i))) {
            page->LoadFromModel(deviations);
        }
    }
}

void ResultDialogC::OnF5Pressed()
{
    if (GetPageCount() == 0) {
        return;
    }
    m_deviations = !m_deviations;
    defineF5();
    ShowStdDevs(m_deviations);
}

// Showing the dialog starts from the parameters again, whichever view was left, and reads them
// fresh from the model.
void ResultDialogC::OnDialogActivated()
{
    m_deviations = false;
    ShowStdDevs(false);
    GUI::TabbedDialogC::OnDialogActivated();
}

// Tab 1 of a classic system is the rotation origin, which has no deviations to switch to, so F5
// goes and the title is that of the values. The flag is kept: back on tab 0, title and key follow
// the view chosen before.
void ResultDialogC::OnTabChange(unsigned char newIndex, unsigned char)
{
    if (dynamic_cast<DetCrdSysModelC*>(GetModel())->GetKind() == KIND_CLASSIC && newIndex == 1) {
        HideFunctionKey(GUI::FK_F5);
        SetTitleTok(TITLE_VALUES);
        ActivateFunctionKeys();
        return;
    }
    SetTitleTok(m_deviations ? TITLE_DEVIATIONS : TITLE_VALUES);
    defineF5();
}

// The same model goes to the controller, the dialog and its pages; the panel changes nothing in it
// and ends through F1 or Shift-F6 with different close kinds.
ResultPanelControllerC::ResultPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    SetFunctionKey(GUI::FK_F1, FKDef(static_cast<long>(textAppId), TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    (void)AddDialog(DLG_RESULT, new ResultDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_RESULT, false);
}

} // namespace DET
