#pragma once
// The status screen of the gateway service device: its port, profile,
// input medium and error rate, with an account page (F3: account,
// provider, service and credits) and a version page (F4: type, serial
// number, software version and date). The pages read the device each time
// they are drawn.
#include "Status/GBL_GpsStatusDevice.h"

#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class StatusDeviceRelaygateDlgC : public GUI::StandardDialogC {
public:
    // The owner's dialog ids of the account and version pages.
    static constexpr long ACCOUNT_PAGE_ID = 1;
    static constexpr long VERSION_PAGE_ID = 2;

    explicit StatusDeviceRelaygateDlgC(CCF::ITF::RelaygateProxyC* gateway);

    void OnDialogActivated() override { RefreshControls(); }
    void RefreshControls() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;

private:
    // Shows `page` over this one in the same owner.
    void ShowPage(long id, GUI::BaseDialogC* page);

    BSS::UTI::SmartPtrC<CCF::ITF::RelaygateProxyC> m_gateway;
    GUI::ComboLineCtrlC* m_name;
    GUI::ComboLineCtrlC* m_port;
    GUI::ComboLineCtrlC* m_profile;
    GUI::ComboLineCtrlC* m_profileNo;
    GUI::ComboLineCtrlC* m_medium;
    GUI::ComboLineCtrlC* m_errorRate;
};

// What the account and version pages share: the gateway, F1 back to the
// gateway page and SHIFT+F6 out of the screen.
class StatusDeviceRelaygateSubDlgC : public GUI::StandardDialogC {
public:
    void OnDialogActivated() override { RefreshControls(); }
    void OnF1Pressed() override;
    void OnSHF6Pressed() override;

protected:
    StatusDeviceRelaygateSubDlgC(CCF::ITF::RelaygateProxyC* gateway, unsigned short title, unsigned short help);
    CCF::ITF::RelaygateProxyC* Gateway() const { return m_gateway.get(); }

private:
    BSS::UTI::SmartPtrC<CCF::ITF::RelaygateProxyC> m_gateway;
};

class StatusDeviceRelaygateAccountDlgC : public StatusDeviceRelaygateSubDlgC {
public:
    explicit StatusDeviceRelaygateAccountDlgC(CCF::ITF::RelaygateProxyC* gateway);

    void RefreshControls() override;

private:
    GUI::ComboLineCtrlC* m_account;
    GUI::ComboLineCtrlC* m_provider;
    GUI::ComboLineCtrlC* m_service;
    GUI::ComboLineCtrlC* m_creditUnits;
    GUI::ComboLineCtrlC* m_creditTime;
};

class StatusDeviceRelaygateVersionDlgC : public StatusDeviceRelaygateSubDlgC {
public:
    explicit StatusDeviceRelaygateVersionDlgC(CCF::ITF::RelaygateProxyC* gateway);

    void RefreshControls() override;

private:
    GUI::ComboLineCtrlC* m_type;
    GUI::ComboLineCtrlC* m_serial;
    GUI::ComboLineCtrlC* m_version;
    GUI::ComboLineCtrlC* m_date;
};

class StatusDeviceRelaygateCtrlC : public StatusDeviceCtrlBaseC {
public:
    explicit StatusDeviceRelaygateCtrlC(CCF::ITF::RelaygateProxyC* gateway);

    // A closed account or version page goes and the gateway page shows
    // again; SHIFT+F6 there has closed the screen already.
    void OnActiveDialogClosed(long id, long code) override;
};

} // namespace GBL
