/*
 * Builds the two-page screen for a new or a stored antenna, checks the input and hands the antenna
 * to the receiver's list. The page constructors fill their lines from the record of the model's
 * current antenna; F1 validates, lets both pages write their lines into that same record and then
 * inserts or changes the antenna. The model's new flag decides which lines exist, what may be
 * edited and which list call is made. A null entry in m_lines stands for a line that was not
 * created, so the code tests for it before using an optional line.
 */
#include "GBL_AntennaManagementNewEdit.h"

#include "GBL_AntennaManagementDialog.h"
#include "GBL_Assert.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ShowMessage.h"
#include "os/FixedText.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>
#include <cmath>

namespace GBL {

namespace {

constexpr unsigned short ANTENNA_MANAGEMENT_NEW_EDIT_TOK_TITLE_NEW = 4856;
constexpr unsigned short ANTENNA_MANAGEMENT_NEW_EDIT_TOK_TITLE_EDIT = 4725;
constexpr unsigned short ANTENNA_MANAGEMENT_NEW_EDIT_TOK_STORE = 6497;
constexpr unsigned short ANTENNA_MANAGEMENT_NEW_EDIT_TOK_TAB_GENERAL = 5254;
constexpr unsigned short TOK_TAB_IGS = 4857;
constexpr unsigned short ANTENNA_MANAGEMENT_NEW_EDIT_TOK_HELP_GENERAL = 4866;
constexpr unsigned short TOK_HELP_IGS = 4867;
constexpr unsigned short ANTENNA_MANAGEMENT_NEW_EDIT_TOK_NAME = 5540;
constexpr unsigned short ANTENNA_MANAGEMENT_NEW_EDIT_TOK_HORIZONTAL = 4862;
constexpr unsigned short TOK_VERTICAL = 4863;
constexpr unsigned short TOK_L1 = 4864;
constexpr unsigned short TOK_L2 = 4865;
constexpr unsigned short TOK_COPY_TEXT = 4861;
constexpr unsigned short TOK_COPY = 4860;
constexpr unsigned short TOK_NAME_MISSING = 4846;
constexpr unsigned short TOK_IGS_CODE = 4859;
constexpr unsigned short TOK_IGS_TEXT = 7926;
constexpr unsigned short TOK_IGS_NUMBER = 4858;
constexpr long NAME_CHARS = 16;
constexpr long IGS_CHARS = 31;
constexpr long ANTENNA_MANAGEMENT_NEW_EDIT_DECIMALS = 4;
constexpr unsigned char CREATOR_USER = 0;
constexpr unsigned char ANTENNA_MANAGEMENT_NEW_EDIT_CREATOR_BUILT_IN = 1;
// Bits 1 to 3 of the phase-centre flags, cleared together when a new antenna does not take over
// the variations.
constexpr std::uint8_t VARIATION_KINDS = 0x0E;
// The offsets of the phase-centre record the screen edits.
constexpr int PC_L1 = 0;
constexpr int PC_L2 = 1;

// The pointer leads into the antenna's own data, so writing through it changes the antenna itself.
// Null for an empty antenna as well as for unreadable data; callers have to test it.
CDT::FIL::AntennaT* RecordOf(const AntennaMgtModelC::AntennaPtrT& antenna)
{
    QCF::ANT::AntennaDataC* data = antenna ? antenna->getData() : nullptr;
    return data != nullptr ? data->getRecord() : nullptr;
}

// A label of 0 leaves the line without text of its own, as the edit lines of the IGS page need,
// whose label stands in a caption line above them.
GUI::ComboLineCtrlC* NewLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    if (label != 0) {
        line->SetTextTok(label);
    }
    return line;
}

// Limits and value are set through the Std calls and ValueOf reads through them too, so a number
// returns to the record on the scale it came from.
GUI::ComboLineCtrlC* NumberLine(long id, unsigned short label, double minimum, double maximum, double value)
{
    GUI::ComboLineCtrlC* line = NewLine(GUI::ComboLineCtrlC::IC_Float, id, label);
    line->GetValueInputCtrl()->SetRangeStd(minimum, maximum);
    line->GetValueInputCtrl()->SetDecimalPlaces(ANTENNA_MANAGEMENT_NEW_EDIT_DECIMALS);
    line->GetValueInputCtrl()->SetValueStd(value);
    return line;
}

float ValueOf(const GUI::ComboLineCtrlC* line)
{
    return static_cast<float>(line->GetValueInputCtrl()->GetValueStd());
}

} // namespace

// ----- General page -----

AntennaMgtGeneralDialogC::AntennaMgtGeneralDialogC(AntennaMgtModelC* model)
{
    (void)SetModel(model); // any model is taken
    SetHelpTok(ANTENNA_MANAGEMENT_NEW_EDIT_TOK_HELP_GENERAL);
    CDT::FIL::AntennaT* record = RecordOf(model->GetCurrentAntenna());
    // Without a record the page stays without lines. UpdateData and ValidateInput recognise this
    // by the missing name line.
    if (record == nullptr) {
        return;
    }
    const bool isNew = model->IsNewAntenna();
    m_lines[LINE_NAME] = NewLine(GUI::ComboLineCtrlC::IC_String, LINE_NAME, ANTENNA_MANAGEMENT_NEW_EDIT_TOK_NAME);
    m_lines[LINE_NAME]->GetStringInputCtrl()->SetCharsCountMax(NAME_CHARS);
    // A new antenna's name starts empty even if its record is a copy that still bears the name of
    // its source; ValidateInput then makes the user enter one.
    if (!isNew) {
        m_lines[LINE_NAME]->GetStringInputCtrl()->SetValueStr(AntennaMgtModelC::DisplayName(model->GetCurrentAntenna()));
    }
    Expect(AddCtrl(m_lines[LINE_NAME]), __FILE__, __LINE__, "AddCtrl( m_poNameCtrl )");
    (void)InsertEmptyLineHalf();
    // The pairing is easy to swap: height2 is the horizontal offset and height1 the vertical one.
    // UpdateData has to write them back the same way.
    m_lines[LINE_HORIZONTAL] = NumberLine(LINE_HORIZONTAL, ANTENNA_MANAGEMENT_NEW_EDIT_TOK_HORIZONTAL, 0.0, 1.0, record->offset.height2);
    m_lines[LINE_VERTICAL] = NumberLine(LINE_VERTICAL, TOK_VERTICAL, -100.0, 100.0, record->offset.height1);
    m_lines[LINE_L1] = NumberLine(LINE_L1, TOK_L1, -0.5, 0.5, record->phaseCenter.constOffset.offset[PC_L1]);
    for (LineT line : {LINE_HORIZONTAL, LINE_VERTICAL, LINE_L1}) {
        Expect(AddCtrl(m_lines[line]), __FILE__, __LINE__, "AddCtrl( poOffsetCtrl )");
    }
    // For an L1-only antenna the L2 line stays null, and UpdateData then leaves the record's
    // second offset as it is.
    if (!record->header.isL1Only()) {
        m_lines[LINE_L2] = NumberLine(LINE_L2, TOK_L2, -0.5, 0.5, record->phaseCenter.constOffset.offset[PC_L2]);
        Expect(AddCtrl(m_lines[LINE_L2]), __FILE__, __LINE__, "AddCtrl( m_poL2Ctrl )");
    }
    if (isNew) {
        (void)InsertEmptyLineHalf();
        m_lines[LINE_TEXT] = NewLine(GUI::ComboLineCtrlC::IC_String, LINE_TEXT, TOK_COPY_TEXT);
        (void)m_lines[LINE_TEXT]->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
        // Offered for new antennas alone and preset to yes, so the variations already in the
        // record are kept unless the user declines.
        m_lines[LINE_COPY] = NewLine(GUI::ComboLineCtrlC::IC_ComboBox, LINE_COPY, TOK_COPY);
        GUI::ComboBoxCtrlC* copy = m_lines[LINE_COPY]->GetComboBoxCtrl();
        (void)copy->AddItemTok(ABL::OnOffLineCtrlC::TOK_YES, 0, COPY_VARIATIONS); // distinct ids: never refused
        (void)copy->AddItemTok(ABL::OnOffLineCtrlC::TOK_NO, 0, NO_VARIATIONS);
        (void)copy->SetSelectedId(COPY_VARIATIONS); // offered just above
        Expect(AddCtrl(m_lines[LINE_TEXT]) && AddCtrl(m_lines[LINE_COPY]), __FILE__, __LINE__,
               "AddCtrl( m_poCopyCtrl )");
    } else if (record->header.creator == ANTENNA_MANAGEMENT_NEW_EDIT_CREATOR_BUILT_IN) {
        // The loop meets entries that were not created for this antenna, such as the copy lines,
        // hence the null test.
        for (GUI::ComboLineCtrlC* line : m_lines) {
            if (line != nullptr) {
                (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // shown, not changed
            }
        }
    }
}

// Null for a line this antenna does not have, so the result needs a test before use.
GUI::ComboLineCtrlC* AntennaMgtGeneralDialogC::GetLine(LineT line) const
{
    return m_lines[line];
}

// Writes straight into the current antenna's record without checking the values; the caller
// validates first and restores the record if the list refuses it.
void AntennaMgtGeneralDialogC::UpdateData()
{
    AntennaMgtModelC* model = Model();
    CDT::FIL::AntennaT* record = RecordOf(model->GetCurrentAntenna());
    if (record == nullptr || m_lines[LINE_NAME] == nullptr) {
        return;
    }
    const bool isNew = model->IsNewAntenna();
    // A built-in antenna's line shows its display name: its stored name stays.
    if (isNew || record->header.creator != ANTENNA_MANAGEMENT_NEW_EDIT_CREATOR_BUILT_IN) {
        OS::copyText(record->header.name, m_lines[LINE_NAME]->GetStringInputCtrl()->GetValueStr().c_str());
    }
    record->offset.height2 = ValueOf(m_lines[LINE_HORIZONTAL]);
    record->offset.height1 = ValueOf(m_lines[LINE_VERTICAL]);
    record->phaseCenter.constOffset.offset[PC_L1] = ValueOf(m_lines[LINE_L1]);
    if (m_lines[LINE_L2] != nullptr) {
        record->phaseCenter.constOffset.offset[PC_L2] = ValueOf(m_lines[LINE_L2]);
    }
    // A stored antenna keeps its creator and its variations; what follows concerns new ones.
    if (!isNew) {
        return;
    }
    // The record may be a copy of a built-in antenna and still carry that creator. Left so, its
    // name would be translated on display and its lines locked at the next edit.
    record->header.creator = CREATOR_USER;
    // The copy line exists for new antennas only, so this must stay behind the return above.
    if (m_lines[LINE_COPY]->GetComboBoxCtrl()->GetSelectedId() != COPY_VARIATIONS) {
        CDT::FIL::AntennaPCVariationsT& variations = record->phaseCenter.variations;
        variations.azimuths = 0;
        variations.elevations = 0;
        // Treats the three-dimensional array as one run of int16_t: its size in bytes divided by 2
        // gives the element count, so a 2 by 3 by 4 array of 48 bytes would have 24 elements
        // cleared.
        std::fill(&variations.values[0][0][0], &variations.values[0][0][0] + sizeof variations.values / sizeof(int16_t),
                  int16_t{0});
        // Counts, values and flags go together, so the flags do not announce variations that were
        // just cleared. The mask is 0xF1: flags of 0x0F become 0x01, and the bits outside
        // VARIATION_KINDS stay.
        record->phaseCenter.flags &= static_cast<std::uint8_t>(~VARIATION_KINDS);
    }
}

// The name is tested ahead of the general check so that a missing one gets its own message;
// `failed` then points to the name line. With a name present, or on a page without lines, the base
// class decides.
GUI::InputValidationC::ResultT AntennaMgtGeneralDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    if (m_lines[LINE_NAME] != nullptr && m_lines[LINE_NAME]->GetStringInputCtrl()->GetValueStr().IsEmpty()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, TOK_NAME_MISSING))); // an information
        failed = m_lines[LINE_NAME];
        return GUI::InputValidationC::IV_Empty;
    }
    return GUI::StandardDialogC::ValidateInput(failed);
}

// ----- IGS page -----

AntennaMgtIgsDialogC::AntennaMgtIgsDialogC(AntennaMgtModelC* model)
{
    (void)SetModel(model); // any model is taken
    SetHelpTok(TOK_HELP_IGS);
    CDT::FIL::AntennaT* record = RecordOf(model->GetCurrentAntenna());
    if (record == nullptr) {
        return;
    }
    // Raises the number in the record itself, so that a copy does not start with the code, text
    // and number of its source, which ValidateInput would refuse as existing. A source numbered 4
    // gives 5. Since this happens on construction, building the page twice for one antenna would
    // raise it twice.
    if (model->IsNewAntenna()) {
        record->header.value = static_cast<std::uint8_t>(record->header.value + 1); // 255 wraps to 0
    }
    struct TextLineT {
        LineT caption;
        unsigned short label;
        LineT edit;
        const char* value;
    };
    // The code is kept in text2 and the other text in text. UpdateData and the comparison in
    // ValidateInput follow the same pairing.
    const TextLineT texts[] = {{LINE_CODE_CAPTION, TOK_IGS_CODE, LINE_CODE, record->header.text2},
                               {LINE_TEXT_CAPTION, TOK_IGS_TEXT, LINE_TEXT, record->header.text}};
    for (const TextLineT& text : texts) {
        m_lines[text.caption] = NewLine(GUI::ComboLineCtrlC::IC_String, text.caption, text.label);
        (void)m_lines[text.caption]->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
        m_lines[text.caption]->SetAutoColon(false);
        m_lines[text.edit] = NewLine(GUI::ComboLineCtrlC::IC_String, text.edit, 0);
        m_lines[text.edit]->GetStringInputCtrl()->SetCharsCountMax(IGS_CHARS);
        m_lines[text.edit]->GetStringInputCtrl()->SetValueStr(
            UTL::AsciiToUnicode(text.value, CDT::FIL::ANTENNA_TEXT_LENGTH - 1));
        // An empty line has to fail the base class check, because ValidateInput below builds its
        // message on that IV_Empty result.
        m_lines[text.edit]->SetEmptyAllowed(false);
        Expect(AddCtrl(m_lines[text.caption]) && AddCtrl(m_lines[text.edit]), __FILE__, __LINE__,
               "AddCtrl( poIgsTextCtrl )");
        (void)InsertEmptyLine();
    }
    m_lines[LINE_NUMBER] = NewLine(GUI::ComboLineCtrlC::IC_Integer, LINE_NUMBER, TOK_IGS_NUMBER);
    // The limits match the single byte of the record, so the narrowing casts of Number() lose
    // nothing once the input is valid.
    m_lines[LINE_NUMBER]->GetValueInputCtrl()->SetRangeStd(0, 255);
    m_lines[LINE_NUMBER]->GetValueInputCtrl()->SetValueStd(record->header.value);
    m_lines[LINE_NUMBER]->SetEmptyAllowed(false);
    Expect(AddCtrl(m_lines[LINE_NUMBER]), __FILE__, __LINE__, "AddCtrl( m_poIgsNumberCtrl )");
}

GUI::ComboLineCtrlC* AntennaMgtIgsDialogC::GetLine(LineT line) const
{
    return m_lines[line];
}

// Code, Text and Number use their lines without a test. The lines are missing when the constructor
// found no record, so callers look at LINE_CODE first.
StringC AntennaMgtIgsDialogC::Code() const
{
    return m_lines[LINE_CODE]->GetStringInputCtrl()->GetValueStr();
}

StringC AntennaMgtIgsDialogC::Text() const
{
    return m_lines[LINE_TEXT]->GetStringInputCtrl()->GetValueStr();
}

long AntennaMgtIgsDialogC::Number() const
{
    // Rounds instead of cutting, so a value held as 6.9999 counts as 7.
    return std::lround(m_lines[LINE_NUMBER]->GetValueInputCtrl()->GetValueStd());
}

void AntennaMgtIgsDialogC::UpdateData()
{
    CDT::FIL::AntennaT* record = RecordOf(Model()->GetCurrentAntenna());
    if (record == nullptr || m_lines[LINE_CODE] == nullptr) {
        return;
    }
    // Cleared in full first, so that a shorter entry leaves no characters of a longer one behind
    // it: "XY" over "ABCDEF" would otherwise leave some of the old letters in the field.
    std::fill(std::begin(record->header.text2), std::end(record->header.text2), '\0');
    std::fill(std::begin(record->header.text), std::end(record->header.text), '\0');
    (void)UTL::UnicodeToAscii(Code(), record->header.text2); // cut to what the record holds
    (void)UTL::UnicodeToAscii(Text(), record->header.text);
    record->header.value = static_cast<std::uint8_t>(Number());
}

// Works in three steps: the base class checks the lines, then it is decided whether the
// combination of code, text and number needs a look into the list, and last the list is asked
// whether it is taken. The first failure ends the check and names the line to go to.
GUI::InputValidationC::ResultT AntennaMgtIgsDialogC::ValidateInput(GUI::BaseCtrlC*& failed)
{
    const GUI::InputValidationC::ResultT lines = GUI::StandardDialogC::ValidateInput(failed);
    if (lines == GUI::InputValidationC::IV_Empty) {
        // A value missing is said, with the name of the line that lacks it.
        const unsigned short label = failed == m_lines[LINE_CODE]   ? TOK_IGS_CODE
                                     : failed == m_lines[LINE_TEXT] ? TOK_IGS_TEXT
                                                                    : TOK_IGS_NUMBER;
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, label))); // an information
    }
    if (lines != GUI::InputValidationC::IV_Valid || m_lines[LINE_CODE] == nullptr) {
        return lines;
    }
    AntennaMgtModelC* model = Model();
    // A new antenna is checked in any case. A stored one is checked when the user touched a line
    // and the combination differs from the antenna before the edit, since an unchanged one would
    // be found in the list as its own entry. Changing 3 to 4 and back to 3 therefore needs no
    // check.
    bool check = model->IsNewAntenna();
    if (!check) {
        const CDT::FIL::AntennaT* before = RecordOf(model->GetAntennaBeforeEdit());
        const bool touched = m_lines[LINE_CODE]->GetChangedByUser() || m_lines[LINE_TEXT]->GetChangedByUser() ||
                             m_lines[LINE_NUMBER]->GetChangedByUser();
        check = touched && (before == nullptr ||
                            Code() != UTL::AsciiToUnicode(before->header.text2, CDT::FIL::ANTENNA_TEXT_LENGTH - 1) ||
                            Text() != UTL::AsciiToUnicode(before->header.text, CDT::FIL::ANTENNA_TEXT_LENGTH - 1) ||
                            Number() != before->header.value);
    }
    if (!check) {
        return GUI::InputValidationC::IV_Valid;
    }
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    // Converted to arrays of the record's length, so the list is asked about the texts as they
    // would be stored, not as they were typed.
    char code[CDT::FIL::ANTENNA_TEXT_LENGTH] = {};
    char text[CDT::FIL::ANTENNA_TEXT_LENGTH] = {};
    (void)UTL::UnicodeToAscii(Code(), code); // cut to what the record holds
    (void)UTL::UnicodeToAscii(Text(), text);
    // A true answer from isAvailable means the combination is taken already. A missing list also
    // makes the input invalid, but without a message, as nothing is known to exist.
    if (antennas == nullptr || antennas->isAvailable(code, text, static_cast<unsigned char>(Number()))) {
        if (antennas != nullptr) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_IGS_EXISTS, 0)); // an information
        }
        failed = m_lines[LINE_CODE];
        return GUI::InputValidationC::IV_Invalid;
    }
    return GUI::InputValidationC::IV_Valid;
}

// ----- controller -----

AntennaMgtNewEditControllerC::AntennaMgtNewEditControllerC(AntennaMgtModelC* model)
{
    (void)SetModel(model); // any model is taken
    // The current antenna and the new flag must be in the model before the controller is built,
    // because the title and both pages read them during construction.
    SetTitleTok(0, model->IsNewAntenna() ? ANTENNA_MANAGEMENT_NEW_EDIT_TOK_TITLE_NEW : ANTENNA_MANAGEMENT_NEW_EDIT_TOK_TITLE_EDIT);
    SetFunctionKey(GUI::FK_F1, FKDef(ANTENNA_MANAGEMENT_NEW_EDIT_TOK_STORE, this));
    m_poTabbed = new GUI::TabbedDialogC;
    m_poGeneral = new AntennaMgtGeneralDialogC(model);
    m_poIgs = new AntennaMgtIgsDialogC(model);
    Expect(m_poTabbed->AddPage(m_poGeneral, ANTENNA_MANAGEMENT_NEW_EDIT_TOK_TAB_GENERAL) && m_poTabbed->AddPage(m_poIgs, TOK_TAB_IGS), __FILE__,
           __LINE__, "poTabbedDlg->AddPage( ... )");
}

void AntennaMgtNewEditControllerC::OnInitController()
{
    Expect(AddDialog(TABBED_DIALOG, m_poTabbed), __FILE__, __LINE__, "AddDialog( 0, poTabbedDlg )");
    Expect(SetActiveDialog(TABBED_DIALOG), __FILE__, __LINE__, "SetActiveDialog( 0 )");
}

bool AntennaMgtNewEditControllerC::ValidateInput()
{
    return m_poTabbed->ValidatePages();
}

// A refused antenna leaves the screen open. Its record returns to the state before F1, while the
// input lines keep what the user typed, so the entry can be corrected and stored again. The
// refused name is copied before the record is restored, as restoring overwrites it.
void AntennaMgtNewEditControllerC::OnF1Pressed()
{
    AntennaMgtModelC* model = Model();
    const AntennaMgtModelC::AntennaPtrT antenna = model->GetCurrentAntenna();
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    // ValidateInput comes last, so the user gets no messages about input that could not be stored
    // anyway. The record test also covers the copy taken below, which reads through the pointer.
    if (RecordOf(antenna) == nullptr || antennas == nullptr || !ValidateInput()) {
        return;
    }
    // The pages write into the antenna's record, which for a stored antenna
    // is the list's own: a change the list refuses must not stay in it.
    const CDT::FIL::AntennaT before = *RecordOf(antenna);
    m_poGeneral->UpdateData();
    m_poIgs->UpdateData();
    // A new antenna is not in the list yet and has to be inserted; a stored one is changed in
    // place.
    const long result = model->IsNewAntenna() ? antennas->insert(antenna) : antennas->change(antenna);
    if (result == CPI::RC_OK) {
        (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
        return;
    }
    // Whatever the list refuses is said, with the name the user gave.
    const StringC given(RecordOf(antenna)->header.name);
    *RecordOf(antenna) = before;
    (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NAME_USED, 0, given)); // an information
    // The name line is on the general page, while F1 may have been pressed on the IGS page, so the
    // page is changed before the focus is set.
    Expect(m_poTabbed->SelectPage(PAGE_GENERAL), __FILE__, __LINE__, "poTabbedDlg->SelectPage( 0 )");
    if (GUI::ComboLineCtrlC* name = m_poGeneral->GetLine(AntennaMgtGeneralDialogC::LINE_NAME)) {
        (void)m_poGeneral->SetFocusCtrl(name); // a built-in's name takes no focus
    }
}

} // namespace GBL
