/*
 * Builds a page of values to look at: the point id and, on request, the checks that fit the
 * model's method. The dialog takes the check values once, in its constructor, so they must be
 * computed before the page is made; later only the id line changes. That happens on two paths, the
 * generator's notice and SHIFT F5, and both end in ShowPointId, which reads the id afresh from the
 * survey model.
 */
#include "GBL_HPntResult.h"

#include "GBL_Assert.h"
#include "GBL_SurveyModel.h"

#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Desktop.h"

#include <numbers>

namespace GBL {

namespace {

constexpr unsigned short H_PNT_RESULT_TOK_POINT_ID = 6970;
constexpr unsigned short TOK_CHECK_DIST_AB = 5159;
constexpr unsigned short TOK_CHECK_ANGLE = 5158;
constexpr unsigned short TOK_CHECK_DIST_A = 5157;
constexpr unsigned short TOK_CHECK_DIST_B = 5156;
constexpr unsigned short TOK_CHECK_CHAINAGE_A = 5155;
constexpr unsigned short TOK_CHECK_CHAINAGE_B = 5154;
constexpr unsigned short TOK_CHECK_OFFSET = 5153;
constexpr double CHECK_LIMIT = 1.0e7;

} // namespace

HPntResultDlgC::HPntResultDlgC(HiddenPtModelC* model, bool withChecks)
{
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    (void)GUI::ModelHandlerC::SetModel(model); // a hidden-point model always takes
    auto* id = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    id->SetId(LINE_POINT_ID);
    id->SetTextTok(H_PNT_RESULT_TOK_POINT_ID);
    (void)id->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // the survey screen's id, shown
    m_lines.push_back(id);
    // Needs two earlier steps: the model, from which the id is read, and the entry in m_lines,
    // through which GetLine finds the control. Without that entry GetLine gives null and the call
    // on it fails.
    ShowPointId();
    (void)Expect(AddCtrl(id), __FILE__, __LINE__, "AddCtrl( poPointIdCtrl )");
    if (!withChecks) {
        return;
    }
    const HiddenPtChecksT& checks = model->GetChecks();
    constexpr auto distance = GUI::ComboLineCtrlC::IC_Distance;
    (void)InsertEmptyLine();
    switch (model->GetMethod()) {
    case HPM_DoubleBearing:
        addCheck(LINE_CHECK_DIST_AB, TOK_CHECK_DIST_AB, checks.distanceAB, distance);
        addCheck(LINE_CHECK_ANGLE, TOK_CHECK_ANGLE, checks.angle, GUI::ComboLineCtrlC::IC_Angle);
        (void)InsertEmptyLine();
        addCheck(LINE_CHECK_DIST_A, TOK_CHECK_DIST_A, checks.distanceA, distance);
        addCheck(LINE_CHECK_DIST_B, TOK_CHECK_DIST_B, checks.distanceB, distance);
        break;
    case HPM_DoubleDistance:
        addCheck(LINE_CHECK_CHAINAGE_A, TOK_CHECK_CHAINAGE_A, checks.chainageA, distance);
        addCheck(LINE_CHECK_CHAINAGE_B, TOK_CHECK_CHAINAGE_B, checks.chainageB, distance);
        (void)InsertEmptyLine();
        addCheck(LINE_CHECK_OFFSET, TOK_CHECK_OFFSET, checks.offset, distance);
        addCheck(LINE_CHECK_DIST_AB, TOK_CHECK_DIST_AB, checks.distanceAB, distance);
        break;
    case HPM_ChainageOffset:
        addCheck(LINE_CHECK_DIST_A, TOK_CHECK_DIST_A, checks.distanceA, distance);
        addCheck(LINE_CHECK_DIST_B, TOK_CHECK_DIST_B, checks.distanceB, distance);
        addCheck(LINE_CHECK_DIST_AB, TOK_CHECK_DIST_AB, checks.distanceAB, distance);
        break;
    // These methods work from point A alone and have no check lines; only the empty line is left
    // below the id.
    case HPM_BearingDistance:
    case HPM_BackwardBearingDistance: break;
    }
}

void HPntResultDlgC::ShowPointId()
{
    const SurveyModelC* survey = static_cast<HiddenPtModelC*>(GetModel())->GetSurveyModel();
    GetLine(LINE_POINT_ID)->GetStringInputCtrl()->SetValueStr(survey != nullptr ? survey->GetPointId() : StringC());
}

// Enters the control in m_lines as well as in the dialog, so GetLine can find it by its line
// number. The limits are symmetric, so a negative offset such as -2.5 fits too.
void HPntResultDlgC::addCheck(long line, unsigned short label, double value, GUI::ComboLineCtrlC::InputControlT kind)
{
    GUI::ComboLineCtrlC* control = ABL::NewValueLine(line, label, kind, -CHECK_LIMIT, CHECK_LIMIT, 3);
    ABL::ShowValue(control, value);
    (void)control->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // shown, not edited
    m_lines.push_back(control);
    (void)Expect(AddCtrl(control), __FILE__, __LINE__, "AddCtrl( poCheckCtrl )");
}

GUI::ComboLineCtrlC* HPntResultDlgC::GetLine(long line) const
{
    for (GUI::ComboLineCtrlC* control : m_lines) {
        if (control->GetId() == line) {
            return control;
        }
    }
    return nullptr;
}

HPntResultCtrlC::HPntResultCtrlC(HiddenPtModelC* model, bool withChecks)
    : m_dialog(new HPntResultDlgC(model, withChecks)), m_idObserver(&HPntResultCtrlC::OnPointIdChanged, this)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    // Without a generator the observer stays unattached, and SHIFT F5 does nothing.
    if (ABL::IdGeneratorC* generator = model->GetIdGenerator()) {
        m_idObserver.Attach(generator->GetSubject());
    }
}

HPntResultCtrlC::~HPntResultCtrlC()
{
    // Cuts the tie to the generator before the members go, so a later change of id does not reach
    // a controller being destroyed.
    m_idObserver.Detach();
}

void HPntResultCtrlC::OnInitController()
{
    (void)Expect(AddDialog(DLG_RESULT, m_dialog), __FILE__, __LINE__, "AddDialog( 1, m_poDialog )");
    (void)Expect(SetActiveDialog(DLG_RESULT), __FILE__, __LINE__, "SetActiveDialog( 1 )");
    labelIdModeKey();
}

void HPntResultCtrlC::labelIdModeKey()
{
    const SurveyModelC* survey = static_cast<HiddenPtModelC*>(GetModel())->GetSurveyModel();
    // Without a survey model the key gets the same label as for each mode other than 1.
    const bool individual = survey != nullptr && survey->GetPointIdMode() == 1;
    SetFunctionKey(GUI::FK_SHF5, FKDef(individual ? TOK_ID_MODE_1 : TOK_ID_MODE_OTHER, this));
}

void HPntResultCtrlC::OnSHF5Pressed()
{
    ABL::IdGeneratorC* generator = static_cast<HiddenPtModelC*>(GetModel())->GetIdGenerator();
    if (generator == nullptr || !generator->TogglePointIdMode()) {
        return; // without automatic ids, or with time-and-date ids, there is no other mode
    }
    // The mode has changed by now, so the label and the id are read again; the desktop is updated
    // last, after the key has its new definition.
    labelIdModeKey();
    m_dialog->ShowPointId();
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

void HPntResultCtrlC::OnPointIdChanged(unsigned short, unsigned long)
{
    m_dialog->ShowPointId();
}

} // namespace GBL
