/*
 * Shows what a TDMA phone reports about itself and edits its registration, in two dialogs sharing
 * the page's model. Each constructor has the model read the phone, builds its lines and fills them
 * through UpdateControls. In the information dialog data only flows outwards, from the model to
 * the lines and, on F2, to a file. In the registration dialog the chosen mode adds or takes off
 * the lines from the A-key on, and CONT copies the shown lines into the model, which writes to the
 * phone if it is modified.
 */
#include "GBL_TdmaDialogs.h"

#include "GBL_Assert.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "os/ReplaceFile.h"
#include "uikit/GUI_Control.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>

namespace GBL {

namespace {

using Model = ConfInterfDeviceTdmaModelC;

constexpr unsigned short TDMA_DIALOGS_TOK_CAPTION = 7546;
constexpr unsigned short TOK_INFO_TITLE = 5387;
constexpr unsigned short TOK_INFO_HELP = 5362;
constexpr unsigned short TOK_REG_TITLE = 5372;
constexpr unsigned short TOK_REG_HELP = 5373;
constexpr unsigned short TOK_KEY_PRINT = 5380;
constexpr unsigned short TDMA_DIALOGS_TOK_KEY_CLEAR = 6434;
constexpr unsigned short TDMA_DIALOGS_TOK_MODE = 5368;
constexpr ABL::ChoiceItemsT MODES = {{5364, Model::TRM_MODE0}, {5363, Model::TRM_MODE1}};
// The labels of the registration fields, in field order.
constexpr unsigned short FIELD_LABELS[Model::RF_COUNT] = {5370, 5369, 5371, 5367, 5366, 5141, 5139, 5140};

short ColonPosition() { return static_cast<short>(10 * GUI::TextCtrlC::GetMaxCharacterWidth(4)); }

GUI::ComboLineCtrlC* Placed(GUI::ComboLineCtrlC* line)
{
    line->SetAutoColon(false);
    line->SetColonPosition(ColonPosition());
    return line;
}

// A text shown on a line and its continuation, split after `chars`.
void ShowSplit(GUI::ComboLineCtrlC* first, GUI::ComboLineCtrlC* rest, const StringC& text, std::size_t chars)
{
    // With 20 characters a line, a text of 26 gives 20 and 6. A text of 20 or fewer empties the
    // continuation, so that no rest of an earlier text stays there.
    const std::u16string& all = text.Text();
    ABL::ShowText(first, StringC(all.substr(0, chars)));
    ABL::ShowText(rest, StringC(all.size() > chars ? all.substr(chars) : u""));
}

} // namespace

// ----- information -----

ConfInterfDeviceTdmaInfoDlgC::ConfInterfDeviceTdmaInfoDlgC(ConfInterfDeviceTdmaModelC* model)
{
    SetCaptionTok(TDMA_DIALOGS_TOK_CAPTION);
    SetTitleTok(TOK_INFO_TITLE);
    SetHelpTok(TOK_INFO_HELP);
    (void)SetModel(model); // a dialog takes any model
    // The lines show only what the model holds, so it has to read the phone before UpdateControls
    // runs below.
    if (model != nullptr) {
        model->GetVisitPhone(model->GetDeviceProxy());
    }
    const unsigned short labels[] = {5386, 5384, 5385, 5383, 5381, 5382};
    // Ids start at 1 and the arrays at 0: LINE_ESN, id 4, takes labels[3], which is 5383, and is
    // kept in m_lines[3]. The label table must follow the order of LineIdT.
    for (long id = LINE_MANUFACTURER; id <= LINE_KRD_CONT; ++id) {
        GUI::ComboLineCtrlC* line = Placed(ABL::NewTextLine(id, labels[id - 1], LINE_CHARS));
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a new line takes any state
        if (id == LINE_ESN) {
            (void)InsertEmptyLine();
        }
        (void)AddCtrl(line); // a new line with an id of its own: never refused
        m_lines[id - 1] = line;
    }
    UpdateControls();
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_KEY_PRINT, FKDef::FLAG_ENABLED, this));
}

void ConfInterfDeviceTdmaInfoDlgC::UpdateControls()
{
    const ConfInterfDeviceTdmaModelC* model = Model();
    if (model == nullptr || model->GetDeviceProxy() == nullptr) {
        return;
    }
    ABL::ShowText(GetLine(LINE_MANUFACTURER), model->GetTdmaManufact());
    ShowSplit(GetLine(LINE_MODEL), GetLine(LINE_MODEL_CONT), model->GetTdmaModel(), LINE_CHARS);
    ABL::ShowText(GetLine(LINE_ESN), model->GetTdmaEsnNo());
    ShowSplit(GetLine(LINE_KRD), GetLine(LINE_KRD_CONT), model->GetTdmaKrdNo(), LINE_CHARS);
}

// Takes the texts from the model, not from the lines, so the model name and KRD number are printed
// unsplit. Each prefix is padded to 14 characters, which puts the values in one column.
std::string ConfInterfDeviceTdmaInfoDlgC::PrintText(const ConfInterfDeviceTdmaModelC& model)
{
    auto line = [](const char* prefix, const StringC& text) {
        return std::string(prefix) + UTL::NarrowToUtf8(text.View()) + "\r\n";
    };
    return line("Manufactor:   ", model.GetTdmaManufact()) + line("Model:        ", model.GetTdmaModel()) +
           line("ESN No.:      ", model.GetTdmaEsnNo()) + line("KRD No.:      ", model.GetTdmaKrdNo());
}

void ConfInterfDeviceTdmaInfoDlgC::OnF1Pressed() { (void)Close(GUI::EC_KEY_CONT); } // refused only when closed already

void ConfInterfDeviceTdmaInfoDlgC::OnF2Pressed()
{
    const ConfInterfDeviceTdmaModelC* model = Model();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != m_poModel")) {
        return;
    }
    // PRINT_FILE is joined on without a separator, so the card path has to end with one.
    const std::string path = std::string(BSS::HAL::PathMapC::getCFCardPath()) + PRINT_FILE;
    const std::string text = PrintText(*model);
    ShowMsgTok(OS::replaceFile(path.c_str(), text.data(), text.size()) == 0 ? MSG_PRINTED : MSG_NOT_PRINTED);
}

// ----- registration -----

ConfInterfDeviceTdmaRegDlgC::ConfInterfDeviceTdmaRegDlgC(ConfInterfDeviceTdmaModelC* model)
    : m_mode(Placed(ABL::NewChoiceLine(LINE_MODE, TDMA_DIALOGS_TOK_MODE, MODES))),
      m_modeObserver(&ConfInterfDeviceTdmaRegDlgC::OnComboBoxChanged, this)
{
    SetCaptionTok(TDMA_DIALOGS_TOK_CAPTION);
    SetTitleTok(TOK_REG_TITLE);
    SetHelpTok(TOK_REG_HELP);
    (void)SetModel(model); // a dialog takes any model
    // Must come before the mode is looked at below: the mode the model holds after this read
    // decides whether the further lines are built.
    if (model != nullptr) {
        model->GetVisitPhone(model->GetDeviceProxy());
    }
    (void)AddCtrl(m_mode); // a new line with an id of its own: never refused
    (void)InsertEmptyLine();
    for (Model::RegFieldT field : {Model::RF_MIN, Model::RF_SID}) {
        (void)AddCtrl(FieldLine(field)); // as above
        m_onDialog[field] = true;
    }
    if (model != nullptr && model->GetTdmaRegistMode() != Model::TRM_MODE0) {
        ShowModeLines(true, true);
    }
    m_modeObserver.Attach(m_mode->GetSubject());
    UpdateControls();
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(0, TDMA_DIALOGS_TOK_KEY_CLEAR, FKDef::FLAG_ENABLED, this));
}

// The dialog deletes the lines it holds; a line taken off by ShowModeLines is held here alone and
// would leak. Entries never made are null, which delete ignores. The observer lets go first, while
// the mode line it watches still exists.
ConfInterfDeviceTdmaRegDlgC::~ConfInterfDeviceTdmaRegDlgC()
{
    m_modeObserver.Detach();
    for (int field = 0; field < Model::RF_COUNT; ++field) {
        if (!m_onDialog[field]) {
            delete m_fields[field]; // taken off the dialog: still ours
        }
    }
}

// Makes a line on first use and then gives back the same one, so a line taken off and shown again
// is not built twice. The A-key, field 2, gets id 12, label 5371 and room for 26 characters.
GUI::ComboLineCtrlC* ConfInterfDeviceTdmaRegDlgC::FieldLine(Model::RegFieldT field)
{
    if (m_fields[field] == nullptr) {
        m_fields[field] = Placed(ABL::NewTextLine(LINE_FIELD0 + field, FIELD_LABELS[field],
                                                  static_cast<long>(Model::RegFieldChars(field))));
        if (field == Model::RF_AKEY) {
            m_fields[field]->GetStringInputCtrl()->SetPasswordMode(true); // masked as the PIN is
        }
    }
    return m_fields[field];
}

GUI::ComboLineCtrlC* ConfInterfDeviceTdmaRegDlgC::GetFieldLine(Model::RegFieldT field) const
{
    return m_onDialog[field] ? m_fields[field] : nullptr;
}

// Brings the lines from RF_AKEY to RF_SPCH onto or off the dialog; RF_MIN and RF_SID stay. Lines
// already in the wanted state are skipped, so a repeated call changes nothing. Only the
// constructor asks for the gap, so switching modes back and forth piles up no empty lines.
void ConfInterfDeviceTdmaRegDlgC::ShowModeLines(bool shown, bool withGap)
{
    for (int f = Model::RF_AKEY; f < Model::RF_COUNT; ++f) {
        const auto field = static_cast<Model::RegFieldT>(f);
        if (shown && !m_onDialog[f]) {
            (void)AddCtrl(FieldLine(field)); // a line of ours with an id of its own: never refused
            m_onDialog[f] = true;
            if (withGap && field == Model::RF_AKEY) {
                (void)InsertEmptyLine();
            }
        } else if (!shown && m_onDialog[f]) {
            // Stays true when the removal is refused: the dialog still holds the line then, and
            // the destructor must not delete it too.
            m_onDialog[f] = !Expect(RemoveCtrl(m_fields[f]), __FILE__, __LINE__, "RemoveCtrl( poLine )");
        }
    }
}

void ConfInterfDeviceTdmaRegDlgC::UpdateControls()
{
    const ConfInterfDeviceTdmaModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    ABL::SelectChoice(m_mode, model->GetTdmaRegistMode());
    for (int f = 0; f < Model::RF_COUNT; ++f) {
        // A line off the dialog is passed over, as its entry in m_fields may still be null.
        if (m_onDialog[f]) {
            ABL::ShowText(m_fields[f], model->GetRegField(static_cast<Model::RegFieldT>(f)));
        }
    }
}

void ConfInterfDeviceTdmaRegDlgC::OnComboBoxChanged(unsigned short event, unsigned long)
{
    ConfInterfDeviceTdmaModelC* model = Model();
    if (event != GUI::ComboLineCtrlC::EV_CHANGED || model == nullptr) {
        return;
    }
    const auto mode = static_cast<Model::TdmaRegistModeT>(ABL::SelectedChoice(m_mode));
    model->SetTdmaRegistMode(mode);
    if (mode != Model::TRM_MODE0) {
        ShowMsgTok(MSG_MODE1_CHOSEN);
    }
    ShowModeLines(mode != Model::TRM_MODE0, false);
    RefreshControls();
}

void ConfInterfDeviceTdmaRegDlgC::UpdateData()
{
    GUI::StandardDialogC::UpdateData();
    ConfInterfDeviceTdmaModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    model->SetTdmaRegistMode(static_cast<Model::TdmaRegistModeT>(ABL::SelectedChoice(m_mode)));
    for (int f = 0; f < Model::RF_COUNT; ++f) {
        // A field off the dialog has no line to read from, so the model keeps its value.
        if (m_onDialog[f]) {
            model->SetRegField(static_cast<Model::RegFieldT>(f), ABL::TextOf(m_fields[f]));
        }
    }
}

bool ConfInterfDeviceTdmaRegDlgC::SaveChangedSettings()
{
    ConfInterfDeviceTdmaModelC* model = Model();
    if (model == nullptr) {
        return false;
    }
    // Both flags go up together: the first marks the registration as changed, the second the model
    // as a whole, which is what this method returns.
    auto changed = [model] {
        model->SetRegInfoModified(true);
        model->Modified(true);
    };
    const auto mode = static_cast<Model::TdmaRegistModeT>(ABL::SelectedChoice(m_mode));
    if (mode != model->GetTdmaRegistMode()) {
        model->SetTdmaRegistMode(mode);
        changed();
    }
    for (int f = 0; f < Model::RF_COUNT; ++f) {
        const auto field = static_cast<Model::RegFieldT>(f);
        if (m_onDialog[f] && ABL::TextOf(m_fields[f]) != model->GetRegField(field)) {
            model->SetRegField(field, ABL::TextOf(m_fields[f]));
            changed();
        }
    }
    // The model's own flag, so a change made before this call and not yet cleared also gives true.
    return model->IsModified();
}

// Closes without writing when the model is not modified. Otherwise the dialog closes only if
// SetVisitPhone succeeds, so the user can correct an entry the phone did not take.
void ConfInterfDeviceTdmaRegDlgC::OnF1Pressed()
{
    ConfInterfDeviceTdmaModelC* model = Model();
    if (SaveChangedSettings() && Expect(model != nullptr, __FILE__, __LINE__, "NULL != m_poModel")) {
        if (model->GetTdmaRegistMode() == Model::TRM_MODE0) {
            ShowMsgTok(MSG_MODE0_STORED);
        }
        if (!model->SetVisitPhone(model->GetDeviceProxy())) {
            UpdateControls(); // what was entered, less an A-key the phone took
            ShowMsgTok(ABL::MSG_NOT_STORED);
            return; // the dialog stays
        }
    }
    (void)Close(GUI::EC_KEY_CONT); // refused only when closed already
}

// Empties only the field line that has the focus; on the mode line nothing happens, as m_fields
// does not hold it. The model is not touched here.
void ConfInterfDeviceTdmaRegDlgC::OnF5Pressed()
{
    for (GUI::ComboLineCtrlC* line : m_fields) {
        if (line != nullptr && GetFocusCtrl() == line) {
            ABL::ShowText(line, StringC());
        }
    }
}

} // namespace GBL
