/*
 * Shows a radio's name, type, port and channel, and for a Sat3ASRadioProxyC also two frequencies
 * and a version. Activation builds the lines once and then fills them through UpdateControls,
 * which goes on to RefreshControls. The Sat3AS page extends each of these steps by calling the
 * base version first and then handling its own lines.
 */
#include "Status/GBL_GpsStatusDeviceRadio.h"

#include "Status/GBL_StatusLines.h"

#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_DevicesModel.h"
#include "uikit/GUI_EditCtrl.h"

namespace GBL {

namespace {

// The version the satellite radio reports, in characters.
constexpr unsigned short GPS_STATUS_DEVICE_RADIO_VERSION_CHARACTERS = 256;

GUI::ComboLineCtrlC* AddFrequency(GUI::StandardDialogC& page, unsigned short label)
{
    GUI::ComboLineCtrlC* line = StatusLines::Add(page, label, GUI::ComboLineCtrlC::IC_Value);
    line->GetValueInputCtrl()->SetUnitStr(u"MHz");
    // Four decimals of a megahertz show steps of 100 Hz.
    line->GetValueInputCtrl()->SetDecimalPlaces(4);
    return line;
}

} // namespace

StatusDeviceRadioDlgC::StatusDeviceRadioDlgC(CCF::ITF::RadioProxyC* radio)
    : m_radio(radio)
{
    SetCaptionTok(6915);
    SetTitleTok(6073);
    SetHelpTok(4080);
}

// Returns true only when the lines were created by this call, which tells the derived page whether
// to add its own. m_channel serves as the mark.
bool StatusDeviceRadioDlgC::BuildDialog()
{
    if (m_channel != nullptr) {
        return false;
    }
    SetColonPosLong(126);
    (void)InsertEmptyLine();
    m_channel = StatusLines::Add(*this, 7541, GUI::ComboLineCtrlC::IC_Integer);
    m_channel->SetEmptyAllowed(false);
    return true;
}

void StatusDeviceRadioDlgC::OnDialogActivated()
{
    (void)BuildDialog(); // once
    UpdateControls();
}

void StatusDeviceRadioDlgC::UpdateControls()
{
    if (!m_radio) {
        return;
    }
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    m_radio->getName(name);
    SetBaseLineText(LINE_DEVICE, StringC(name));
    SetBaseLineText(LINE_TYPE,
                    ABL::DevicesModelC::GetDeviceTypeAsString(m_radio.get(), ABL::DevicesModelC::WHOLE_TYPE_NAME));
    SetPortNumber(m_radio->getPortNum());
    short channel = 0;
    // If the channel cannot be read, its line keeps what it had and no refresh follows from here.
    if (m_radio->getChannel(channel) == CPI::RC_OK) {
        StatusLines::ShowNumber(m_channel, channel);
        RefreshControls();
    }
}

void StatusDeviceRadioDlgC::RefreshControls()
{
    if (m_radio) {
        (void)m_radio->refresh(); // the radio renews its data for the next look; a failure shows there
    }
    ABL::StatusDeviceDlgC::RefreshControls();
}

StatusDeviceSat3ASRadioDlgC::StatusDeviceSat3ASRadioDlgC(CCF::ITF::Sat3ASRadioProxyC* radio)
    : StatusDeviceRadioDlgC(radio)
{
}

CCF::ITF::Sat3ASRadioProxyC* StatusDeviceSat3ASRadioDlgC::Sat3AS() const
{
    // The cast holds because the constructor accepts no other kind of radio. Null stays null, so
    // callers can test the result.
    return static_cast<CCF::ITF::Sat3ASRadioProxyC*>(Radio()); // made from one
}

bool StatusDeviceSat3ASRadioDlgC::BuildDialog()
{
    // Stops a second activation from adding the frequency and version lines again.
    if (!StatusDeviceRadioDlgC::BuildDialog()) {
        return false;
    }
    m_frequency = AddFrequency(*this, 7542);
    m_centre = AddFrequency(*this, 4250);
    (void)InsertEmptyLine();
    (void)InsertEmptyLine();
    m_version = StatusLines::Add(*this, 7920, GUI::ComboLineCtrlC::IC_String);
    return true;
}

void StatusDeviceSat3ASRadioDlgC::UpdateControls()
{
    // The base version calls RefreshControls, which is virtual, so the frequencies of this page
    // are already renewed before the version is read.
    StatusDeviceRadioDlgC::UpdateControls();
    if (Sat3AS() == nullptr) {
        return;
    }
    char version[GPS_STATUS_DEVICE_RADIO_VERSION_CHARACTERS + 1] = {};
    if (Sat3AS()->getVersion(version, sizeof version) == CPI::RC_OK) {
        StatusLines::ShowAscii(m_version, version);
    } else {
        StatusLines::Clear(m_version);
    }
}

void StatusDeviceSat3ASRadioDlgC::RefreshControls()
{
    StatusDeviceRadioDlgC::RefreshControls();
    // The frequency lines are null until BuildDialog has run, so an earlier refresh ends here.
    if (Sat3AS() == nullptr || m_frequency == nullptr) {
        return;
    }
    double frequency = 0.0;
    // Without a channel frequency both lines are cleared and the centre frequency is not queried.
    // If only the centre query fails, the channel frequency stays on show.
    if (Sat3AS()->getChanFreq(frequency) != CPI::RC_OK) {
        StatusLines::Clear(m_frequency);
        StatusLines::Clear(m_centre);
        return;
    }
    StatusLines::ShowNumber(m_frequency, frequency);
    double centre = 0.0;
    if (Sat3AS()->getCenterFreq(centre) == CPI::RC_OK) {
        StatusLines::ShowNumber(m_centre, centre);
    } else {
        StatusLines::Clear(m_centre);
    }
}

StatusDeviceRadioCtrlC::StatusDeviceRadioCtrlC(CCF::ITF::RadioProxyC* radio)
    : StatusDeviceCtrlBaseC(new StatusDeviceRadioDlgC(radio), true)
{
}

// Passes the derived page to the same base controller, again as a screen that runs in a tab.
StatusDeviceSat3ASRadioCtrlC::StatusDeviceSat3ASRadioCtrlC(CCF::ITF::Sat3ASRadioProxyC* radio)
    : StatusDeviceCtrlBaseC(new StatusDeviceSat3ASRadioDlgC(radio), true)
{
}

} // namespace GBL
