/*
 * Runs a small screen with three value lines, for a bearing, a distance and a grade, over one
 * model shared by the controller and the dialog. The dialog writes the id of the line that got the
 * focus into that model, and F4 reads it there to choose the mode in which the last inverse list
 * opens. When the list closes with the continue code, the value that belongs to its mode is copied
 * into the model and the dialog shows it.
 */
#include "COG_LastInverseTest.h"

#include "COG_LastInverse.h"
#include "COG_Texts.h"

#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <memory>

namespace COG {

namespace {

constexpr unsigned short LT_TOK_GRADE = 20;
constexpr unsigned short LT_TOK_BEARING_FROM_SOUTH = 23;
constexpr unsigned short LT_TOK_HELP = 37;
constexpr unsigned short LT_TOK_LIST = 5581;
constexpr long LT_FORMAT_GON_BEARING = 3;
constexpr double LT_DISTANCE_LIMIT = 10000000.0;

} // namespace

LastInverseTestDialogC::LastInverseTestDialogC(LastInverseTestDlgModelC* model)
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(LT_TOK_HELP);
    (void)SetModel(model); // a plain holder takes any model
    const struct {
        GUI::ComboLineCtrlC::InputControlT kind;
        unsigned short label;
    } rows[] = {{GUI::ComboLineCtrlC::IC_Bearing,
                 GUI::ConfigC::GetFormatAngleHoriz() == LT_FORMAT_GON_BEARING ? LT_TOK_BEARING_FROM_SOUTH : TXT::BEARING},
                {GUI::ComboLineCtrlC::IC_Distance, TXT::DISTANCE_LABELS[0]},
                {GUI::ComboLineCtrlC::IC_Grade, LT_TOK_GRADE}};
    // Line i gets the id i + 1, so the ids 1 to 3 equal LINE_BEARING, LINE_DISTANCE and
    // LINE_GRADE. The focus handling stores these ids as they come, so the order of the rows and
    // the enum must change together.
    for (short i = 0; i < 3; ++i) {
        auto* line = new GUI::ComboLineCtrlC(rows[i].kind);
        line->SetId(i + 1);
        line->SetTextTok(rows[i].label, TXT::APP);
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state
        line->SetEmptyAllowed(true);
        line->GetValueInputCtrl()->SetEmpty();
        m_lines[i] = line;
        (void)AddCtrl(line); // a new line of its own id: taken
    }
    m_lines[1]->GetValueInputCtrl()->SetRangeStd(-LT_DISTANCE_LIMIT, LT_DISTANCE_LIMIT);
}

GUI::ComboLineCtrlC* LastInverseTestDialogC::GetLine(short line) const
{
    // Ids count from 1 and the array from 0: id 2 gives m_lines[1], while 0 or 4 gives null.
    return line >= 1 && line <= 3 ? m_lines[line - 1] : nullptr;
}

void LastInverseTestDialogC::RefreshControls()
{
    if (const auto* model = dynamic_cast<const LastInverseTestDlgModelC*>(GetModel())) {
        m_lines[0]->GetValueInputCtrl()->SetValueStd(model->m_dBearing);
        m_lines[1]->GetValueInputCtrl()->SetValueStd(model->m_dHorizDist);
        m_lines[2]->GetValueInputCtrl()->SetValueStd(model->m_dGrade);
    }
    GUI::StandardDialogC::RefreshControls();
}

void LastInverseTestDialogC::OnChildFocusGot(unsigned short id)
{
    if (auto* model = dynamic_cast<LastInverseTestDlgModelC*>(GetModel())) {
        model->m_sFocusedLine = static_cast<short>(id);
    }
}

LastInverseTestControllerC::LastInverseTestControllerC()
{
    SetTxtApplicationId(TXT::APP);
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, FKDef(TXT::APP, LT_TOK_LIST, FKDef::FLAG_ENABLED, this));
    auto* model = new LastInverseTestDlgModelC;
    (void)SetModel(model); // a plain holder takes any model
    m_dialog = new LastInverseTestDialogC(model);
    (void)AddDialog(0, m_dialog); // the first dialog: taken
    (void)SetActiveDialog(0, false);
}

void LastInverseTestControllerC::OnControllerActivated() { SetTitleStr(StringC(u"Last Inverse Test")); }

void LastInverseTestControllerC::OnF1Pressed() { (void)Close(GUI::EC_KEY_CONT, false); }

void LastInverseTestControllerC::OnF4Pressed()
{
    const LastInverseTestDlgModelC* model = GetTestModel();
    // The list is opened for a bearing or a distance only, so F4 on the grade line returns here as
    // well.
    if (model == nullptr || (model->m_sFocusedLine != LastInverseTestDlgModelC::LINE_BEARING &&
                             model->m_sFocusedLine != LastInverseTestDlgModelC::LINE_DISTANCE)) {
        return;
    }
    const bool distance = model->m_sFocusedLine == LastInverseTestDlgModelC::LINE_DISTANCE;
    // The pointer keeps the new controller until the slot has accepted it; on a wrong type or a
    // refused slot the return destroys it.
    std::unique_ptr<GUI::ControllerC> made(ABL::ControllerFactoryContainerC::Instance()->CreateController(LIST_ID));
    auto* list = dynamic_cast<LastInverseControllerC*>(made.get());
    if (list == nullptr || !AddController(LIST_ID, list, false)) {
        return;
    }
    made.release(); // the slot owns it now
    (void)m_listModel.SetModel(list->GetListModel()); // a plain holder takes any model
    // The mode goes into the list's model too, because the close handler reads it there to tell
    // which returned value counts. Both settings are made before the list becomes active.
    list->GetListModel()->m_tableConfig = distance ? LastInverseModelC::TC_DISTANCE : LastInverseModelC::TC_BEARING;
    list->SetTableConfig(distance);
    (void)SetActiveController(LIST_ID, true); // added just above
}

void LastInverseTestControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == LIST_ID) {
        auto* list = dynamic_cast<LastInverseModelC*>(m_listModel.GetModel());
        LastInverseTestDlgModelC* model = GetTestModel();
        // Any other closing code leaves the bearing and the distance as they were. The list's
        // model is reached through m_listModel, which is cleared before the child is destroyed.
        if (code == GUI::EC_KEY_CONT && list != nullptr && model != nullptr) {
            if (list->m_tableConfig == LastInverseModelC::TC_DISTANCE) {
                model->m_dHorizDist = list->m_returnedHorizDist;
            } else {
                model->m_dBearing = list->m_returnedBearing;
            }
            m_dialog->RefreshControls();
        }
        (void)m_listModel.SetModel(nullptr);
    }
    (void)DestroyController(id); // the closed child
}

} // namespace COG
