/*
 * Changes a value by a factor, a divisor, an addend and a subtrahend and shows the result beside
 * the input. The controller makes the dialog and the model together, but the lines are built only
 * on activation, when the opening screen has written the value kind into the model. From then on
 * ENTER in an operand line runs OnCalculate, which stores the output in the model and refreshes
 * the two value lines. F1 closes the screen once ValidOutValue accepts that output.
 */
#include "COG_ModifyValue.h"

#include "COG_Texts.h"

#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <iterator>
#include <limits>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned short MV_TITLE = 50;
constexpr unsigned short MV_MULTIPLY = 51;
constexpr unsigned short MV_DIVIDE = 52;
constexpr unsigned short MV_ADD = 53;
constexpr unsigned short MV_SUBTRACT = 54;
constexpr unsigned short MV_HELP = 55;
constexpr unsigned short MV_DISTANCE = 27;
constexpr unsigned short MV_ANGLE = 87;
constexpr unsigned short MV_OFFSET = 7831;
constexpr unsigned long MV_MSG_OUT_OF_RANGE = 84;
constexpr double MV_FACTOR_LIMIT = 3000.0;
constexpr short MV_COLON_POSITION = 150; // pixels: room for the longest label
constexpr long MV_FORMAT_FROM_SOUTH = 2;

using MvLineKindT = GUI::ComboLineCtrlC::InputControlT;

// The input kind and the label of the value lines, and the input kind of
// the add and subtract lines, by value kind.
struct MvKindT {
    MvLineKindT value;
    unsigned short label;
    MvLineKindT operand;
    // True limits the output and the add and subtract lines to 0 up to DISTANCE_LIMIT; false
    // leaves them unbounded.
    bool distanceRange;
};
// Indexed by the value kind minus 1, so the rows must keep the order of ValueKindT: the offset,
// kind 3, is row 2.
constexpr MvKindT MV_KINDS[] = {
    {GUI::ComboLineCtrlC::IC_Bearing, TXT::BEARING, GUI::ComboLineCtrlC::IC_Bearing, false},
    {GUI::ComboLineCtrlC::IC_Distance, MV_DISTANCE, GUI::ComboLineCtrlC::IC_Distance, true},
    {GUI::ComboLineCtrlC::IC_Distance, MV_OFFSET, GUI::ComboLineCtrlC::IC_Distance, true},
    {GUI::ComboLineCtrlC::IC_Angle, MV_ANGLE, GUI::ComboLineCtrlC::IC_Bearing, false},
};

GUI::ComboLineCtrlC* mvLine(long id, MvLineKindT kind, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    return line;
}

// An editable operand line: `value` shown, then emptied, empty allowed.
GUI::ComboLineCtrlC* mvOperandLine(long id, MvLineKindT kind, unsigned short label, double value, double minimum,
                                 double maximum)
{
    GUI::ComboLineCtrlC* line = mvLine(id, kind, label);
    GUI::EditValueCtrlC* input = line->GetValueInputCtrl();
    input->SetValueStd(value);
    input->SetRangeStd(minimum, maximum);
    line->SetEmptyAllowed(true);
    input->SetEmpty();
    return line;
}

bool mvEmpty(const GUI::ComboLineCtrlC* line) { return line->GetValueInputCtrl()->IsEmpty(); }
double mvValue(const GUI::ComboLineCtrlC* line) { return line->GetValueInputCtrl()->GetValueStd(); }

} // namespace

ModifyValueDialogC::ModifyValueDialogC() : m_operands(&ModifyValueDialogC::OnCalculate, this)
{
    SetHelpTok(MV_HELP);
    SetColonPosLong(MV_COLON_POSITION);
}

// Null for each line until BuildDialog has run, and for an unknown id.
GUI::ComboLineCtrlC* ModifyValueDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_INPUT: return m_input;
    case LINE_MULTIPLY: return m_multiply;
    case LINE_DIVIDE: return m_divide;
    case LINE_ADD: return m_add;
    case LINE_SUBTRACT: return m_subtract;
    case LINE_OUTPUT: return m_output;
    }
    return nullptr;
}

void ModifyValueDialogC::BuildDialog()
{
    const ModifyValueModelC* model = Model();
    // A set m_input means the lines exist already. The range test keeps the index into MV_KINDS
    // between 0 and 3.
    if (model == nullptr || m_input != nullptr || model->m_sValueKind < ModifyValueModelC::VK_BEARING ||
        model->m_sValueKind > ModifyValueModelC::VK_HORIZ_ANGLE) {
        return;
    }
    const MvKindT& kind = MV_KINDS[model->m_sValueKind - 1];
    unsigned short label = kind.label;
    // Only kind 2 is labelled by its distance kind; an index outside the label table leaves the
    // general label in place.
    if (model->m_sValueKind == ModifyValueModelC::VK_HORIZ_DISTANCE && model->m_sDistanceKind >= 0 &&
        model->m_sDistanceKind < static_cast<short>(std::size(TXT::DISTANCE_LABELS))) {
        label = TXT::DISTANCE_LABELS[model->m_sDistanceKind];
    }
    const double infinity = std::numeric_limits<double>::infinity();
    // The add and subtract lines get the same limits as the output. A distance is therefore made
    // shorter through the subtract line, not by a negative addend.
    m_outputMin = kind.distanceRange ? 0.0 : -infinity;
    m_outputMax = kind.distanceRange ? DISTANCE_LIMIT : infinity;

    m_input = mvLine(LINE_INPUT, kind.value, label);
    (void)m_input->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    m_multiply = mvOperandLine(LINE_MULTIPLY, GUI::ComboLineCtrlC::IC_Value, MV_MULTIPLY, 1.0, -MV_FACTOR_LIMIT, MV_FACTOR_LIMIT);
    m_divide = mvOperandLine(LINE_DIVIDE, GUI::ComboLineCtrlC::IC_Value, MV_DIVIDE, 1.0, -MV_FACTOR_LIMIT, MV_FACTOR_LIMIT);
    m_add = mvOperandLine(LINE_ADD, kind.operand, MV_ADD, 0.0, m_outputMin, m_outputMax);
    m_subtract = mvOperandLine(LINE_SUBTRACT, kind.operand, MV_SUBTRACT, 0.0, m_outputMin, m_outputMax);
    m_output = mvLine(LINE_OUTPUT, kind.value, label);
    (void)m_output->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_input);
    (void)InsertEmptyLine();
    // One observer watches all four operand lines, so ENTER in whichever line recalculates from
    // all of them.
    for (GUI::ComboLineCtrlC* operand : {m_multiply, m_divide, m_add, m_subtract}) {
        (void)AddCtrl(operand);
        m_operands.AddSubject(operand->GetSubject());
    }
    (void)InsertEmptyLine();
    (void)AddCtrl(m_output);
    // The output starts equal to the input, which is also what empty operand lines give.
    InitModel();
}

void ModifyValueDialogC::InitModel()
{
    if (ModifyValueModelC* model = Model()) {
        model->m_dOutputValue = model->m_dInputValue;
    }
}

void ModifyValueDialogC::OnShown(bool shown)
{
    if (shown) {
        // Acts as if ENTER had been pressed, so the output fits the current input and operands
        // whenever the page comes up.
        OnCalculate(EVENT_ENTER, 0);
    }
    GUI::StandardDialogC::OnShown(shown);
}

void ModifyValueDialogC::OnCalculate(unsigned short event, unsigned long /*parameter*/)
{
    ModifyValueModelC* model = Model();
    if (event != EVENT_ENTER || model == nullptr || m_multiply == nullptr) {
        return;
    }
    const double m = mvEmpty(m_multiply) ? 1.0 : mvValue(m_multiply);
    double d = mvEmpty(m_divide) ? 1.0 : mvValue(m_divide);
    // The zero is replaced before the division below, and emptying the line shows that it does not
    // count.
    if (d == 0.0) {
        d = 1.0;
        m_divide->GetValueInputCtrl()->SetEmpty();
    }
    // With pi here and every line empty, an input of 1.0 gives (1.0 + pi) + pi - pi - pi = 1.0, so
    // an untouched screen leaves the value as it was.
    const double k = GUI::ConfigC::GetFormatAngleHoriz() == MV_FORMAT_FROM_SOUTH ? std::numbers::pi : 0.0;
    const double a = mvEmpty(m_add) ? k : mvValue(m_add);
    const double s = mvEmpty(m_subtract) ? k : mvValue(m_subtract);
    // With k = 0, an input of 100, d = 4, m = 2, a = 5 and s = 3 the output is 100 / 4 * 2 + 5 - 3
    // = 52.
    model->m_dOutputValue = (model->m_dInputValue + k) / d * m + a - s - k;
    RefreshControls();
}

// Writes only the input and output lines, so what was typed into the operand lines stays.
void ModifyValueDialogC::RefreshControls()
{
    const ModifyValueModelC* model = Model();
    if (model != nullptr && m_input != nullptr) {
        m_input->GetValueInputCtrl()->SetValueStd(model->m_dInputValue);
        m_output->GetValueInputCtrl()->SetValueStd(model->m_dOutputValue);
    }
    GUI::StandardDialogC::RefreshControls();
}

bool ModifyValueDialogC::ValidOutValue()
{
    const ModifyValueModelC* model = Model();
    if (model == nullptr || m_output == nullptr) {
        return false;
    }
    // Both limits belong to the range. For bearings and angles they are infinite, so every finite
    // output passes.
    if (model->m_dOutputValue >= m_outputMin && model->m_dOutputValue <= m_outputMax) {
        return true;
    }
    // Only the distance kinds have limits: shown as the lines show distances.
    (void)ABL::ShowMessage(ABL::MsgDefC(MV_MSG_OUT_OF_RANGE, TXT::APP, GUI::EditDistanceCtrlC::Value2String(m_outputMax, true),
                                        GUI::EditDistanceCtrlC::Value2String(m_outputMin, true))); // a notice
    return false;
}

// The dialog has to exist before SetModel is called below, because SetModel passes the model on to
// it.
ModifyValueControllerC::ModifyValueControllerC() : m_dialog(new ModifyValueDialogC)
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, MV_TITLE);
    SetRunInTabbedDialog();
    SetFunctionKeys();
    ActivateFunctionKeys();
    m_dialog->SetTxtApplicationId(TXT::APP);
    auto* model = new ModifyValueModelC;
    if (SetModel(model)) {
        (void)AddDialog(DLG_VALUE, m_dialog, true); // the first dialog: taken
        (void)SetActiveDialog(DLG_VALUE, false);    // added just above
    } else {
        (void)model->Release(); // refused: freed
        delete m_dialog;
        // Null marks a screen without a page; OnControllerActivated and OnF1Pressed test for it.
        m_dialog = nullptr;
    }
}

// Refuses models of other classes. The controller and the dialog share one object, so what the
// opening screen writes into it reaches the lines.
bool ModifyValueControllerC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<ModifyValueModelC*>(model) == nullptr || !GUI::ControllerC::SetModel(model)) {
        return false;
    }
    return m_dialog->SetModel(model);
}

void ModifyValueControllerC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, TXT::CONT, FKDef::FLAG_ENABLED, this));
    HideFunctionKey(GUI::FK_SHF2);
}

void ModifyValueControllerC::OnControllerActivated()
{
    if (m_dialog != nullptr) {
        // Built here and not in the constructor, since the value kind is known only by now. Later
        // activations find the lines present and only refresh them.
        m_dialog->BuildDialog();
        m_dialog->RefreshControls();
    }
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    // A caption that is already set is kept.
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

void ModifyValueControllerC::OnF1Pressed()
{
    if (m_dialog != nullptr && m_dialog->ValidOutValue()) {
        (void)Close(GUI::EC_KEY_CONT, false); // open until now
    }
}

} // namespace COG
