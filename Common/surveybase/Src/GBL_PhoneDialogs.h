#pragma once
// The dialogs the phone device pages open over their page: a command typed
// by the user sent to the phone with its answer shown (F3 waits up to 10 s
// for it, SHIFT F3 up to 60 s), and the SIM codes (PIN, and the PUK of a GSM
// phone) handed to the phone.
//
// The codes are shown starred, as the phone holds them; a code the phone
// took is not sent again at the next CONT, and a code the phone refused
// keeps the dialog open with what was entered. No code, command or answer
// is traced here (the phone's own trace stars the codes out).
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Control.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

#include <array>

namespace GBL {

class ConfInterfDeviceGsmModelC;

class ConfInterfSendCmdDialogC : public GUI::StandardDialogC {
public:
    static constexpr unsigned long WAIT_MS = 10000;
    static constexpr unsigned long LONG_WAIT_MS = 60000;
    static constexpr std::size_t COMMAND_SIZE = 40;
    static constexpr unsigned short ANSWER_SIZE = 192;
    static constexpr std::size_t ANSWER_LINE_CHARS = 32;
    static constexpr int ANSWER_LINES = 6;
    static constexpr long INPUT_CHARS = 20;

    explicit ConfInterfSendCmdDialogC(CCF::ITF::PhoneProxyC* phone);

    void SendUserCmd(unsigned long timeoutMs);
    void ClearAnswerFields();
    void FillAnswerFields(long result, const char* answer);
    const GUI::TextCtrlC* GetAnswerLine(int index) const { return m_answers[index]; }
    GUI::ComboLineCtrlC* GetCommandLine(bool continued) const { return continued ? m_commandCont : m_command; }

    void OnF1Pressed() override;
    void OnF3Pressed() override;
    void OnSHF3Pressed() override;
    void OnF5Pressed() override;

private:
    BSS::UTI::SmartPtrC<CCF::ITF::PhoneProxyC> m_phone;
    GUI::ComboLineCtrlC* m_command;
    GUI::ComboLineCtrlC* m_commandCont;
    std::array<GUI::TextCtrlC*, ANSWER_LINES> m_answers{};
};

class ConfInterfPhoneCodesDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum PhoneDeviceTypeT { PDT_GSM = 1, PDT_TDMA = 2 };
    static constexpr long CODE_CHARS = 8;
    enum LineIdT : long { LINE_PIN = 1, LINE_PUK };

    ConfInterfPhoneCodesDialogC(ConfInterfDeviceGsmModelC* model, PhoneDeviceTypeT type, CCF::ITF::PhoneProxyC* phone);

    void UpdateControls();
    GUI::ComboLineCtrlC* GetLine(LineIdT id) const { return id == LINE_PIN ? m_pin : m_puk; }

    void OnF1Pressed() override;
    void OnF5Pressed() override;

private:
    void BuildDialog();
    ConfInterfDeviceGsmModelC* Model() const;

    GUI::ComboLineCtrlC* m_pin = nullptr;
    GUI::ComboLineCtrlC* m_puk = nullptr;
    PhoneDeviceTypeT m_type;
    BSS::UTI::SmartPtrC<CCF::ITF::PhoneProxyC> m_phone;
};

} // namespace GBL
