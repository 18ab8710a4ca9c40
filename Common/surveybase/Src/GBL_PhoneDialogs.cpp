/*
 * Two dialogs that talk to a phone through its proxy. The first joins two input lines into one
 * command, sends it and spreads the answer over text lines. The second moves the PIN and, for GSM,
 * the PUK from password lines into the device model, which marks changed codes as modified;
 * modified codes then go to the phone, and a final activation follows. A refusal keeps the codes
 * dialog open. Local buffers that held commands, answers or codes are wiped after use, and the
 * trace records only result codes.
 */
#include "GBL_PhoneDialogs.h"

#include "GBL_Assert.h"
#include "GBL_GsmDevicePage.h"
#include "GBL_SecretWipe.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_TextLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace GBL {

namespace {

constexpr unsigned long PHONE_DIALOGS_TRACE_LEVEL = 4;
constexpr unsigned short PHONE_DIALOGS_TOK_CAPTION = 7546;
constexpr unsigned short PHONE_DIALOGS_TOK_SEND_TITLE = 5433;
constexpr unsigned short PHONE_DIALOGS_TOK_SEND_HELP = 5434;
constexpr unsigned short TOK_COMMAND = 5432;
constexpr unsigned short PHONE_DIALOGS_TOK_CONTINUED = 5431;
constexpr unsigned short TOK_KEY_SEND = 5430;
constexpr unsigned short PHONE_DIALOGS_TOK_KEY_CLEAR = 6434;
constexpr unsigned short TOK_SENT = 5272;
constexpr unsigned short TOK_NO_ANSWER = 5273;
constexpr unsigned short TOK_PIN = 5374;
constexpr unsigned short TOK_PUK = 5375;
constexpr unsigned short TOK_CODES_TITLE_GSM = 5379;
constexpr unsigned short TOK_CODES_HELP_GSM = 5377;
constexpr unsigned short TOK_CODES_TITLE_TDMA = 5376;
constexpr unsigned short TOK_CODES_HELP_TDMA = 5378;
constexpr short SEND_COLON_POSITION = 90;

// Empties at most the one line that has the focus; with the focus elsewhere nothing changes. The
// null check lets a caller name a line it may not have made, as the codes dialog does with m_puk.
void EmptyFocusedLine(const GUI::BaseDialogC& dialog, std::initializer_list<GUI::ComboLineCtrlC*> lines)
{
    for (GUI::ComboLineCtrlC* line : lines) {
        if (line != nullptr && dialog.GetFocusCtrl() == line) {
            ABL::ShowText(line, StringC());
        }
    }
}

} // namespace

// ----- send command -----

ConfInterfSendCmdDialogC::ConfInterfSendCmdDialogC(CCF::ITF::PhoneProxyC* phone)
    : m_phone(phone),
      m_command(ABL::NewTextLine(1, TOK_COMMAND, INPUT_CHARS)),
      m_commandCont(ABL::NewTextLine(2, PHONE_DIALOGS_TOK_CONTINUED, INPUT_CHARS))
{
    SetCaptionTok(PHONE_DIALOGS_TOK_CAPTION);
    SetTitleTok(PHONE_DIALOGS_TOK_SEND_TITLE);
    SetHelpTok(PHONE_DIALOGS_TOK_SEND_HELP);
    SetColonPosLong(SEND_COLON_POSITION);
    // New lines with ids of their own or none: never refused.
    (void)AddCtrlFix(m_command);
    (void)AddCtrlFix(m_commandCont);
    (void)InsertEmptyLineFix();
    // The loop variable is a reference so that the new control lands in m_answers itself.
    // ClearAnswerFields and FillAnswerFields use the entries without a null check, so they rely on
    // this loop having filled them all.
    for (GUI::TextCtrlC*& answer : m_answers) {
        answer = new GUI::TextCtrlC;
        (void)AddCtrlFix(answer);
    }
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_KEY_SEND, FKDef::FLAG_ENABLED, this));
    // F3 and SHIFT F3 carry the same label and send the same command; they differ only in the
    // timeout passed to SendUserCmd.
    SetFunctionKey(GUI::FK_SHF3, FKDef(0, TOK_KEY_SEND, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(0, PHONE_DIALOGS_TOK_KEY_CLEAR, FKDef::FLAG_ENABLED, this));
}

void ConfInterfSendCmdDialogC::ClearAnswerFields()
{
    for (GUI::TextCtrlC* answer : m_answers) {
        answer->SetTextStr(StringC());
    }
}

// Expects cleared fields, because it writes only the lines the answer needs. An empty or null
// answer is replaced by a text chosen from the result; an answer with text is shown whatever the
// result was.
void ConfInterfSendCmdDialogC::FillAnswerFields(long result, const char* answer)
{
    const std::string_view text(answer != nullptr ? answer : "");
    if (text.empty()) {
        m_answers[0]->SetTextStr(StringC(0, result != CPI::RC_OK ? TOK_NO_ANSWER : TOK_SENT));
        if (result != CPI::RC_OK) {
            ABL::LogMessage(ABL::szLogNoResponseFromDevice);
        }
        return;
    }
    // Cuts the answer into pieces of ANSWER_LINE_CHARS. If that were 30, an answer of 70
    // characters would fill three lines with 30, 30 and 10. Text beyond the last line is not
    // shown.
    for (std::size_t line = 0; line < m_answers.size() && line * ANSWER_LINE_CHARS < text.size(); ++line) {
        // The piece is copied into a string because a string_view has no terminator of its own,
        // and the conversion reads up to one.
        const std::string piece(text.substr(line * ANSWER_LINE_CHARS, ANSWER_LINE_CHARS));
        m_answers[line]->SetTextStr(UTL::AsciiToUnicode(piece.c_str()));
    }
}

void ConfInterfSendCmdDialogC::SendUserCmd(unsigned long timeoutMs)
{
    char command[COMMAND_SIZE] = {};
    // A text beyond the buffer (or not ASCII) is cut; what fits is sent.
    (void)UTL::UnicodeToAscii(ABL::TextOf(m_command) + ABL::TextOf(m_commandCont), command);
    // Zeroed so that a call that writes nothing, or a missing phone, leaves an empty text for
    // FillAnswerFields.
    char answer[ANSWER_SIZE] = {};
    // Cleared before sending, so that a short answer does not leave lines of the previous one
    // below it.
    ClearAnswerFields();
    // Without a phone the result is RC_NA with an empty answer, which the user sees as no answer.
    const long result = m_phone ? m_phone->sendUserCommand(command, timeoutMs, answer, ANSWER_SIZE) : CPI::RC_NA;
    UTL::LogManagementC::Log(__FILE__, __LINE__, PHONE_DIALOGS_TRACE_LEVEL, "sendUserCommand: %ld\n", result);
    FillAnswerFields(result, answer);
    WipeSecret(command); // it may have carried a code
    // Must stay behind FillAnswerFields, which reads this buffer.
    WipeSecret(answer);
}

void ConfInterfSendCmdDialogC::OnF1Pressed() { (void)Close(GUI::EC_KEY_CONT); } // refused only when closed already

void ConfInterfSendCmdDialogC::OnF3Pressed() { SendUserCmd(WAIT_MS); }

void ConfInterfSendCmdDialogC::OnSHF3Pressed() { SendUserCmd(LONG_WAIT_MS); }

void ConfInterfSendCmdDialogC::OnF5Pressed()
{
    EmptyFocusedLine(*this, {m_command, m_commandCont});
    ClearAnswerFields();
}

// ----- codes -----

ConfInterfPhoneCodesDialogC::ConfInterfPhoneCodesDialogC(ConfInterfDeviceGsmModelC* model, PhoneDeviceTypeT type,
                                                         CCF::ITF::PhoneProxyC* phone)
    : m_type(type), m_phone(phone)
{
    SetCaptionTok(PHONE_DIALOGS_TOK_CAPTION);
    SetTitleTok(type == PDT_GSM ? TOK_CODES_TITLE_GSM : TOK_CODES_TITLE_TDMA);
    SetHelpTok(type == PDT_GSM ? TOK_CODES_HELP_GSM : TOK_CODES_HELP_TDMA);
    (void)SetModel(model); // a dialog takes any model
    // The order is fixed: UpdateControls writes the model's codes into the lines, so the model
    // must be set and BuildDialog must have made the lines first.
    BuildDialog();
    UpdateControls();
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(0, PHONE_DIALOGS_TOK_KEY_CLEAR, FKDef::FLAG_ENABLED, this));
}

ConfInterfDeviceGsmModelC* ConfInterfPhoneCodesDialogC::Model() const
{
    // Null when no model is set or it is of another type, so callers test the result.
    return dynamic_cast<ConfInterfDeviceGsmModelC*>(GetModel());
}

void ConfInterfPhoneCodesDialogC::BuildDialog()
{
    (void)InsertEmptyLine();
    auto codeLine = [this](long id, unsigned short label) {
        GUI::ComboLineCtrlC* line = ABL::NewTextLine(id, label, CODE_CHARS);
        line->GetStringInputCtrl()->SetPasswordMode(true);
        (void)AddCtrl(line); // a new line with an id of its own: never refused
        return line;
    };
    m_pin = codeLine(LINE_PIN, TOK_PIN);
    // Only GSM gets a PUK line; OnF1Pressed and UpdateControls rely on that.
    if (m_type == PDT_GSM) {
        m_puk = codeLine(LINE_PUK, TOK_PUK);
    }
}

void ConfInterfPhoneCodesDialogC::UpdateControls()
{
    const ConfInterfDeviceGsmModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    ABL::ShowText(m_pin, model->GetPinCode());
    if (m_type == PDT_GSM) {
        (void)Expect(m_puk != nullptr && m_phone, __FILE__, __LINE__, "NULL != m_poPukCtrl && NULL != m_poPhoneProxy");
        ABL::ShowText(m_puk, model->GetPukCode());
    } else {
        (void)Expect(m_puk == nullptr && dynamic_cast<CCF::ITF::PhoneUSProxyC*>(m_phone.get()) != nullptr, __FILE__,
                     __LINE__, "NULL == m_poPukCtrl && NULL != poPhoneUSProxy");
    }
}

// Works in three steps: texts into the model, modified codes to the phone, then activation. One
// refusal anywhere is enough to keep the dialog open.
void ConfInterfPhoneCodesDialogC::OnF1Pressed()
{
    ConfInterfDeviceGsmModelC* model = Model();
    bool refused = false;
    if (Expect(model != nullptr, __FILE__, __LINE__, "NULL != m_poModel")) {
        const StringC pin = ABL::TextOf(m_pin);
        // Only a text that differs from the model sets the flag, and an equal one does not clear
        // it. After a refused PIN, a second F1 with the same text finds no difference, but the
        // flag is still set and the PIN is handed over again.
        if (pin != model->GetPinCode()) {
            model->SetPinCode(pin);
            model->SetPinModified(true);
        }
        if (m_puk != nullptr) {
            const StringC puk = ABL::TextOf(m_puk);
            if (puk != model->GetPukCode()) {
                model->SetPukCode(puk);
                model->SetPukModified(true);
            }
        }
        // A code the phone took is handed over once: the flag goes back.
        auto handOver = [&](bool modified, const StringC& code, long (CCF::ITF::PhoneProxyC::*set)(const char*),
                            void (ConfInterfDeviceGsmModelC::*taken)(bool), const char* call) {
            if (!modified) {
                return;
            }
            char ascii[ConfInterfDeviceGsmModelC::CODE_SIZE] = {};
            (void)UTL::UnicodeToAscii(code, ascii); // at most the line's 8 characters
            const long result = (m_phone.get()->*set)(ascii);
            WipeSecret(ascii);
            UTL::LogManagementC::Log(__FILE__, __LINE__, PHONE_DIALOGS_TRACE_LEVEL, "%s: %ld\n", call, result);
            // The flag falls only on RC_OK. A refused code stays in the model marked as modified,
            // and the remaining steps still run.
            if (result == CPI::RC_OK) {
                (model->*taken)(false);
            } else {
                refused = true;
            }
        };
        // The cast gives null for a missing phone too. A type other than GSM hands its PIN over
        // only to a US proxy.
        const bool usPhone = dynamic_cast<CCF::ITF::PhoneUSProxyC*>(m_phone.get()) != nullptr;
        if (m_phone && (m_type == PDT_GSM || usPhone)) {
            handOver(model->IsPinModified(), model->GetPinCode(), &CCF::ITF::PhoneProxyC::setPin,
                     &ConfInterfDeviceGsmModelC::SetPinModified, "setPin");
            if (m_type == PDT_GSM) {
                handOver(model->IsPukModified(), model->GetPukCode(), &CCF::ITF::PhoneProxyC::setPuk,
                         &ConfInterfDeviceGsmModelC::SetPukModified, "setPuk");
            }
        }
    }
    // Runs after the handovers and whenever there is a phone, even if no code was modified, so F1
    // can be refused here with unchanged codes.
    if (m_phone && !Expect(m_phone->activateChanges() == CPI::RC_OK, __FILE__, __LINE__,
                           "RC_OK == m_poPhoneProxy->activateChanges()")) {
        refused = true;
    }
    if (refused) {
        ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT); // refused only when closed already
}

// Empties the line only; the model and the phone learn of it when F1 is pressed.
void ConfInterfPhoneCodesDialogC::OnF5Pressed() { EmptyFocusedLine(*this, {m_pin, m_puk}); }

} // namespace GBL
