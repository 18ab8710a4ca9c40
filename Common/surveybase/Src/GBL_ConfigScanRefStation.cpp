/*
 * Lists the reference stations heard on one port and hands the selected one to the model.
 * Activating the dialog starts the scan, for a phone only once it is connected, and each accepted
 * notification fills one table row and the slot with the same index. SwitchChannel moves a radio
 * to a neighbouring channel and scans again into an emptied list. On F1 the controller has the
 * dialog pass the selected slot on before it closes. EndScan undoes all this and is called from
 * the closing of both dialog and controller, so it has to bear being run twice.
 */
#include "GBL_ConfigScanRefStation.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "GBL_RadioChannelAnswer.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

namespace {

constexpr unsigned short CONFIG_SCAN_REF_STATION_CAPTION_TOK = 7546;
constexpr unsigned short CONFIG_SCAN_REF_STATION_TITLE_TOK = 4573;
constexpr unsigned short CONFIG_SCAN_REF_STATION_HELP_TOK = 4570;
constexpr unsigned short P_STN_ID_TOK = 4572;
constexpr unsigned short P_LATENCY_TOK = 4571;
constexpr unsigned short P_DATA_FORMAT_TOK = 4569;
constexpr unsigned short CONFIG_SCAN_REF_STATION_CONT_TOK = 6225;
constexpr unsigned short CHANNEL_DOWN_TOK = 4473;
constexpr unsigned short CHANNEL_UP_TOK = 4474;
constexpr short CW_8 = 72;
constexpr short CW_10 = 90;
constexpr short CW_12 = 108;
// Telephone devices: modem, GSM and US phones.
constexpr unsigned short CONFIG_SCAN_REF_STATION_PHONE_FIRST = 1007;
constexpr unsigned short CONFIG_SCAN_REF_STATION_PHONE_LAST = 1009;
constexpr unsigned short CONFIG_SCAN_REF_STATION_PHONE_CONNECTED = 9;

using RTD = ConfigRealTimeModeModelC;

// The scanned message kinds as listed and as chosen: the combined RTCM 2
// kinds are taken as their observation messages.
struct ScannedKindT {
    const char16_t* shown;
    ConfigRealTimeModeModelC::RealTimeDataT format;
};
// Indexed by the message kind of the scan record, so the entries must keep the order of that
// enumeration; an entry left out at the end would have a null text. "RTCM 1,2,18,19" is listed
// under its own name but chosen as RTD_Rtcm18_19, and CMR and CMR+ share one format.
constexpr ScannedKindT SCANNED_KINDS[CDV::REL::eMaxNumRtmeMsg] = {
    {u"RTCM 1,2", RTD::RTD_Rtcm1_2},         {u"RTCM 9,2", RTD::RTD_Rtcm9_2},
    {u"RTCM 18,19", RTD::RTD_Rtcm18_19},     {u"RTCM 20,21", RTD::RTD_Rtcm20_21},
    {u"RTCM 1,2,18,19", RTD::RTD_Rtcm18_19}, {u"RTCM 1,2,20,21", RTD::RTD_Rtcm20_21},
    {u"RTCM v3", RTD::RTD_Rtcm3},            {u"Arvena", RTD::RTD_Arvena},
    {u"CMR", RTD::RTD_CmrCmrPlus},           {u"CMR+", RTD::RTD_CmrCmrPlus},
};

} // namespace

ScanRowT ScanRowOf(const CDV::REL::RtmeInScanInfoT& station)
{
    ScanRowT row;
    (void)row.stationId.Format(u"%u", static_cast<unsigned>(station.unStationId));
    (void)row.latency.Format(u"%.2f", static_cast<double>(station.ulLatency) * 0.001);
    // A kind outside the table leaves text and format at the defaults of ScanRowT. The latency
    // above is scaled by 0.001, so 1500 is shown as 1.50.
    if (station.eMsg < CDV::REL::eMaxNumRtmeMsg) {
        row.format = SCANNED_KINDS[station.eMsg].shown;
        row.data = SCANNED_KINDS[station.eMsg].format;
    }
    return row;
}

ConfigScanRefStationDlgC::ConfigScanRefStationDlgC(short openedFrom, const DeviceT& device)
    : m_scanObserver(&ConfigScanRefStationDlgC::OnRefStationScanned, this),
      m_phoneObserver(&ConfigScanRefStationDlgC::OnPhoneStateChanged, this), m_openedFrom(openedFrom),
      m_device(device)
{
    SetCaptionTok(CONFIG_SCAN_REF_STATION_CAPTION_TOK);
    SetTitleTok(CONFIG_SCAN_REF_STATION_TITLE_TOK);
    SetHelpTok(CONFIG_SCAN_REF_STATION_HELP_TOK);
}

ConfigScanRefStationDlgC::~ConfigScanRefStationDlgC()
{
    // StartScan attaches this observer and EndScan detaches it, so finding it attached means that
    // a scan was begun and EndScan has not run since.
    if (m_scanObserver.IsAttached()) {
        StopScan(); // a screen taken down without closing
    }
    m_scanObserver.Detach();
    m_phoneObserver.Detach();
}

void ConfigScanRefStationDlgC::OnInitDialog()
{
    // The table is created here and not in the constructor, so methods that may run earlier test
    // the pointer for null.
    m_poTableCtrl = new GUI::ListMultiColCtrlC();
    GUI::ListConfigColsC columns;
    Expect(columns.AddCol(CW_8, GUI::ListConfigColsC::AL_LEFT, COL_StationId), __FILE__, __LINE__,
           "oCols.AddCol( CW_8, AL_LEFT, COL_StationId )");
    Expect(columns.AddCol(CW_10, GUI::ListConfigColsC::AL_RIGHT, COL_Latency), __FILE__, __LINE__,
           "oCols.AddCol( CW_10, AL_RIGHT, COL_Latency )");
    Expect(columns.AddCol(CW_12, GUI::ListConfigColsC::AL_RIGHT, COL_DataFormat), __FILE__, __LINE__,
           "oCols.AddCol( CW_12, AL_RIGHT, COL_DataFormat )");
    const int config = m_poTableCtrl->AddColConfig(columns, true);
    m_poTableCtrl->AddColTok(P_STN_ID_TOK, 0, COL_StationId);
    m_poTableCtrl->AddColTok(P_LATENCY_TOK, 0, COL_Latency);
    m_poTableCtrl->AddColTok(P_DATA_FORMAT_TOK, 0, COL_DataFormat);
    m_poTableCtrl->SetSortMode(0);
    m_poTableCtrl->SetSearchMode(false);
    Expect(m_poTableCtrl->SetConfig(config), __FILE__, __LINE__, "m_poTableCtrl->SetConfig( 0 )");
    Expect(AddTable(m_poTableCtrl), __FILE__, __LINE__, "AddTable( m_poTableCtrl )");
}

bool ConfigScanRefStationDlgC::IsPhone() const
{
    if (!m_device) {
        return false;
    }
    const unsigned short type = m_device->getDeviceType();
    // Both the type range and the class must match. The dynamic_cast is what makes the static_cast
    // in IsConnectedPhone valid.
    return type >= CONFIG_SCAN_REF_STATION_PHONE_FIRST && type <= CONFIG_SCAN_REF_STATION_PHONE_LAST && dynamic_cast<CCF::ITF::PhoneProxyC*>(m_device.get()) != nullptr;
}

bool ConfigScanRefStationDlgC::IsConnectedPhone() const
{
    // The order matters: the cast is reached only after IsPhone has confirmed that there is a
    // device and that it is a phone proxy.
    return IsPhone() && static_cast<CCF::ITF::PhoneProxyC*>(m_device.get())->getState() == CONFIG_SCAN_REF_STATION_PHONE_CONNECTED;
}

void ConfigScanRefStationDlgC::EmptyList()
{
    if (m_poTableCtrl == nullptr) {
        return;
    }
    m_poTableCtrl->RemoveAllRows();
}

void ConfigScanRefStationDlgC::StartScan()
{
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    if (interfaces == nullptr) {
        return;
    }
    // The observer is attached before the scan starts, so that the first results are not missed.
    m_scanObserver.AttachHandle(interfaces->getRtmeScanController()->getRtmeInScanInfoSubject());
    Expect(interfaces->startRealtimeScanController(m_port) == CPI::RC_OK, __FILE__, __LINE__,
           "RC_OK == poConfigurator->startRealtimeScanController( (unsigned char)m_usPort )");
}

void ConfigScanRefStationDlgC::StopScan()
{
    if (QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController()) {
        Expect(interfaces->stopRealtimeScanController() == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == poConfigurator->stopRealtimeScanController()");
    }
}

void ConfigScanRefStationDlgC::OnDialogActivated()
{
    GUI::HourGlasC hourglass;
    EmptyList();
    // Both channel keys are hidden first and set again below only for a radio that has a channel
    // to move to.
    HideFunctionKey(GUI::FK_F2);
    HideFunctionKey(GUI::FK_F3);
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    if (m_device && interfaces != nullptr) {
        if (IsPhone()) {
            if (!IsConnectedPhone()) {
                // The scan starts when the phone reports the connection.
                m_phoneObserver.AttachHandle(interfaces->getPhoneSubject());
                // The phone observer is already attached when the call is placed, so a quick
                // connection is noticed too. The flag is true only if connect succeeded, and
                // EndScan uses it to decide whether to hang up.
                m_dialledPhone = Expect(m_device->connect() == CPI::RC_OK, __FILE__, __LINE__,
                                        "RC_OK == poPhoneProxy->connect()");
                TableDialogC::OnDialogActivated();
                return;
            }
        } else if (m_openedFrom == OF_RadioChannel) {
            auto* radio = dynamic_cast<CCF::ITF::RadioProxyC*>(m_device.get());
            short channel = 0;
            if (radio != nullptr && radio->getMinChannel() != radio->getMaxChannel() &&
                radio->getChannel(channel) == CPI::RC_OK) {
                // Each key is offered only if there is room in its direction: with channels 1 to 8
                // and the radio on 1, only F3 appears.
                if (channel > radio->getMinChannel()) {
                    SetFunctionKey(GUI::FK_F2, FKDef(CHANNEL_DOWN_TOK, this));
                }
                if (channel < radio->getMaxChannel()) {
                    SetFunctionKey(GUI::FK_F3, FKDef(CHANNEL_UP_TOK, this));
                }
            }
        }
        // Reached by a phone that is already connected and by devices that are not phones; a phone
        // still to be connected has returned above.
        StartScan();
    }
    TableDialogC::OnDialogActivated();
}

void ConfigScanRefStationDlgC::OnPhoneStateChanged(unsigned short, unsigned long)
{
    if (!IsConnectedPhone() || InterfaceController() == nullptr) {
        return;
    }
    StartScan();
    // Detached once the scan runs, so that later state changes of the phone do not start it again.
    m_phoneObserver.Detach();
}

void ConfigScanRefStationDlgC::OnRefStationScanned(unsigned short index, unsigned long)
{
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    // Rows are appended without gaps, so an index may be at most one past the last row: with two
    // rows, index 2 adds a row and index 3 is ignored. The limit MAX_ROWS also protects m_slots.
    if (index >= MAX_ROWS || m_poTableCtrl == nullptr || index > m_poTableCtrl->GetRowCount() ||
        interfaces == nullptr) {
        return;
    }
    CDV::REL::RtmeInScanInfoT list[CDV::REL::ScanControllerC::MAX_ENTRIES] = {};
    unsigned char count = 0;
    interfaces->getRtmeScanController()->getRtmeInScanInfoList(list, count);
    // The list is fetched after the notification and may hold fewer entries than the index
    // suggests; entries past the count are not used.
    if (index >= count) {
        return;
    }
    if (index == m_poTableCtrl->GetRowCount()) {
        // The row id equals the slot index, which is how UpdateData gets from the selected row to
        // its slot.
        Expect(m_poTableCtrl->AddRow(index), __FILE__, __LINE__, "m_poTableCtrl->AddRow( usIndex )");
    }
    const ScanRowT row = ScanRowOf(list[index]);
    SlotT& slot = m_slots[index];
    slot.stationId = list[index].unStationId;
    if (row.data != ConfigRealTimeModeModelC::RTD_None) {
        slot.format = row.data; // a kind without a format keeps the one before
    }
    Expect(m_poTableCtrl->SetCellStr(index, COL_StationId, row.stationId), __FILE__, __LINE__,
           "m_poTableCtrl->SetCellStr( usIndex, COL_StationId, oStr )");
    Expect(m_poTableCtrl->SetCellStr(index, COL_Latency, row.latency), __FILE__, __LINE__,
           "m_poTableCtrl->SetCellStr( usIndex, COL_Latency, oStr )");
    Expect(m_poTableCtrl->SetCellStr(index, COL_DataFormat, row.format), __FILE__, __LINE__,
           "m_poTableCtrl->SetCellStr( usIndex, COL_DataFormat, oStr )");
    UTL::LogManagementC::Log(__FILE__, __LINE__, 4,
                             "ConfigScanRefStationDlgC::OnRefStationScanned(), New reference station added to/updated "
                             "in list ...\n");
    RefreshControls();
}

void ConfigScanRefStationDlgC::UpdateData()
{
    // Only a dialog opened from the rover page, with a model that implements the taker interface,
    // passes a station on. In other cases the selection has no effect on the model.
    auto* taker = dynamic_cast<ScannedRefStationTakerI*>(GetModel());
    if (m_openedFrom == OF_RoverPage && taker != nullptr && m_poTableCtrl != nullptr &&
        m_poTableCtrl->GetRowCount() > 0) {
        const long row = m_poTableCtrl->GetSelectedId();
        // Keeps a selected id that belongs to no slot from indexing outside m_slots.
        if (row >= 0 && row < MAX_ROWS) {
            taker->SetRealTimeData(m_slots[row].format);
            taker->SetRefStnId(m_slots[row].stationId);
        }
    }
    TableDialogC::UpdateData();
}

void ConfigScanRefStationDlgC::SwitchChannel(int step)
{
    GUI::HourGlasC hourglass;
    // The scan of the old channel is stopped before the radio is moved. The new one starts at the
    // very end, after the list is emptied, so stations of two channels are not listed together.
    StopScan();
    auto* radio = dynamic_cast<CCF::ITF::RadioProxyC*>(m_device.get());
    if (radio == nullptr) {
        return;
    }
    const short lowest = radio->getMinChannel();
    const short highest = radio->getMaxChannel();
    short channel = 0;
    if (radio->getChannel(channel) != CPI::RC_OK) {
        ShowRadioAnswer(*this, m_port, RadioAnswerT::NoResponse);
        return;
    }
    // The new channel is not compared with the limits here; hiding F2 at the lowest and F3 at the
    // highest channel is what keeps the step in range.
    const auto next = static_cast<short>(channel + step);
    const RadioAnswerT answer = RadioAnswerOf(radio->setChannel(next));
    ShowRadioAnswer(*this, m_port, answer, next);
    if (answer != RadioAnswerT::Switched) {
        return;
    }
    EmptyList();
    if (step < 0) {
        if (next <= lowest) {
            HideFunctionKey(GUI::FK_F2);
        }
        // F3 was hidden only at the top, so it has to come back only on the step away from it:
        // with channels 1 to 8, going from 8 to 7 meets 8 - 1. Going from 2 to 1 hides F2 above.
        if (next == highest - 1) {
            SetFunctionKey(GUI::FK_F3, FKDef(CHANNEL_UP_TOK, this));
        }
    } else {
        if (next >= highest) {
            HideFunctionKey(GUI::FK_F3);
        }
        // The mirror case: going up from 1 to 2 meets 1 + 1 and brings F2 back, while reaching 8
        // hides F3.
        if (next == lowest + 1) {
            SetFunctionKey(GUI::FK_F2, FKDef(CHANNEL_DOWN_TOK, this));
        }
    }
    ActivateFunctionKeys();
    StartScan();
}

void ConfigScanRefStationDlgC::OnDialogClosed(long code)
{
    EndScan();
    TableDialogC::OnDialogClosed(code);
}

void ConfigScanRefStationDlgC::EndScan()
{
    StopScan();
    m_scanObserver.Detach();
    m_phoneObserver.Detach();
    // Only a call this screen placed is hung up: a phone that was up before
    // carries another user's link.
    if (m_dialledPhone && IsConnectedPhone()) {
        Expect(m_device->disconnect() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == poPhoneProxy->disconnect()");
    }
    // Cleared so that a second EndScan, or one after a later activation that placed no call, does
    // not hang up.
    m_dialledPhone = false;
}

ConfigScanRefStationControllerC::ConfigScanRefStationControllerC(short openedFrom,
                                                                 const ConfigScanRefStationDlgC::DeviceT& device)
{
    Expect(AddDialog(SRSD_ScanRefStation, new ConfigScanRefStationDlgC(openedFrom, device), true) &&
               SetActiveDialog(SRSD_ScanRefStation, false),
           __FILE__, __LINE__, "AddDialog( SRSD_ScanRefStation, poDlg )");
    SetFunctionKey(GUI::FK_F1, FKDef(CONFIG_SCAN_REF_STATION_CONT_TOK, this));
}

ConfigScanRefStationDlgC* ConfigScanRefStationControllerC::GetScanDialog() const
{
    // The constructor adds a ConfigScanRefStationDlgC under this id, which is what the static cast
    // relies on.
    return static_cast<ConfigScanRefStationDlgC*>(GetDialog(SRSD_ScanRefStation));
}

bool ConfigScanRefStationControllerC::SetModel(GUI::ModelC* model)
{
    ConfigScanRefStationDlgC* dialog = GetScanDialog();
    // The dialog is asked first, and the controller takes the model only if the dialog accepted
    // it.
    return dialog != nullptr && dialog->SetModel(model) && ABL::ConfigControllerC::SetModel(model);
}

void ConfigScanRefStationControllerC::SetDevice(const ConfigScanRefStationDlgC::DeviceT& device)
{
    if (ConfigScanRefStationDlgC* dialog = GetScanDialog()) {
        dialog->SetDevice(device);
    }
}

void ConfigScanRefStationControllerC::SetPort(unsigned char port)
{
    if (ConfigScanRefStationDlgC* dialog = GetScanDialog()) {
        // StartScan uses this port, so it has to be set before the dialog is activated.
        dialog->SetPort(port);
    }
}

void ConfigScanRefStationControllerC::OnF1Pressed()
{
    if (ConfigScanRefStationDlgC* dialog = GetScanDialog()) {
        // The selection is handed over before Close, while the table still holds it.
        dialog->UpdateData();
    }
    Expect(Close(GUI::EC_KEY_CONT, false), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

void ConfigScanRefStationControllerC::OnControllerClosed(long code)
{
    if (ConfigScanRefStationDlgC* dialog = GetScanDialog()) {
        // The scan is ended before the base class handles the closing, while the dialog can still
        // be reached.
        dialog->EndScan();
    }
    ABL::ConfigControllerC::OnControllerClosed(code);
}

} // namespace GBL
