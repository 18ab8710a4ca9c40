/*
 * Shows a serial device's link and stores its Bluetooth bridge setting on CONT. The constructor
 * builds the lines, activation hands the proxy to the bridge group, and F1 validates, applies,
 * activates and closes in that order. Failed validation or activation returns early and leaves the
 * dialog open.
 */
#include "GBL_RS232ConnConfigDlg.h"

#include "GBL_Assert.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"

namespace GBL {

namespace {

constexpr unsigned short RS_232_CONN_CONFIG_DLG_CAPTION_TOK = 7546;
constexpr unsigned short RS_232_CONN_CONFIG_DLG_HELP_TOK = 5818;
constexpr unsigned short P_INTERFACE_TOK = 7551;
constexpr unsigned short RS_232_CONN_CONFIG_DLG_CONT_TOK = 6225;
constexpr int RS_232_CONN_CONFIG_DLG_GAP_HEIGHT = 12;
// A hidden-point instrument of the first kind, the one measured over a
// bridge.
constexpr unsigned short HIDDEN_POINT_DEVICE = 1014;

} // namespace

RS232ConnConfigDlgC::RS232ConnConfigDlgC(CCF::ITF::RS232ProxyC* proxy) : m_spProxy(proxy)
{
    SetCaptionTok(RS_232_CONN_CONFIG_DLG_CAPTION_TOK);
    SetTitleStr(u"RS232 Connection");
    SetHelpTok(RS_232_CONN_CONFIG_DLG_HELP_TOK);
    m_poRS232Ctrl = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    m_poRS232Ctrl->SetTextTok(P_INTERFACE_TOK);
    m_poRS232Ctrl->GetStringInputCtrl()->SetValueStr(u"RS232");
    // The line only names the link, so it is kept out of the focus order.
    Expect(m_poRS232Ctrl->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable), __FILE__, __LINE__,
           "m_poRS232Ctrl->SetCtrlState( CS_FocusUnable )");
    Expect(AddCtrl(m_poRS232Ctrl), __FILE__, __LINE__, "AddCtrl( m_poRS232Ctrl )");
    (void)InsertEmptyLine(RS_232_CONN_CONFIG_DLG_GAP_HEIGHT);
    m_oBluetooth.AddToDialog(this);
    SetFunctionKey(GUI::FK_F1, FKDef(RS_232_CONN_CONFIG_DLG_CONT_TOK, this));
}

void RS232ConnConfigDlgC::OnDialogActivated()
{
    m_oBluetooth.SetDeviceProxy(m_spProxy.get());
    StandardDialogC::OnDialogActivated();
}

void RS232ConnConfigDlgC::OnF1Pressed()
{
    if (m_oBluetooth.Validate() != GUI::InputValidationC::IV_Valid) {
        return; // the group said why
    }
    m_oBluetooth.ApplyDeviceBridge();
    // Without a proxy there is nothing to activate, and the dialog simply closes with CONT.
    if (m_spProxy) {
        if (!Expect(m_spProxy->activateChanges() == CPI::RC_OK, __FILE__, __LINE__,
                    "RC_OK == m_poProxy->activateChanges()")) {
            ShowMsgTok(ABL::MSG_NOT_STORED);
            return; // the dialog stays with what was entered
        }
        unsigned char bridge = 0;
        auto* instrument = dynamic_cast<QCF::ITF::HiddenPointProxyC*>(m_spProxy.get());
        // Tested left to right: the bridge is read only for device type 1014, and its value counts
        // only if that read succeeded. The cast gives null for a proxy of another class, so the
        // call below needs the last test.
        if (m_spProxy->getDeviceType() == HIDDEN_POINT_DEVICE && m_spProxy->getDeviceBridge(bridge) == CPI::RC_OK &&
            bridge == 1 && instrument != nullptr) {
            // The change is already active here, so a failed start of the measurement goes to
            // Expect but does not keep the dialog open.
            Expect(instrument->initMeasurement() == CPI::RC_OK, __FILE__, __LINE__,
                   "RC_OK == poHiddenPointProxy->initMeasurement()");
        }
    }
    Expect(Close(GUI::EC_KEY_CONT), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

} // namespace GBL
