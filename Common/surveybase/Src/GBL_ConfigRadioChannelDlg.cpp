/*
 * Shows and switches the channel of a correction radio through its proxy. RefreshControls reads
 * the channel from the radio into the line, OnChannelChanged keeps m_sChannel in step with the
 * line, and ActivateChannel sends it back and shows the answer. F5 switches the channel before it
 * starts the scan application, whose closing event triggers a new read. An activated sensor locks
 * the channel line and turns F1 into a plain quit. The satellite radio adds a frequency computed
 * from the channel, a centre frequency and a spacing.
 */
#include "GBL_ConfigRadioChannelDlg.h"

#include "GBL_Assert.h"
#include "GBL_ConfigScanRefStation.h"
#include "GBL_PortMessage.h"
#include "GBL_RadioChannelAnswer.h"

#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_DevicesModel.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Services.h"

#include <cmath>

namespace GBL {

namespace {

constexpr unsigned short CONFIG_RADIO_CHANNEL_DLG_CAPTION_TOK = 7546;
constexpr unsigned short CONFIG_RADIO_CHANNEL_DLG_TITLE_TOK = 7539;
constexpr unsigned short CONFIG_RADIO_CHANNEL_DLG_HELP_TOK = 5784;
constexpr unsigned short P_RADIO_TYPE_TOK = 7540;
constexpr unsigned short P_CHANNEL_TOK = 7541;
constexpr unsigned short P_ACT_FREQ_TOK = 7542;
constexpr unsigned short CONFIG_RADIO_CHANNEL_DLG_CONT_TOK = 6225;
constexpr unsigned short SCAN_TOK = 6093;
constexpr short CONFIG_RADIO_CHANNEL_DLG_COLON_POSITION = 117;
constexpr int CONFIG_RADIO_CHANNEL_DLG_GAP_HEIGHT = 12;

bool SensorActivated()
{
    return ABL::SystemStateC::Instance()->IsSensorActivated();
}

bool RtmeOutConfigured()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeOutConfigured();
}

} // namespace

ConfigRadioChannelDlgC::ConfigRadioChannelDlgC(CCF::ITF::RadioProxyC* proxy)
    : m_spRadio(proxy), m_oChannelObserver(&ConfigRadioChannelDlgC::OnChannelChanged, this),
      m_oScanObserver(&ConfigRadioChannelDlgC::OnScanRefStationClosed, this)
{
    SetCaptionTok(CONFIG_RADIO_CHANNEL_DLG_CAPTION_TOK);
    SetTitleTok(CONFIG_RADIO_CHANNEL_DLG_TITLE_TOK);
    SetHelpTok(CONFIG_RADIO_CHANNEL_DLG_HELP_TOK);
    SetColonPosLong(CONFIG_RADIO_CHANNEL_DLG_COLON_POSITION);
    (void)InsertEmptyLine(CONFIG_RADIO_CHANNEL_DLG_GAP_HEIGHT);
    m_poRadioTypeCtrl = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    m_poRadioTypeCtrl->SetTextTok(P_RADIO_TYPE_TOK);
    Expect(m_poRadioTypeCtrl->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable), __FILE__, __LINE__,
           "m_poRadioTypeCtrl->SetCtrlState( CS_FocusUnable )");
    // Without a radio the type line is left without a name and the dialog can still be built.
    if (m_spRadio) {
        m_poRadioTypeCtrl->GetStringInputCtrl()->SetValueStr(
            ABL::DevicesModelC::GetDeviceTypeAsString(m_spRadio.get(), ABL::DevicesModelC::WHOLE_TYPE_NAME));
    }
    Expect(AddCtrl(m_poRadioTypeCtrl), __FILE__, __LINE__, "AddCtrl( m_poRadioTypeCtrl )");
    (void)InsertEmptyLine(CONFIG_RADIO_CHANNEL_DLG_GAP_HEIGHT);
    m_poChannelCtrl = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Integer);
    m_poChannelCtrl->SetTextTok(P_CHANNEL_TOK);
    Expect(AddCtrl(m_poChannelCtrl), __FILE__, __LINE__, "AddCtrl( m_poChannelCtrl )");
    // The handler is virtual and bound through a member pointer, so a derived dialog's override
    // runs for the same event.
    m_oChannelObserver.Attach(m_poChannelCtrl->GetSubject());
    SetFunctionKey(GUI::FK_F1, FKDef(CONFIG_RADIO_CHANNEL_DLG_CONT_TOK, this));
    // With a real-time output F5 is not defined at all; with an activated sensor it is defined but
    // disabled.
    if (!RtmeOutConfigured()) {
        SetFunctionKey(GUI::FK_F5, FKDef(SCAN_TOK, this));
        if (SensorActivated()) {
            DisableFunctionKey(GUI::FK_F5);
        }
    }
}

ConfigRadioChannelDlgC::~ConfigRadioChannelDlgC()
{
    // A scan may still be open when the dialog goes, and its closing event must not reach a
    // destroyed object.
    m_oChannelObserver.Detach();
    m_oScanObserver.Detach();
}

StringC ConfigRadioChannelDlgC::GetPortString() const
{
    return m_spRadio ? PortPrefix(static_cast<unsigned int>(m_spRadio->getPortNum())) : StringC();
}

void ConfigRadioChannelDlgC::SetRadioTypeStr(const StringC& name)
{
    m_poRadioTypeCtrl->GetStringInputCtrl()->SetValueStr(name);
}

void ConfigRadioChannelDlgC::OnDialogActivated()
{
    RefreshControls();
    StandardDialogC::OnDialogActivated();
}

void ConfigRadioChannelDlgC::RefreshControls()
{
    GUI::HourGlasC hourglass;
    if (m_spRadio) {
        short channel = 0;
        // A failed read shows 0 and the no-response message; the range is left alone because the
        // radio's limits are not asked for.
        if (m_spRadio->getChannel(channel) != CPI::RC_OK) {
            ABL::ShowValue(m_poChannelCtrl, 0);
            ShowRadioAnswer(*this, static_cast<unsigned int>(m_spRadio->getPortNum()), RadioAnswerT::NoResponse);
        } else {
            // The range comes before the value, so the value is shown under the limits of this
            // radio.
            m_poChannelCtrl->GetValueInputCtrl()->SetRangeStd(m_spRadio->getMinChannel(), m_spRadio->getMaxChannel());
            ABL::ShowValue(m_poChannelCtrl, channel);
            // Called directly so that m_sChannel, and in the satellite dialog the frequency,
            // follow the value just read without depending on a change event.
            OnChannelChanged(0, 0);
        }
    }
    if (SensorActivated()) {
        Expect(m_poChannelCtrl->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable), __FILE__, __LINE__,
               "m_poChannelCtrl->SetCtrlState( CS_FocusUnable )");
    }
    StandardDialogC::RefreshControls();
}

void ConfigRadioChannelDlgC::OnChannelChanged(unsigned short, unsigned long)
{
    m_sChannel = static_cast<short>(std::lround(ABL::ValueOf(m_poChannelCtrl)));
}

void ConfigRadioChannelDlgC::ActivateChannel()
{
    GUI::HourGlasC hourglass;
    if (!m_spRadio) {
        return;
    }
    const auto port = static_cast<unsigned int>(m_spRadio->getPortNum());
    // An empty line is answered as not switched, and nothing is sent to the radio.
    if (m_poChannelCtrl->IsEmpty()) {
        ShowRadioAnswer(*this, port, RadioAnswerT::NotSwitched);
        return;
    }
    // The line's value is a floating-point number; lround turns 6.9999 into channel 7 where a
    // plain cast would give 6.
    m_sChannel = static_cast<short>(std::lround(ABL::ValueOf(m_poChannelCtrl)));
    RadioAnswerT answer = RadioAnswerOf(m_spRadio->setChannel(m_sChannel));
    // The device list keeps the channel the radio is set to at the next
    // start: a channel the radio took but the list did not is not switched.
    if (m_spRadio->activateChanges() != CPI::RC_OK && answer == RadioAnswerT::Switched) {
        // activateChanges runs whatever setChannel answered, being the left operand; its failure
        // only downgrades Switched, so a radio that gave no response is still reported as such.
        answer = RadioAnswerT::NotSwitched;
    }
    ShowRadioAnswer(*this, port, answer, m_sChannel);
}

void ConfigRadioChannelDlgC::OnF1Pressed()
{
    if (SensorActivated()) {
        Expect(Close(GUI::EC_KEY_QUIT), __FILE__, __LINE__, "Close( EC_KEY_QUIT )");
        return;
    }
    // The dialog closes with CONT whatever the radio answered; ActivateChannel has shown the
    // answer by then.
    ActivateChannel();
    Expect(Close(GUI::EC_KEY_CONT), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

void ConfigRadioChannelDlgC::OnF5Pressed()
{
    // The scan is to listen on the channel in the line, not on the one set before.
    ActivateChannel();
    auto* app = new GUI::SingleControllerAppC;
    m_oScanObserver.Attach(app->GetOnApplicationClosedSubject());
    auto* scan = new ConfigScanRefStationControllerC(ConfigScanRefStationDlgC::OF_RadioChannel,
                                                     ConfigScanRefStationDlgC::DeviceT(m_spRadio.get()));
    if (m_spRadio) {
        scan->SetPort(static_cast<unsigned char>(m_spRadio->getPortNum()));
    }
    // If the application refuses the controller, both objects still belong here. The observer is
    // detached first, since its subject goes with the application.
    if (!Expect(app->SetController(scan), __FILE__, __LINE__, "poApp->SetController( poScanCtrl )")) {
        m_oScanObserver.Detach();
        delete scan;
        delete app;
        return;
    }
    Expect(GUI::AppMgntC::Instance()->SetActiveApp(app), __FILE__, __LINE__, "SetActiveApp( poApp )");
}

void ConfigRadioChannelDlgC::OnScanRefStationClosed(unsigned short, unsigned long)
{
    m_oScanObserver.Detach();
    RefreshControls();
}

PacCrestConfigRadioDlgC::PacCrestConfigRadioDlgC(CCF::ITF::PacCrestRadioProxyC* proxy)
    : ConfigRadioChannelDlgC(proxy)
{
    SetRadioTypeStr(u"Pacific Crest PDL");
}

Sat3ASConfigRadioDlgC::Sat3ASConfigRadioDlgC(CCF::ITF::Sat3ASRadioProxyC* proxy)
    : ConfigRadioChannelDlgC(proxy)
{
    SetRadioTypeStr(u"Satelline 3AS");
    m_poFrequencyCtrl = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Value);
    m_poFrequencyCtrl->SetTextTok(P_ACT_FREQ_TOK);
    m_poFrequencyCtrl->GetValueInputCtrl()->SetUnitStr(u"MHz");
    m_poFrequencyCtrl->GetValueInputCtrl()->SetDecimalPlaces(4);
    m_poFrequencyCtrl->SetEmptyAllowed(true);
    Expect(m_poFrequencyCtrl->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable), __FILE__, __LINE__,
           "m_poFrequencyCtrl->SetCtrlState( CS_FocusUnable )");
    Expect(AddCtrl(m_poFrequencyCtrl), __FILE__, __LINE__, "AddCtrl( m_poFrequencyCtrl )");
}

void Sat3ASConfigRadioDlgC::ShowFrequency()
{
    if (m_poFrequencyCtrl != nullptr) {
        // With centre 440.0 MHz, spacing 0.025 and channel 4 this shows 440.1000.
        ABL::ShowValue(m_poFrequencyCtrl, m_dCenterFreq + GetChannel() * m_dChannelSpacing);
    }
}

void Sat3ASConfigRadioDlgC::OnChannelChanged(unsigned short event, unsigned long param)
{
    ConfigRadioChannelDlgC::OnChannelChanged(event, param);
    ShowFrequency();
}

void Sat3ASConfigRadioDlgC::RefreshControls()
{
    GUI::HourGlasC hourglass;
    // The base goes first: it sets the channel that the spacing below is divided by.
    ConfigRadioChannelDlgC::RefreshControls();
    CCF::ITF::Sat3ASRadioProxyC* radio = Sat3AS();
    if (radio == nullptr) {
        return;
    }
    Expect(radio->getCenterFreq(m_dCenterFreq) == CPI::RC_OK, __FILE__, __LINE__,
           "RC_OK == poSat3ASProxy->getCenterFreq( dCenterFreq )");
    double channelFrequency = 0;
    // Channel 0 would divide by zero, so the old spacing stays. Otherwise channel 4 at 440.1 with
    // centre 440.0 gives 0.1 / 4 = 0.025.
    if (GetChannel() != 0 && radio->getChanFreq(channelFrequency) == CPI::RC_OK) {
        m_dChannelSpacing = std::fabs(channelFrequency - m_dCenterFreq) / GetChannel();
    }
    ShowFrequency();
}

} // namespace GBL
