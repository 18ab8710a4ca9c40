/*
 * Shows a phone's data at different rates. Each activation has UpdateControls write the maker,
 * model, type, port and firmware, then RefreshControls renews the operator, signal and state, as
 * it does again on each timer tick; the Bluetooth line follows more slowly. BuildDialog creates
 * the lines at the first activation, and both update methods need them. A failed query for the
 * operator, signal or firmware clears its line, so that no old value stays on show.
 */
#include "Status/GBL_GpsStatusDeviceGsm.h"

#include "Status/GBL_StatusLines.h"

#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_DevicesModel.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_Format.h"

namespace GBL {

namespace {

// The texts the phone reports, in characters; each lands in a buffer of its
// size and the terminator, a longer answer is cut.
constexpr unsigned short MANUFACTURER_CHARACTERS = 10;
constexpr unsigned short MODEL_CHARACTERS = 20;
constexpr unsigned short VERSION_CHARACTERS = 16;
constexpr unsigned short OPERATOR_CHARACTERS = 16;
// The highest signal level a phone measures; above it the phone has none.
constexpr unsigned short MAX_SIGNAL_LEVEL = 31;

// The state texts by the phone's state; 0 for states without a text.
unsigned short StateToken(CDV::COM::CDDeviceBaseC::PhoneStatusT state)
{
    using S = CDV::COM::CDDeviceBaseC;
    // Zero is the mark RefreshControls tests for "no text", so a state with a text must not return
    // it.
    switch (state) {
    case S::NONE: return 5954;
    case S::DETECTION: return 5953;
    case S::INITIALISATION: return 5952;
    case S::UNBLOCKED: return 5948;
    case S::SEARCHING: return 5949;
    case S::READY: return 5950;
    case S::DIALING: return 5951;
    case S::COMMANDMODE: return 5947;
    case S::DATAMODE: return 5946;
    default: return 0;
    }
}

} // namespace

StatusDeviceGsmDlgC::StatusDeviceGsmDlgC(CCF::ITF::PhoneProxyC* phone)
    : m_phone(phone)
{
    SetCaptionTok(6915);
    SetTitleTok(6073);
    SetHelpTok(6064);
}

void StatusDeviceGsmDlgC::OnDialogActivated()
{
    // A countdown of 0 makes the refresh at the end of UpdateControls renew the Bluetooth line at
    // once. BuildDialog has to run before UpdateControls, which writes to m_firmware without
    // checking it.
    m_bluetoothCountdown = 0;
    BuildDialog();
    UpdateControls();
}

void StatusDeviceGsmDlgC::BuildDialog()
{
    // m_firmware doubles as the mark that the lines exist; without this check each activation
    // would add them again.
    if (m_firmware != nullptr) {
        return; // built at the first activation
    }
    SetColonPosLong(90);
    (void)InsertEmptyLine();
    m_firmware = StatusLines::Add(*this, 6069, GUI::ComboLineCtrlC::IC_String);
    m_operator = StatusLines::Add(*this, 6067, GUI::ComboLineCtrlC::IC_String);
    m_status = StatusLines::Add(*this, 6068, GUI::ComboLineCtrlC::IC_String);
    m_bluetooth = StatusLines::Add(*this, 4795, GUI::ComboLineCtrlC::IC_String);
    (void)InsertEmptyLine();
    m_signal = StatusLines::Add(*this, 6066, GUI::ComboLineCtrlC::IC_Fraction);
    m_signal->GetValueInputCtrl()->SetDecimalPlaces(1);
    m_signal->GetValueInputCtrl()->SetRangeStd(0.0, 100.0);
    StatusLines::ShowNumber(m_signal, 0.0);
}

void StatusDeviceGsmDlgC::UpdateControls()
{
    if (!m_phone) {
        return;
    }
    char manufacturer[MANUFACTURER_CHARACTERS + 1] = {};
    char model[MODEL_CHARACTERS + 1] = {};
    const bool madeBy = m_phone->getTAManufacturer(manufacturer, sizeof manufacturer) == CPI::RC_OK;
    const bool modelled = m_phone->getTAModelId(model, sizeof model) == CPI::RC_OK;
    // A failed query may have left something in its buffer, so it is emptied before the two texts
    // are joined. One known text is enough to show the line; the other part is then blank.
    if (!madeBy) {
        manufacturer[0] = '\0';
    }
    if (!modelled) {
        model[0] = '\0';
    }
    if (madeBy || modelled) {
        StringC device;
        (void)device.Format(u"%s %s", manufacturer, model); // a fixed format: always formats
        SetBaseLineText(LINE_DEVICE, device);
    } else {
        StatusLines::Clear(GetBaseLine(LINE_DEVICE));
    }
    SetBaseLineText(LINE_TYPE,
                    ABL::DevicesModelC::GetDeviceTypeAsString(m_phone.get(), ABL::DevicesModelC::WHOLE_TYPE_NAME));
    SetPortNumber(m_phone->getPortNum());
    char version[VERSION_CHARACTERS + 1] = {};
    if (m_phone->getTAVersion(version, sizeof version) == CPI::RC_OK) {
        StatusLines::ShowAscii(m_firmware, version);
    } else {
        StatusLines::Clear(m_firmware);
    }
    // Fills the changing lines right away instead of leaving them until the next tick.
    RefreshControls();
}

void StatusDeviceGsmDlgC::RefreshControls()
{
    // The timer of m_refresh runs from the page's construction, so a tick can come before the
    // first activation, when the line pointers are still null.
    if (!m_phone || m_operator == nullptr) {
        return; // not built yet
    }
    char netOperator[OPERATOR_CHARACTERS + 1] = {};
    if (m_phone->getTANetOperator(netOperator, sizeof netOperator) == CPI::RC_OK) {
        StatusLines::ShowAscii(m_operator, netOperator);
    } else {
        StatusLines::Clear(m_operator);
    }
    unsigned short level = 0;
    unsigned short bitErrors = 0;
    if (m_phone->getTASignalQuality(level, bitErrors) == CPI::RC_OK) {
        // The level becomes a fraction of the maximum: 31 gives 1.0, 20 gives about 0.645, and 99
        // is above the range and gives 0.0. Without the cast, integer division would turn each
        // level below 31 into 0.
        StatusLines::ShowNumber(m_signal, level <= MAX_SIGNAL_LEVEL ? level / static_cast<double>(MAX_SIGNAL_LEVEL) : 0.0);
    } else {
        StatusLines::Clear(m_signal);
    }
    const unsigned short state = StateToken(static_cast<CDV::COM::CDDeviceBaseC::PhoneStatusT>(m_phone->getState()));
    // A state without a text leaves the line as it was.
    if (state != 0) {
        StatusLines::ShowToken(m_status, state);
    }
    // The line is renewed on the first refresh, which sets 11 and counts down to 10; the eleventh
    // refresh reaches 0 and the twelfth renews again. At one tick a second that is every 11
    // seconds.
    if (m_bluetoothCountdown <= 0) {
        m_bluetoothCountdown = BLUETOOTH_REFRESHES;
        StatusLines::ShowText(m_bluetooth, BluetoothText(*m_phone));
    }
    --m_bluetoothCountdown;
    ABL::StatusDeviceDlgC::RefreshControls();
}

// The base class takes over the new page; true makes CanRun test the tab bit.
StatusDeviceGsmCtrlC::StatusDeviceGsmCtrlC(CCF::ITF::PhoneProxyC* phone)
    : StatusDeviceCtrlBaseC(new StatusDeviceGsmDlgC(phone), true)
{
}

} // namespace GBL
