#pragma once
// The connection dialog of the internet-gateway device used as the
// correction link: which of the device's stored profiles is used and how the
// reference is selected (phone number, server address, frequency or station
// number), with the input line of the selection. A gateway that does not
// answer shows that; CONT then only closes, and only where the caller lets
// it (the real-time device pages do, the interface page does not).
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace GBL {

class RelaygateConnConfigDlgC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    using SelectionT = CCF::ITF::RelaygateDevDataC::eRelaygateSelection;
    static constexpr long PHONE_NO_LEN_MAX = 20;
    static constexpr long SERVER_ADR_LEN_MAX = 20;
    static constexpr double FREQUENCY_MAX = 9999.9999;
    static constexpr double STATION_NUMBER_MAX = 1023;

    RelaygateConnConfigDlgC(CCF::ITF::RelaygateProxyC* proxy, bool continueWithoutAnswer);
    ~RelaygateConnConfigDlgC() override;

    // Reads the device's profiles and selection into the lines.
    void OnDialogActivated() override;
    void RefreshControls() override;
    void OnF1Pressed() override;

    bool HasNoAnswer() const { return m_bNoAnswer; }
    GUI::ComboLineCtrlC* GetProfileCtrl() const { return m_poProfileCtrl; }
    GUI::ComboLineCtrlC* GetRefSelectCtrl() const { return m_poRefSelectCtrl; }
    // The input line of the current selection; null for none.
    GUI::ComboLineCtrlC* GetRefInputCtrl() const { return m_poRefInputCtrl; }

protected:
    void OnProfileChanged(unsigned short event, unsigned long param);
    void OnRefSelectChanged(unsigned short event, unsigned long param);

private:
    // Writes the shown settings into the proxy; false (said) when an entry
    // is missing.
    bool StoreSettings();

    GUI::ComboLineCtrlC* m_poProfileCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poProfileNoCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poRefSelectCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poRefInputCtrl = nullptr;
    OBS::ObserverC m_oProfileObserver;
    OBS::ObserverC m_oSelectionObserver;
    BSS::UTI::SmartPtrC<CCF::ITF::RelaygateProxyC> m_poProxy;
    bool m_bContinueWithoutAnswer;
    bool m_bNoAnswer = false;
    bool m_bRead = false;
};

} // namespace GBL
