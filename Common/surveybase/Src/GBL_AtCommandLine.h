#pragma once
// The AT command page (controller 121): the command strings the receiver
// sends to a phone or modem - two initialisation commands, the dial, hang-up
// and escape commands and, for a phone with a command set for internet
// (GPRS) connections, that set's initialisation and dial commands on a
// second tab. The caller hands over its serial-port model; the phone is the
// device on that model's port.
//
// A command of three lines shows 22 characters on each of the first two
// lines and the rest on the third, in the case it was stored: a command goes
// back to the phone exactly as it came unless the user edited its lines.
// A command longer than 66 characters is neither cut nor wrapped onto more
// lines: the third line holds the rest and scrolls. The stored form is
// limited by the phone's settings: the initialisation commands' third line
// takes no more than the phone keeps beyond the first two, the dial
// command's lines no more than a command can hold each. A joined command
// the phone cannot keep, a phone that refuses a command, or a text that is
// not plain ASCII is named on the message line and the page stays open.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <array>

namespace GBL {

class ConfGSMCmdLineModelC : public ABL::ConfigModelC {
public:
    enum CommandT : int { INIT1, INIT2, DIAL, HANGUP, ESCAPE, INIT1_GPRS, INIT2_GPRS, DIAL_GPRS, COMMAND_COUNT };
    static constexpr int PARTS = 3;
    // The characters of each of the first two lines of a three-line command.
    static constexpr std::size_t PART_CHARS = 22;

    // Hang-up and escape are one line; the others three.
    static int PartsOf(CommandT command) { return command == HANGUP || command == ESCAPE ? 1 : PARTS; }

    void SetPhone(CCF::ITF::PhoneProxyC* phone) { m_phone = phone; }
    CCF::ITF::PhoneProxyC* GetPhone() const { return m_phone.get(); }

    // The phone's commands into the lines; false without a phone.
    [[nodiscard]] bool LoadConfigData() override;
    // The joined lines to the phone, then its changes activated; false
    // without a phone, for a text that is not ASCII or when the phone
    // refuses.
    [[nodiscard]] bool StoreConfigData() override;

    const StringC& GetPart(CommandT command, int part) const { return m_parts[command][part]; }
    void SetPart(CommandT command, int part, const StringC& text) { m_parts[command][part] = text; }
    StringC GetCommand(CommandT command) const;

private:
    BSS::UTI::SmartPtrC<CCF::ITF::PhoneProxyC> m_phone;
    std::array<std::array<StringC, PARTS>, COMMAND_COUNT> m_parts;
};

class ConfGSMCmdLineDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    explicit ConfGSMCmdLineDlgC(ConfGSMCmdLineModelC* model, bool gprs);

    // The line of a command's part; null when the page has none.
    GUI::ComboLineCtrlC* Line(ConfGSMCmdLineModelC::CommandT command, int part) const;

    void OnInitDialog() override;
    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfGSMCmdLineModelC* Model() const { return dynamic_cast<ConfGSMCmdLineModelC*>(GetModel()); }
    // The page's command in the place of the normal one.
    ConfGSMCmdLineModelC::CommandT Shown(ConfGSMCmdLineModelC::CommandT command) const;

    bool m_gprs;
    std::array<std::array<GUI::ComboLineCtrlC*, ConfGSMCmdLineModelC::PARTS>, ConfGSMCmdLineModelC::ESCAPE + 1> m_lines{};
};

class ConfGSMCmdLineControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long CONTROLLER_ID = 121;
    static constexpr long DLG_COMMANDS = 0;

    ConfGSMCmdLineControllerC();

    // Takes a serial-port model (ABL::ConfigRS232ModelC) only.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfGSMCmdLineModelC* GetCommandModel() const { return static_cast<ConfGSMCmdLineModelC*>(m_commands.GetModel()); }
    ConfGSMCmdLineDlgC* GetPage(bool gprs) const { return gprs ? m_gprsPage : m_page; }

    [[nodiscard]] bool LoadConfigData() override;
    [[nodiscard]] bool StoreConfigData() override;
    void UpdateData();
    void OnF1Pressed() override;

protected:
    void OnInitController() override;

private:
    GUI::ModelHandlerC m_commands;
    ConfGSMCmdLineDlgC* m_page = nullptr;
    ConfGSMCmdLineDlgC* m_gprsPage = nullptr;
    GUI::TabbedDialogC* m_tabbed = nullptr;
};

} // namespace GBL
