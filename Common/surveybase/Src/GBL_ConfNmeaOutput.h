#pragma once
// The NMEA output page (controllers 408 and 409, commands 804 and 805): for
// one of the receiver's two NMEA outputs whether sentences go out, on which
// port and device, the talker put in front of them, and a summary of the
// messages that go out. F2 opens the message list (GBL_ConfNmeaMessages.h).
//
// The page edits its own output only: storing it takes the other output
// afresh from the set, so an output changed elsewhere meanwhile is kept.
// The talker is two letters or digits: anything else (a ',' or '*' would
// break every sentence) is refused with message 66. A port or a set that
// refuses the output is said on the message line and the page stays open
// with the values entered.
#include "Qcf/QCF_NmeaOutConfig.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <array>
#include <cstddef>
#include <vector>

namespace GBL {

class ConfigNmeaOutputControllerC;

class ConfigNmeaOutputModelC : public ABL::ConfigModelC {
public:
    enum InterfaceTypeT { IT_FIRST = 0, IT_SECOND = 1 };

    ConfigNmeaOutputModelC();

    InterfaceTypeT GetInterfaceType() const { return m_eInterfaceType; }
    void SetInterfaceType(InterfaceTypeT type) { m_eInterfaceType = type; }
    // The entry of the output the page edits.
    const QCF::NmeaOutConfigItemC& GetConfig() const { return m_oConfig.m_vecItems[EditedIndex()]; }
    void SetConfig(const QCF::NmeaOutConfigItemC& entry) { m_oConfig.m_vecItems[EditedIndex()] = entry; }
    // The other output's entry afresh from the model's set; unchanged when
    // the set cannot be read.
    void ReloadSecoundConfig();
    // False, and the entries as they were, when the set cannot be read.
    [[nodiscard]] bool LoadConfigData() override;
    // Checked and activated in the model's set; false when refused.
    [[nodiscard]] bool StoreConfigData() override;

private:
    std::size_t EditedIndex() const { return m_eInterfaceType == IT_SECOND ? m_oConfig.m_vecItems.size() - 1 : 0; }
    // Both outputs' entries, defaults where missing.
    void Pad();

    QCF::NmeaOutConfigC m_oConfig;
    InterfaceTypeT m_eInterfaceType = IT_FIRST;
};

class ConfigNmeaOutputDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_OUTPUT = 1, LINE_TALKER, LINE_MESSAGES, LINE_MESSAGES_MORE };
    static constexpr std::size_t MORE_LINES = 10;
    static constexpr std::size_t SUMMARY_WIDTH = 15;
    // The interfaces of the first and the second output.
    static constexpr unsigned short INTERFACE_FIRST = QCF::NmeaOutConfigC::ID;
    static constexpr unsigned short INTERFACE_SECOND = 2196;

    ConfigNmeaOutputDlgC(ConfigNmeaOutputModelC* model, ConfigNmeaOutputControllerC* controller);
    ~ConfigNmeaOutputDlgC() override;

    // False, with message 66 and the focus on the talker, while the output
    // is on and the talker is not two letters or digits.
    [[nodiscard]] bool ValidateTalkerId();
    // The chosen port and device into use while the output is on.
    [[nodiscard]] virtual bool ActivatePort();
    virtual void OnOutputNMEAChanged(unsigned short event, unsigned long param);
    // The model's entry on the lines, once: the page keeps what is entered
    // while the message list is open.
    void OnInitDialog() override { RefreshControls(); }
    void RefreshControls() override;
    // The messages in use of the edited entry, cut into lines of at most
    // SUMMARY_WIDTH characters at a comma.
    void RefreshMessagesControl();
    void UpdateData() override;
    void OnF2Pressed() override;

    ABL::EditPortDeviceCtrlC* GetPortDeviceCtrl() { return &m_oPortDeviceCtrl; }
    // The summary as its lines show it.
    std::vector<StringC> GetSummary() const;

    // The summary lines of a list of names (every line but the last ends
    // with its comma).
    static std::vector<StringC> SummaryLines(const StringC& names);

private:
    ConfigNmeaOutputModelC* Model() const { return dynamic_cast<ConfigNmeaOutputModelC*>(GetModel()); }
    bool IsOutputOn() const;

    GUI::ComboLineCtrlC* m_poOutputNmea;
    ABL::EditPortDeviceCtrlC m_oPortDeviceCtrl;
    OBS::ObserverC m_outputObserver;
    GUI::ComboLineCtrlC* m_poTalkerID;
    GUI::ComboLineCtrlC* m_poMessages;
    std::array<GUI::ComboLineCtrlC*, MORE_LINES> m_apoMessagesCont{};
    ConfigNmeaOutputControllerC* m_poController;
};

class ConfigNmeaOutputControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long CONTROLLER_FIRST = 408;
    static constexpr long CONTROLLER_SECOND = 409;
    static constexpr long COMMAND_FIRST = 804;
    static constexpr long COMMAND_SECOND = 805;
    static constexpr long DLG_Main = 0;
    static constexpr long CTL_Messages = 1;

    ConfigNmeaOutputControllerC();

    ConfigNmeaOutputModelC* GetNmeaModel() const { return dynamic_cast<ConfigNmeaOutputModelC*>(GetModel()); }
    ConfigNmeaOutputDlgC* GetMainDialog() const { return dynamic_cast<ConfigNmeaOutputDlgC*>(GetDialog(DLG_Main)); }

    void ShowMessagesPanel();
    void OnActiveControllerClosed(long controllerId, long reason) override;
    void OnF1Pressed() override;

protected:
    void OnInitController() override;
};

} // namespace GBL
