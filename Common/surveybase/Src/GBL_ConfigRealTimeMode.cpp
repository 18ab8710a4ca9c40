/*
 * Edits the real-time mode of a configuration set: rover, reference or none, with data format,
 * port and, for a rover, the reference's receiver and antenna. The dialog turns a mode choice into
 * a data list, a set of lines and their states; the controller derives the function keys from the
 * same choices. Both share one model, and UpdateData copies the lines into it before a sub-page
 * opens or CONT stores. CONT keeps a fixed order of ports, reference rates, store and automatic
 * stop, and a refused rate check or store puts the ports back.
 */
#include "GBL_ConfigRealTimeMode.h"
#include "ABL_ConfigScreenKeys.h"

#include "GBL_AntennaManagementComboLine.h"
#include "GBL_ConfigAddOptTabbed.h"
#include "GBL_Assert.h"
#include "GBL_ConfigStoredItem.h"
#include "GBL_ConfigDataRates.h"
#include "GBL_ConfigHeightFilter.h"
#include "GBL_ConfigRTKPrediction.h"
#include "GBL_ConfigReadOnlyRule.h"
#include "GBL_ConfigSBASTracking.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"

#include <algorithm>
#include <array>

namespace GBL {

namespace {

using RtmT = ConfigRealTimeModeModelC;

constexpr unsigned long CONFIG_REAL_TIME_MODE_LOG_PROGRESS = 4;
constexpr unsigned short CONFIG_REAL_TIME_MODE_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_REAL_TIME_MODE_TOK_TITLE = 7547;
constexpr unsigned short TOK_TITLE_REFERENCE_2 = 7603;
constexpr unsigned short CONFIG_REAL_TIME_MODE_TOK_HELP = 5776;
constexpr short CONFIG_REAL_TIME_MODE_COLON_POSITION = 108;
constexpr unsigned short CONFIG_REAL_TIME_MODE_TOK_MODE = 7548;
constexpr unsigned short TOK_DATA = 7549;
constexpr unsigned short TOK_SENSOR = 7553;
constexpr unsigned short TOK_ANTENNA = 7552;
constexpr unsigned short V_ROVER_TOK = 7554;
constexpr unsigned short V_REFERENCE_TOK = 7557;
constexpr unsigned short CONFIG_REAL_TIME_MODE_V_NONE1_TOK = 7556;
constexpr unsigned short V_UNKNOWN_TOK = 6528;
constexpr long LINE_MODE = 1;
constexpr long LINE_DATA = 2;
constexpr long LINE_SENSOR = 3;
constexpr long LINE_ANTENNA = 4;

// Keys.
constexpr unsigned short TOK_ROVER_OPTIONS = 7561;
constexpr unsigned short TOK_REFERENCE_OPTIONS = 7562;
constexpr unsigned short TOK_RATES = 7580;
constexpr unsigned short TOK_TO_REFERENCE_2 = 7581;
constexpr unsigned short TOK_TO_REFERENCE_1 = 7582;
constexpr unsigned short TOK_PREDICTION = 7563;
constexpr unsigned short TOK_HEIGHT_FILTER = 6474;
constexpr unsigned short CONFIG_REAL_TIME_MODE_TOK_SBAS = 4586;
using ABL::TOK_QUIT;

// Messages.
// The devices F5 of the port lines offers for a real-time link.
constexpr auto DEVICE_KIND = ABL::DevicesModelC::DMC_GENERAL_1;
constexpr unsigned long MSG_SAME_PORT = 1901;
constexpr unsigned long MSG_TIME_SLICING_RATE = 957;
constexpr unsigned long MSG_TIME_SLICE = 958;
constexpr unsigned long MSG_RATE_PROPOSAL = 964;
constexpr unsigned long MSG_DEVICE_ERROR = 975;
constexpr unsigned short M_TIME_SLICING_RATE_TOK = 4577;
constexpr unsigned short M_TIME_SLICE_TOK = 4576;
constexpr unsigned short M_DATA_RATE_PROPOSAL_TOK = 4001;
constexpr unsigned short M_GENERAL_DEVICE_ERROR_TOK = 4129;
constexpr long CONFIG_REAL_TIME_MODE_BOX_INFORMATION = 0;
constexpr long CONFIG_REAL_TIME_MODE_BOX_ERROR = 3;
// Codes CheckRealtimeOutParameters hands back. The first two make CheckReferenceRates return false
// and stop CONT; the third, like any other code, only shows a message and lets the store go on.
constexpr uint8_t CHECK_TIME_SLICING_RATE = 1;
constexpr uint8_t CHECK_TIME_SLICE = 2;
constexpr uint8_t CHECK_DATA_RATE = 3;

// The data formats in the order the lists show them, with their names.
struct DataEntryT {
    RtmT::RealTimeDataT data;
    const char16_t* name;
};
// A rover has one entry for CMR and CMR+, where a reference must choose which of the two it sends.
// The SBAS entry is not in the table: FillDataList appends it when the set's satellite settings
// allow it.
constexpr DataEntryT ROVER_DATA[] = {
    {RtmT::RTD_Arvena, u"Arvena"},           {RtmT::RTD_CmrCmrPlus, u"CMR/CMR+"},
    {RtmT::RTD_Rtcm3, u"RTCM v3"},           {RtmT::RTD_Rtcm1_2, u"RTCM 1,2 v2"},
    {RtmT::RTD_Rtcm9_2, u"RTCM 9,2 v2"},     {RtmT::RTD_Rtcm18_19, u"RTCM 18,19 v2"},
    {RtmT::RTD_Rtcm20_21, u"RTCM 20,21 v2"},
};
constexpr DataEntryT REFERENCE_DATA[] = {
    {RtmT::RTD_Arvena, u"Arvena"},
    {RtmT::RTD_Cmr, u"CMR"},
    {RtmT::RTD_CmrPlus, u"CMR+"},
    {RtmT::RTD_Rtcm3, u"RTCM v3"},
    {RtmT::RTD_Rtcm1_2, u"RTCM 1,2 v2"},
    {RtmT::RTD_Rtcm9_2, u"RTCM 9,2 v2"},
    {RtmT::RTD_Rtcm18_19, u"RTCM 18,19 v2"},
    {RtmT::RTD_Rtcm20_21, u"RTCM 20,21 v2"},
    {RtmT::RTD_Rtcm1_2_18_19, u"RTCM 1,2,18,19 v2"},
    {RtmT::RTD_Rtcm1_2_20_21, u"RTCM 1,2,20,21 v2"},
};
// A reference whose receiver sends no RTK corrections.
constexpr DataEntryT CODE_ONLY_DATA[] = {{RtmT::RTD_Rtcm1_2, u"RTCM 1,2 v2"}, {RtmT::RTD_Rtcm9_2, u"RTCM 9,2 v2"}};
// The SBAS entry by SBAS system.
constexpr std::array<const char16_t*, 6> CONFIG_REAL_TIME_MODE_SBAS_NAMES = {u"WAAS/EGNOS/MSAS", u"WAAS",        u"EGNOS",
                                                       u"MSAS",            u"EGNOS(Test)", u"WAAS(Test)"};

// The reference receivers in the order the sensor line lists them; the
// unknown receiver last, by its token.
struct SensorEntryT {
    const char16_t* name;
    // Used as the item id of the sensor line; UpdateData narrows it to unsigned char, so a new
    // code must be unique and lie between 0 and 255.
    long code;
};
constexpr SensorEntryT SENSORS[] = {{u"Larch", 14}, {u"Cedar", 13}, {u"Birch", 12}, {u"Rowan", 15},
                                    {u"Aspen", 7},  {u"Linden", 6}, {u"Willow", 5}, {u"Beech", 10},
                                    {u"Elm", 8},    {u"Elm+", 9},   {u"Ash", 11},   {u"Poplar", 3},
                                    {u"Fir", 2},    {u"Pine", 1},   {u"Oak", 4}};
constexpr long RCV_UNKNOWN = 0;

// The names the rate messages give the formats.
constexpr std::array<const char16_t*, 12> RATE_FORMAT_NAMES = {
    u"",        u"Arvena",          u"CMR",             u"CMR+",
    u"",        u"RTCM v3",         u"RTCM 1,2 (v2.x)", u"RTCM 9,2 (v2.x)",
    u"RTCM 18,19 (v2.x)", u"RTCM 20,21 (v2.x)", u"RTCM 1,2,18,19 v2", u"RTCM 1,2,20,21 v2"};

// Null without a configurator. The callers test for it and then offer less: BuildDialog lists no
// rover and no reference, only the mode none.
QCF::SensorTypePropertiesC* SensorProperties()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr ? configurator->getSensorTypeProperties() : nullptr;
}

bool OffersRover(QCF::SensorTypePropertiesC* sensor)
{
    return sensor != nullptr && sensor->isDGPSInEnabled() && !sensor->isReferenceSensor();
}

// The satellite settings of the model's set; false (logged) when they
// cannot be read, and the SBAS choice is then left as it is.
[[nodiscard]] bool ReadSatSettings(const RtmT* model, QCF::SatSettingsConfigC& item)
{
    // The && also guards the next line, which would read the proxy through a null model.
    return Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel") &&
           ReadStoredItem(item, model->GetConfigSetProxy(), __FILE__, __LINE__,
                          "RC_OK == oSatSettings.get(poModel->GetConfigSetProxy())");
}

void SetModeState(GUI::BaseCtrlC* line, GUI::BaseCtrlC::CtrlStateT state)
{
    (void)line->SetCtrlState(state); // a state of the enumeration
}

void AddDataItem(GUI::ComboBoxCtrlC* box, long data, const char16_t* name)
{
    (void)Expect(box->AddItemStr(StringC(name), data) >= 0, __FILE__, __LINE__, "AddItemStr( oName, lData )");
}

// The rate label the time-slicing message names for a format.
unsigned short RateLabelOf(RtmT::RealTimeDataT data)
{
    // A combined format shares the label of its second part: RTCM 1,2,18,19 gives 7592, as 18,19
    // does. 0 means no label, and CheckReferenceRates then puts an empty text into the message.
    switch (data) {
    case RtmT::RTD_Arvena:
    case RtmT::RTD_Cmr:
    case RtmT::RTD_CmrPlus:
    case RtmT::RTD_Rtcm3: return 7587;
    case RtmT::RTD_Rtcm1_2: return 7588;
    case RtmT::RTD_Rtcm9_2: return 7590;
    case RtmT::RTD_Rtcm18_19:
    case RtmT::RTD_Rtcm1_2_18_19: return 7592;
    case RtmT::RTD_Rtcm20_21:
    case RtmT::RTD_Rtcm1_2_20_21: return 7594;
    default: return 0;
    }
}

} // namespace

// ----- dialog -----

ConfigRealTimeModeDlgC::ConfigRealTimeModeDlgC()
    : m_mode(ABL::NewChoiceLine(LINE_MODE, CONFIG_REAL_TIME_MODE_TOK_MODE, {})), m_data(ABL::NewChoiceLine(LINE_DATA, TOK_DATA, {})),
      m_sensor(ABL::NewChoiceLine(LINE_SENSOR, TOK_SENSOR, {})), m_antenna(new AntennaComboLineC),
      m_portSpacer(new GUI::EmptyLineCtrlC(0)), m_sensorSpacer(new GUI::EmptyLineCtrlC(0)),
      m_modeObserver(&ConfigRealTimeModeDlgC::OnRealTimeModeChanged, this),
      m_dataObserver(&ConfigRealTimeModeDlgC::OnRealTimeDataChanged, this)
{
    SetCaptionTok(CONFIG_REAL_TIME_MODE_TOK_CAPTION);
    SetTitleTok(CONFIG_REAL_TIME_MODE_TOK_TITLE);
    SetHelpTok(CONFIG_REAL_TIME_MODE_TOK_HELP);
    SetColonPosLong(CONFIG_REAL_TIME_MODE_COLON_POSITION);
    m_antenna->SetId(LINE_ANTENNA);
    m_antenna->SetTextTok(TOK_ANTENNA);
    m_antenna->SetAntennaKind(AntennaComboLineC::AK_Reference);
    // Every line starts out of the dialog; the build puts in those the mode
    // shows.
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_mode, m_data, m_portSpacer, m_sensorSpacer,
                                                                        m_sensor, m_antenna}) {
        // The unique_ptr owns a line while it is out of the dialog, so one that no chosen mode
        // shows is still freed with the page.
        m_outOfDialog.emplace_back(line);
    }
    m_port.SetInterfaceId(ITF_ROVER);
    m_modeObserver.Attach(GetRealTimeModeSubject());
    m_dataObserver.Attach(GetRealTimeDataSubject());
}

ConfigRealTimeModeDlgC::~ConfigRealTimeModeDlgC()
{
    // Detached while the lines still exist: m_outOfDialog, which may own the data line, is
    // destroyed only after this body.
    m_modeObserver.Detach();
    m_dataObserver.Detach();
}

bool ConfigRealTimeModeDlgC::SetModel(GUI::ModelC* model)
{
    // Null is accepted and clears the model; another kind of model is refused before the base
    // class or a line has seen it, so the page is left as it was.
    if (model != nullptr && dynamic_cast<RtmT*>(model) == nullptr) {
        return false;
    }
    if (!GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    const CCF::ConfigSetProxyPtrT proxy = model != nullptr ? GetRtmModel()->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
    m_antenna->SetConfigSetProxy(proxy);
    m_port.EnableF5OnParent(DEVICE_KIND, true);
    m_dummyPort.EnableF5OnParent(DEVICE_KIND, false); // never shown
    (void)Expect(m_port.SetModel(model), __FILE__, __LINE__, "m_oPort.SetModel( poModel )");
    (void)Expect(m_dummyPort.SetModel(model), __FILE__, __LINE__, "m_oDummyPort.SetModel( poModel )");
    return true;
}

void ConfigRealTimeModeDlgC::PutIn(GUI::BaseCtrlC* line)
{
    auto held = std::find_if(m_outOfDialog.begin(), m_outOfDialog.end(),
                             [line](const std::unique_ptr<GUI::BaseCtrlC>& out) { return out.get() == line; });
    if (held == m_outOfDialog.end()) {
        return; // in the dialog already
    }
    // Ownership moves only once the dialog has taken the line; a refused line stays in
    // m_outOfDialog. The release has to come before the erase, which would otherwise delete a line
    // the dialog now shows.
    if (Expect(AddCtrl(line), __FILE__, __LINE__, "AddCtrl( poLine )")) {
        (void)held->release(); // the dialog owns it now
        m_outOfDialog.erase(held);
    }
}

void ConfigRealTimeModeDlgC::TakeOut(GUI::BaseCtrlC* line)
{
    // Only a line that really was removed is stored. One that was not in the dialog is already
    // held by m_outOfDialog, and storing it again would give it two owners and delete it twice.
    if (RemoveCtrl(line)) {
        m_outOfDialog.emplace_back(line);
    }
}

void ConfigRealTimeModeDlgC::OnInitDialog()
{
    BuildDialog();
    GUI::StandardDialogC::OnInitDialog();
}

void ConfigRealTimeModeDlgC::BuildDialog()
{
    const RtmT* model = GetRtmModel();
    QCF::SensorTypePropertiesC* sensor = SensorProperties();
    GUI::ComboBoxCtrlC* modes = m_mode->GetComboBoxCtrl();
    modes->RemoveAllItems();
    // The list depends on the receiver: rover needs OffersRover, reference needs a DGPS output,
    // and none is offered in every case.
    if (OffersRover(sensor)) {
        (void)Expect(modes->AddItemTok(V_ROVER_TOK, 0, RtmT::RTM_Rover) >= 0, __FILE__, __LINE__, "V_ROVER_TOK");
    }
    if (sensor != nullptr && sensor->isDGPSOutEnabled()) {
        (void)Expect(modes->AddItemTok(V_REFERENCE_TOK, 0, RtmT::RTM_Reference) >= 0, __FILE__, __LINE__,
                     "V_REFERENCE_TOK");
    }
    (void)Expect(modes->AddItemTok(CONFIG_REAL_TIME_MODE_V_NONE1_TOK, 0, RtmT::RTM_None) >= 0, __FILE__, __LINE__, "CONFIG_REAL_TIME_MODE_V_NONE1_TOK");

    // The list of the model's mode; without real time the reference list.
    m_data->GetComboBoxCtrl()->RemoveAllItems();
    const RtmT::RealTimeModeT mode = model != nullptr ? model->GetRealTimeMode() : RtmT::RTM_None;
    // RTM_None is passed on as reference because FillDataList does nothing for it, and the emptied
    // list would stay empty.
    FillDataList(mode == RtmT::RTM_Rover ? RtmT::RTM_Rover : RtmT::RTM_Reference);

    GUI::ComboBoxCtrlC* sensors = m_sensor->GetComboBoxCtrl();
    sensors->RemoveAllItems();
    for (const SensorEntryT& entry : SENSORS) {
        (void)Expect(sensors->AddItemStr(StringC(entry.name), entry.code) >= 0, __FILE__, __LINE__,
                     "AddItemStr( oSensor, lCode )");
    }
    (void)Expect(sensors->AddItemTok(V_UNKNOWN_TOK, 0, RCV_UNKNOWN) >= 0, __FILE__, __LINE__, "V_UNKNOWN_TOK");
    // Must come before RebuildDialog, which takes the mode from this line and not from the model.
    ABL::SelectChoice(m_mode, mode);
    RebuildDialog();
}

void ConfigRealTimeModeDlgC::FillDataList(RtmT::RealTimeModeT mode)
{
    QCF::SensorTypePropertiesC* sensor = SensorProperties();
    // RTM_None keeps the list, as its line is not shown. A reference without sensor properties
    // keeps a list that is already filled; only an empty one goes on and gets the code-only
    // formats.
    if (mode == RtmT::RTM_None || (mode == RtmT::RTM_Reference && sensor == nullptr && m_data->GetComboBoxCtrl()->GetItemCount() > 0)) {
        return;
    }
    GUI::ComboBoxCtrlC* box = m_data->GetComboBoxCtrl();
    // Remembered across the refill. RTCM v3 is in both long lists and stays chosen from rover to
    // reference; CMR/CMR+ is missing from the reference list, so nothing is chosen and
    // ShowModeDefaults fills in a format.
    const long chosen = box->IsEmpty() ? static_cast<long>(RtmT::RTD_None) : box->GetSelectedId();
    box->RemoveAllItems();
    if (mode == RtmT::RTM_Rover) {
        for (const DataEntryT& entry : ROVER_DATA) {
            AddDataItem(box, entry.data, entry.name);
        }
        QCF::SatSettingsConfigC satellites;
        // The SBAS entry needs readable settings, SBAS switched on and a system number below 6,
        // the size of the name table: system 2 adds EGNOS, system 6 adds nothing.
        if (ReadSatSettings(GetRtmModel(), satellites) && satellites.isSbasOn() &&
            satellites.getSbasSelection() < CONFIG_REAL_TIME_MODE_SBAS_NAMES.size()) {
            AddDataItem(box, RtmT::RTD_WaasEgnosMsat, CONFIG_REAL_TIME_MODE_SBAS_NAMES[satellites.getSbasSelection()]);
        }
    } else if (sensor != nullptr && sensor->isRTKOutEnabled()) {
        for (const DataEntryT& entry : REFERENCE_DATA) {
            AddDataItem(box, entry.data, entry.name);
        }
    } else {
        for (const DataEntryT& entry : CODE_ONLY_DATA) {
            AddDataItem(box, entry.data, entry.name);
        }
    }
    (void)box->SetSelectedId(chosen); // a format the new list lacks leaves none chosen
}

void ConfigRealTimeModeDlgC::RebuildDialog()
{
    // Everything below the mode line is taken out and put in again, because PutIn names no
    // position: the order of the calls gives the order of the lines.
    BeginDraw();
    TakeOut(m_antenna);
    TakeOut(m_sensor);
    TakeOut(m_sensorSpacer);
    (void)m_port.RemoveFromDialog(this); // not in the dialog before the first build
    TakeOut(m_portSpacer);
    TakeOut(m_data);
    PutIn(m_mode);
    const RtmT::RealTimeModeT mode = GetRealTimeMode();
    if (mode != RtmT::RTM_None) {
        PutIn(m_data);
        PutIn(m_portSpacer);
        (void)Expect(m_port.AddToDialog(this), __FILE__, __LINE__, "m_oPort.AddToDialog( this )");
    }
    // None ends with the mode line alone, a reference adds data and port, and a rover also gets
    // the reference's receiver and antenna.
    if (mode == RtmT::RTM_Rover) {
        PutIn(m_sensorSpacer);
        PutIn(m_sensor);
        PutIn(m_antenna);
    }
    EndDraw();
    ActivateFunctionKeys();
}

ConfigRealTimeModeDlgC::RtmT::RealTimeModeT ConfigRealTimeModeDlgC::GetRealTimeMode() const
{
    // Read from the line, so it can differ from the model's mode until UpdateData runs; an empty
    // choice counts as none.
    const GUI::ComboBoxCtrlC* box = m_mode->GetComboBoxCtrl();
    return box->IsEmpty() ? RtmT::RTM_None : static_cast<RtmT::RealTimeModeT>(box->GetSelectedId());
}

ConfigRealTimeModeDlgC::RtmT::RealTimeDataT ConfigRealTimeModeDlgC::GetRealTimeData() const
{
    const GUI::ComboBoxCtrlC* box = m_data->GetComboBoxCtrl();
    return box->IsEmpty() ? RtmT::RTD_None : static_cast<RtmT::RealTimeDataT>(box->GetSelectedId());
}

void ConfigRealTimeModeDlgC::OnRealTimeModeChanged(unsigned short event, unsigned long data)
{
    if (event != GUI::ComboBoxCtrlC::EV_SELECTED || GetRtmModel() == nullptr) {
        return;
    }
    const auto mode = static_cast<RtmT::RealTimeModeT>(data);
    // The list is refilled before the defaults: ShowModeDefaults fills in a format only when the
    // new list has left none chosen.
    FillDataList(mode);
    if (mode == RtmT::RTM_Reference) {
        m_port.SetInterfaceId(ITF_REFERENCE_1);
    } else if (mode == RtmT::RTM_Rover) {
        m_port.SetInterfaceId(ITF_ROVER);
    }
    ShowModeDefaults(mode);
    RebuildDialog();
    ApplyDataStates(GetRealTimeData());
}

void ConfigRealTimeModeDlgC::ShowModeDefaults(RtmT::RealTimeModeT mode)
{
    // A copy of the model is switched to the new mode and asked for its values. The page's own
    // model is not touched until UpdateData runs, so looking through the modes changes nothing in
    // it.
    RtmT stored(*GetRtmModel());
    stored.SetRealTimeMode(mode);
    if (mode == RtmT::RTM_None) {
        return;
    }
    // Only empty lines get a value: a format, port or receiver already chosen survives the mode
    // change. A negative port means none is chosen.
    if (m_data->GetComboBoxCtrl()->IsEmpty()) {
        ABL::SelectChoice(m_data, stored.GetRealTimeData());
    }
    if (m_port.GetPort() < 0) {
        (void)m_port.SetPort(static_cast<long>(stored.GetPort())); // a port the line lacks leaves none chosen
    }
    if (mode == RtmT::RTM_Rover && m_sensor->GetComboBoxCtrl()->IsEmpty()) {
        ABL::SelectChoice(m_sensor, stored.GetRefSensor());
    }
}

void ConfigRealTimeModeDlgC::OnRealTimeDataChanged(unsigned short event, unsigned long data)
{
    if (event == GUI::ComboBoxCtrlC::EV_SELECTED) {
        ApplyDataStates(static_cast<RtmT::RealTimeDataT>(data));
    }
}

void ConfigRealTimeModeDlgC::ApplyDataStates(RtmT::RealTimeDataT data)
{
    // Only a rover's lines depend on the format. A locked page must stop here, since the code
    // below would set lines back to read-write.
    if (GetRealTimeMode() != RtmT::RTM_Rover || IsRealTimeConfigLocked()) {
        return;
    }
    GUI::BaseCtrlC::CtrlStateT port = GUI::BaseCtrlC::CS_ReadWrite;
    GUI::BaseCtrlC::CtrlStateT reference = GUI::BaseCtrlC::CS_ReadWrite;
    switch (data) {
    case RtmT::RTD_Arvena:
    case RtmT::RTD_CmrCmrPlus:
    case RtmT::RTD_Rtcm3:
    case RtmT::RTD_Rtcm18_19:
    case RtmT::RTD_Rtcm20_21: break;
    case RtmT::RTD_Rtcm1_2:
    case RtmT::RTD_Rtcm9_2: reference = GUI::BaseCtrlC::CS_Disabled; break;
    case RtmT::RTD_WaasEgnosMsat:
        // SBAS corrections arrive by satellite, so neither a port nor a reference station is to be
        // chosen.
        port = GUI::BaseCtrlC::CS_Disabled;
        reference = GUI::BaseCtrlC::CS_Disabled;
        break;
    default: return; // the reference-only formats change nothing
    }
    m_port.SetCtrlState(port);
    SetModeState(m_sensor, reference);
    SetModeState(m_antenna, reference);
}

void ConfigRealTimeModeDlgC::RefreshControls()
{
    RtmT* model = GetRtmModel();
    if (model == nullptr) {
        return;
    }
    const RtmT::RealTimeModeT mode = model->GetRealTimeMode();
    ABL::SelectChoice(m_mode, mode);
    if (mode == RtmT::RTM_Rover || mode == RtmT::RTM_Reference) {
        ABL::SelectChoice(m_data, model->GetRealTimeData());
        (void)m_port.SetPort(static_cast<long>(model->GetPort())); // a port the line lacks leaves none chosen
        m_port.SetInterfaceId(mode == RtmT::RTM_Rover ? ITF_ROVER : ITF_REFERENCE_1);
    }
    if (mode == RtmT::RTM_Rover) {
        ABL::SelectChoice(m_sensor, model->GetRefSensor());
    }
    // The format's states come first and the lock last, so a locked page ends with its lines
    // disabled whatever the format.
    ApplyDataStates(GetRealTimeData());
    if (IsRealTimeConfigLocked()) {
        for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_mode, m_data, m_sensor, m_antenna}) {
            SetModeState(line, GUI::BaseCtrlC::CS_Disabled);
        }
        if (mode != RtmT::RTM_None) {
            m_port.SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigRealTimeModeDlgC::UpdateData()
{
    RtmT* model = GetRtmModel();
    if (model == nullptr) {
        return;
    }
    // The line's mode decides which values are taken: none writes the mode alone and makes no call
    // for format, port or reference.
    const RtmT::RealTimeModeT mode = GetRealTimeMode();
    model->SetRealTimeMode(mode);
    if (mode == RtmT::RTM_Rover || mode == RtmT::RTM_Reference) {
        model->SetRealTimeData(GetRealTimeData());
        if (m_port.GetPort() >= 0) { // no port chosen keeps the stored one
            model->SetPort(static_cast<unsigned>(m_port.GetPort()));
        }
    }
    if (mode == RtmT::RTM_Rover) {
        if (!m_sensor->GetComboBoxCtrl()->IsEmpty()) {
            model->SetRefSensor(static_cast<unsigned char>(ABL::SelectedChoice(m_sensor)));
        }
        model->SetRefAntenna(m_antenna->GetAntennaName());
    }
    // Set even when no value differs, so the model counts as changed after each call.
    model->Modified(true);
}

bool ConfigRealTimeModeDlgC::ActivatePort()
{
    // Emptied first, so a later PutBackPort undoes the ports of this run only.
    m_taken.clear();
    const RtmT::RealTimeModeT mode = GetRealTimeMode();
    if (mode == RtmT::RTM_None) {
        return true;
    }
    RtmT* model = GetRtmModel();
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    // The model must be up to date, as the outputs and the input format are read from it while the
    // mode comes from the line; OnF1Pressed calls UpdateData beforehand.
    model->GetConfigData(in, out);
    const bool bothOutputs = out.m_vecItems.size() > 1 && out.m_vecItems[1].isActive();
    // With both outputs active both ports are asked for, output 1 before output 2. The output on
    // screen goes through m_port, the other through m_dummyPort.
    if (mode == RtmT::RTM_Reference && bothOutputs) {
        const bool first = model->GetRefNo() == RtmT::RN_Reference1;
        bool taken = false;
        if (first) {
            taken = Take(m_port);
            if (taken) {
                const unsigned char secondPort = out.m_vecItems[1].getPort();
                (void)m_dummyPort.SetPort(secondPort); // a port of the list
                m_dummyPort.SetInterfaceId(ITF_REFERENCE_2);
                // With output 1 on screen a refused second port is only logged and the result
                // stays true. With output 2 on screen either refusal makes the result false.
                if (!Take(m_dummyPort)) { // the first output's result counts
                    UTL::LogManagementC::Log(__FILE__, __LINE__, CONFIG_REAL_TIME_MODE_LOG_PROGRESS,
                                             " second reference output: port %d refused (its old user kept or the "
                                             "port not stored); the first output's port is taken\n",
                                             static_cast<int>(secondPort));
                }
            }
        } else {
            (void)m_dummyPort.SetPort(out.m_vecItems[0].getPort());
            m_dummyPort.SetInterfaceId(ITF_REFERENCE_1);
            taken = Take(m_dummyPort);
            if (taken) {
                m_port.SetInterfaceId(ITF_REFERENCE_2);
                taken = Take(m_port);
            }
        }
        if (!taken) {
            // A failed take also switches the second output off in the model, whichever of the two
            // was refused.
            out.m_vecItems[1].setActive(false);
            model->SetConfigData(in, out);
        }
        return taken;
    }
    // A rover on SBAS gets its corrections without a device on the port, so the device is removed
    // before the port is activated.
    if (mode == RtmT::RTM_Rover && !in.m_vecItems.empty() && in.m_vecItems[0].m_ucFormat == QCF::FORMAT_SBAS) {
        m_port.RemoveDevice();
    }
    return Take(m_port);
}

bool ConfigRealTimeModeDlgC::Take(ABL::EditPortDeviceCtrlC& port)
{
    // m_taken holds accepted ports only, in the order taken, so PutBackPort does not touch a port
    // that was refused.
    if (!port.Activate()) {
        return false; // a refused port is as it was
    }
    m_taken.push_back(&port);
    return true;
}

void ConfigRealTimeModeDlgC::PutBackPort()
{
    // Undone in reverse, the last port taken first, so each port finds the state that its own
    // activation left.
    for (auto port = m_taken.rbegin(); port != m_taken.rend(); ++port) {
        (*port)->PutBack();
    }
    m_taken.clear();
}

void ConfigRealTimeModeDlgC::OnReferenceChanged(bool secondReference)
{
    RtmT* model = GetRtmModel();
    GUI::ComboBoxCtrlC* modes = m_mode->GetComboBoxCtrl();
    // The second output belongs to a reference, so rover leaves the list while that output is on
    // screen.
    if (secondReference) {
        (void)modes->RemoveItem(RtmT::RTM_Rover); // not listed on a receiver without a rover
        model->SetRefNo(RtmT::RN_Reference2);
        SetTitleTok(TOK_TITLE_REFERENCE_2);
        m_port.SetInterfaceId(ITF_REFERENCE_2);
    } else {
        if (OffersRover(SensorProperties())) {
            (void)modes->InsertItemTok(0, V_ROVER_TOK, 0, RtmT::RTM_Rover); // refused when listed already
        }
        model->SetRefNo(RtmT::RN_Reference1);
        SetTitleTok(CONFIG_REAL_TIME_MODE_TOK_TITLE);
        m_port.SetInterfaceId(ITF_REFERENCE_1);
    }
    // The handler is called directly with the mode now on the line, so list, defaults and lines
    // follow without depending on an event from the selection.
    ABL::SelectChoice(m_mode, model->GetRealTimeMode());
    OnRealTimeModeChanged(GUI::ComboBoxCtrlC::EV_SELECTED, static_cast<unsigned long>(GetRealTimeMode()));
}

void ConfigRealTimeModeDlgC::ManageWaasColumn(bool sbasOn, unsigned sbasSystem)
{
    RtmT* model = GetRtmModel();
    if (model == nullptr || model->GetRealTimeMode() != RtmT::RTM_Rover) {
        return;
    }
    // A rover that used SBAS falls back to Arvena, as its entry is about to disappear from the
    // list.
    if (model->GetRealTimeData() == RtmT::RTD_WaasEgnosMsat && !sbasOn) {
        model->SetRealTimeData(RtmT::RTD_Arvena);
    }
    GUI::ComboBoxCtrlC* box = m_data->GetComboBoxCtrl();
    (void)box->RemoveItem(RtmT::RTD_WaasEgnosMsat); // not listed while SBAS was off
    // Removing and adding again also covers a change of system: going from 1 to 2 replaces WAAS by
    // EGNOS.
    if (sbasOn && sbasSystem < CONFIG_REAL_TIME_MODE_SBAS_NAMES.size()) {
        AddDataItem(box, RtmT::RTD_WaasEgnosMsat, CONFIG_REAL_TIME_MODE_SBAS_NAMES[sbasSystem]);
    }
    // Chosen again from the model, because the removed entry may have been the selected one.
    ABL::SelectChoice(m_data, model->GetRealTimeData());
    ApplyDataStates(GetRealTimeData());
}

// ----- controller -----

ConfigRealTimeModeControllerC::ConfigRealTimeModeControllerC()
    : m_dialog(new ConfigRealTimeModeDlgC), m_modeObserver(&ConfigRealTimeModeControllerC::OnRealTimeModeChanged, this),
      m_dataObserver(&ConfigRealTimeModeControllerC::OnRealTimeDataChanged, this)
{
    // The sub-controllers below are created once with the page but get no model here; OpenSubPage
    // hands it over at each visit.
    auto* model = new RtmT;
    if (!Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )")) {
        // A refused model has no other owner and would leak.
        delete model;
    }
    (void)Expect(m_dialog->SetModel(GetModel()), __FILE__, __LINE__, "m_poDialog->SetModel( poModel )");
    (void)Expect(AddDialog(RTMD_RealTimeMode, m_dialog), __FILE__, __LINE__, "AddDialog(RTMD_RealTimeMode, poDlg)");
    (void)Expect(AddController(RTMC_AddRoverOptions, new ConfAddRoverOptTabbedControllerC), __FILE__, __LINE__,
                 "AddController(RTMC_AddRoverOptions, ...)");
    (void)Expect(AddController(RTMC_AddReferenceOptions, new ConfAddRefOptTabbedControllerC), __FILE__, __LINE__,
                 "AddController(RTMC_AddReferenceOptions, ...)");
    (void)Expect(AddController(RTMC_DataRates, new ConfigDataRatesControllerC), __FILE__, __LINE__,
                 "AddController(RTMC_DataRates, ...)");
    (void)Expect(AddController(RTMC_RTKPrediction, new ConfigRTKPredictionControllerC), __FILE__, __LINE__,
                 "AddController(RTMC_RTKPrediction, ...)");
    (void)Expect(AddController(RTMC_HeightFilter, new ConfigHeightFilterControllerC), __FILE__, __LINE__,
                 "AddController(RTMC_HeightFilter, ...)");
    (void)Expect(AddController(RTMC_SBASTrack, new ConfigSBAS_TrackingCtrlC), __FILE__, __LINE__,
                 "AddController(RTMC_SBASTrack, ...)");
}

ConfigRealTimeModeControllerC::~ConfigRealTimeModeControllerC()
{
    m_modeObserver.Detach();
    m_dataObserver.Detach();
}

bool ConfigRealTimeModeControllerC::LoadConfigData()
{
    RtmT* model = GetRtmModel();
    if (model == nullptr || !model->LoadConfigData()) {
        return false;
    }
    // Kept apart from the model, whose mode UpdateData overwrites, so OnF1Pressed can tell whether
    // the mode differs from the loaded one.
    m_storedMode = model->GetRealTimeMode();
    return true;
}

bool ConfigRealTimeModeControllerC::StoreConfigData()
{
    UTL::LogManagementC::Log(__FILE__, __LINE__, CONFIG_REAL_TIME_MODE_LOG_PROGRESS,
                             " entered ConfigRealTimeModeControllerC::StoreConfigData(void)\n");
    const RtmT* model = GetRtmModel();
    if (model == nullptr) {
        return false;
    }
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model->GetActivationData(in, out);
    const CCF::ConfigSetProxyPtrT proxy = model->GetConfigSetProxy();
    // Both items are checked before either is activated, so an inconsistent output cannot leave a
    // new input stored beside the old output.
    if (in.checkConsistency(proxy) != CPI::RC_OK || out.checkConsistency(proxy) != CPI::RC_OK) {
        return false;
    }
    const bool inStored =
        Expect(in.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == oRtmeIn.activate(poConfigSetProxy)");
    UTL::LogManagementC::Log(__FILE__, __LINE__, CONFIG_REAL_TIME_MODE_LOG_PROGRESS, " real-time input stored\n");
    // Tried even when the input was refused; the result is true only when both went in.
    const bool outStored = Expect(out.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__,
                                  "RC_OK == oRtmeOut.activate(poConfigSetProxy)");
    UTL::LogManagementC::Log(__FILE__, __LINE__, CONFIG_REAL_TIME_MODE_LOG_PROGRESS, " real-time output stored\n");
    return inStored && outStored;
}

void ConfigRealTimeModeControllerC::OnControllerActivated()
{
    (void)Expect(SetActiveDialog(RTMD_RealTimeMode, true), __FILE__, __LINE__,
                 "SetActiveDialog(RTMD_RealTimeMode, true)");
    m_dialog->RefreshControls();
    // Detached first because activation can come again, for instance after a sub-page, and each
    // observer is to be attached once.
    m_modeObserver.Detach();
    m_dataObserver.Detach();
    m_modeObserver.Attach(m_dialog->GetRealTimeModeSubject());
    m_dataObserver.Attach(m_dialog->GetRealTimeDataSubject());
    SetFunctionKeys();
    ABL::ConfigControllerC::OnControllerActivated();
    if (m_showPage2) {
        // Cleared before the call, so the request to show the other reference output is served
        // once.
        m_showPage2 = false;
        OnSHF2Pressed();
    }
}

void ConfigRealTimeModeControllerC::OnActiveControllerClosed(long index, long result)
{
    // The sub-pages live as long as the page.
    if (result != GUI::EC_KEY_CONT) {
        return;
    }
    if (index == RTMC_AddRoverOptions) {
        m_dialog->RefreshControls();
    } else if (index == RTMC_SBASTrack) {
        QCF::SatSettingsConfigC satellites;
        // The SBAS page works on a model of its own, so its result is read back from the
        // configuration set.
        if (ReadSatSettings(GetRtmModel(), satellites)) {
            m_dialog->ManageWaasColumn(satellites.isSbasOn(), satellites.getSbasSelection());
        }
        // A fallback from SBAS to Arvena brings back F2 and SHIFT F4.
        SetFunctionKeys();
    }
}

void ConfigRealTimeModeControllerC::SetFunctionKeys()
{
    const RtmT::RealTimeModeT mode = m_dialog->GetRealTimeMode();
    const RtmT::RealTimeDataT data = m_dialog->GetRealTimeData();
    const bool secondReference = GetRtmModel()->GetRefNo() == RtmT::RN_Reference2;
    QCF::SensorTypePropertiesC* sensor = SensorProperties();
    const bool rtkIn = sensor != nullptr && sensor->isRTKInEnabled();
    // Token 0 hides the key. Each key is defined or hidden on every call, so none is left over
    // from the mode shown before.
    auto define = [this](GUI::FncKeys key, unsigned short token) {
        if (token == 0) {
            HideFunctionKey(key);
        } else {
            SetFunctionKey(key, FKDef(0, token, FKDef::FLAG_ENABLED, this));
        }
    };
    const bool rover = mode == RtmT::RTM_Rover;
    const bool reference = mode == RtmT::RTM_Reference;
    const bool sbas = rover && data == RtmT::RTD_WaasEgnosMsat;
    // A rover on RTCM 1,2 keeps F2 but loses SHIFT F3 and SHIFT F4; on SBAS it loses F2 and SHIFT
    // F4 and keeps SHIFT F3 if the receiver takes RTK input.
    const bool codeOnly = rover && (data == RtmT::RTD_Rtcm1_2 || data == RtmT::RTD_Rtcm9_2);
    define(GUI::FK_F1, ABL::TOK_CONT);
    define(GUI::FK_F2, rover && !sbas ? TOK_ROVER_OPTIONS : reference ? TOK_REFERENCE_OPTIONS : 0);
    define(GUI::FK_F3, reference ? TOK_RATES : 0);
    // A reference can switch either way. With mode none the key appears only on the second output,
    // as the way back to the first.
    define(GUI::FK_SHF2, reference ? (secondReference ? TOK_TO_REFERENCE_1 : TOK_TO_REFERENCE_2)
                         : (mode == RtmT::RTM_None && secondReference ? TOK_TO_REFERENCE_1 : 0));
    define(GUI::FK_SHF3, rover && !codeOnly && rtkIn ? TOK_PREDICTION : 0);
    define(GUI::FK_SHF4, rover && !sbas && !codeOnly ? TOK_HEIGHT_FILTER : 0);
    define(GUI::FK_SHF5, CONFIG_REAL_TIME_MODE_TOK_SBAS);
    define(GUI::FK_SHF6, TOK_QUIT); // leaves without storing, as every configuration page
    ActivateFunctionKeys();
}

void ConfigRealTimeModeControllerC::OnRealTimeModeChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboBoxCtrlC::EV_SELECTED) {
        SetFunctionKeys();
    }
}

void ConfigRealTimeModeControllerC::OnRealTimeDataChanged(unsigned short event, unsigned long)
{
    // Only a rover's keys depend on the format.
    if (event == GUI::ComboBoxCtrlC::EV_SELECTED && m_dialog->GetRealTimeMode() == RtmT::RTM_Rover) {
        SetFunctionKeys();
    }
}

bool ConfigRealTimeModeControllerC::ReadOccupation(QCF::OccupationConfigC& occupation) const
{
    return ReadStoredItem(occupation, GetRtmModel()->GetConfigSetProxy(), __FILE__, __LINE__,
                          "RC_OK == m_OccConfig.get(poModel->GetConfigSetProxy())");
}

bool ConfigRealTimeModeControllerC::ChangeAutoStopCriteria(QCF::OccupationConfigC& occupation)
{
    // The whole item is activated, so the caller must have filled it with ReadOccupation first;
    // the occupation fields not set here then keep their stored values.
    occupation.m_bAutoStop = false;
    occupation.m_ucRealtimeStop = QCF::NO_INDICATOR;
    occupation.m_ucPostProcessingStop = QCF::NO_INDICATOR;
    return Expect(occupation.activate(GetRtmModel()->GetConfigSetProxy(), true) == CPI::RC_OK, __FILE__, __LINE__,
                  "RC_OK == m_OccConfig.activate(poModel->GetConfigSetProxy())");
}

bool ConfigRealTimeModeControllerC::CheckReferenceRates()
{
    RtmT* model = GetRtmModel();
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model->GetConfigData(in, out);
    // at() throws when the model has no item for this output, so the lookup cannot run past the
    // list.
    const QCF::RtmeOutConfigItemC& item = out.m_vecItems.at(model->GetRefNo());
    unsigned char code = 0;
    if (out.CheckRealtimeOutParameters(item, &code) == CPI::RC_OK) {
        return true;
    }
    const RtmT::RealTimeDataT data = model->GetRealTimeData();
    StringC text;
    switch (code) {
    case CHECK_TIME_SLICING_RATE: {
        const unsigned short label = RateLabelOf(data);
        (void)text.Format(StringC(0, M_TIME_SLICING_RATE_TOK), label != 0 ? StringC(0, label) : StringC());
        (void)ABL::ShowMessageBox(CONFIG_REAL_TIME_MODE_BOX_INFORMATION, MSG_TIME_SLICING_RATE, ABL::MsgInfoC(text));
        return false;
    }
    case CHECK_TIME_SLICE: {
        unsigned char stations = 0;
        unsigned long baud = 0;
        (void)out.GetRealtimeOutTimeSliceProposal(item, stations, &baud); // the numbers as far as known
        (void)text.Format(StringC(0, M_TIME_SLICE_TOK), baud, static_cast<int>(stations));
        (void)ABL::ShowMessageBox(CONFIG_REAL_TIME_MODE_BOX_INFORMATION, MSG_TIME_SLICE, ABL::MsgInfoC(text));
        return false;
    }
    case CHECK_DATA_RATE: {
        unsigned long proposedBaud = 0, proposedRate = 0, baud = 0, rate = 0;
        (void)out.GetRealtimeOutRateProposal(item, &proposedBaud, &proposedRate, &baud, &rate); // as above
        // The format's value is the index into the names; one beyond the twelve gives an empty
        // name. The rates are multiplied by 0.001 for the text, so 1000 shows as 1.
        const auto index = static_cast<std::size_t>(data);
        (void)text.Format(StringC(0, M_DATA_RATE_PROPOSAL_TOK),
                          StringC(index < RATE_FORMAT_NAMES.size() ? RATE_FORMAT_NAMES[index] : u""), rate * 0.001,
                          proposedBaud, proposedRate * 0.001, baud);
        (void)ABL::ShowMessageBox(CONFIG_REAL_TIME_MODE_BOX_ERROR, MSG_RATE_PROPOSAL, ABL::MsgInfoC(text));
        // Unlike the two cases above this does not stop the caller: the user sees the proposal and
        // CONT goes on with the chosen rate.
        return true;
    }
    default:
        (void)ABL::ShowMessageBox(CONFIG_REAL_TIME_MODE_BOX_INFORMATION, MSG_DEVICE_ERROR, ABL::MsgInfoC(0, M_GENERAL_DEVICE_ERROR_TOK));
        return true;
    }
}

void ConfigRealTimeModeControllerC::OnF1Pressed()
{
    RtmT* model = GetRtmModel();
    // Against the mode the set holds: a sub-page visit has put the chosen
    // mode into the model already.
    const bool modeChanged = m_dialog->GetRealTimeMode() != m_storedMode;
    // Read before the dialog writes to the model or a port is taken, so a failure here leaves
    // nothing to undo.
    QCF::OccupationConfigC occupation;
    if (modeChanged && !ReadOccupation(occupation)) {
        m_dialog->ShowMsgTok(ABL::MSG_NOT_STORED); // its automatic stop could not be cleared
        return;
    }
    m_dialog->UpdateData();
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model->GetConfigData(in, out);
    // Both outputs on one port, say port 2, are refused before any port is taken. An inactive
    // second output may name the same port.
    if (out.m_vecItems.size() > 1 && out.m_vecItems[1].isActive() &&
        out.m_vecItems[0].getPort() == out.m_vecItems[1].getPort()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_SAME_PORT, 0));
        return;
    }
    const CCF::ConfigSetProxyPtrT proxy = model->GetConfigSetProxy();
    // For a set that works on a copy of the archive file, a refused port does not stop the store.
    // ActivatePort still runs, being the left operand of the test below.
    const bool archiveCopy = proxy && proxy->bUseCopyOfArchiveFile();
    // All or nothing: a refusal after a port was taken puts the ports and
    // their old users back.
    if (!m_dialog->ActivatePort() && !archiveCopy) {
        m_dialog->PutBackPort(); // the other output's port, when it was taken
        m_dialog->ShowMsgTok(ABL::MSG_NOT_STORED); // the port or its device was refused
        return;
    }
    // Checked for a reference only, and after the ports are taken, so a refusal has to put them
    // back.
    if (model->GetRealTimeMode() == RtmT::RTM_Reference && !CheckReferenceRates()) {
        m_dialog->PutBackPort();
        return;
    }
    if (!SaveChanges(false)) {
        m_dialog->PutBackPort();
        m_dialog->ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    // The configuration is stored by now, so the ports stay taken. m_storedMode still has the
    // former mode, which makes the next CONT see the mode change again.
    if (modeChanged && !ChangeAutoStopCriteria(occupation)) {
        m_dialog->ShowMsgTok(ABL::MSG_NOT_STORED); // the next CONT tries again
        return;
    }
    m_storedMode = model->GetRealTimeMode();
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void ConfigRealTimeModeControllerC::OpenSubPage(SubControllerT index)
{
    RtmT* model = GetRtmModel();
    GUI::ControllerC* page = GetController(index);
    // The pages take the model through setters of their own types, hence the casts. A null page
    // fails each cast and ends in the check below. The SBAS page gets only the configuration set,
    // as it edits satellite settings in its own model.
    if (auto* options = dynamic_cast<ConfigAddOptTabbedControllerC*>(page)) {
        options->SetRtmModel(model);
    } else if (auto* rates = dynamic_cast<ConfigDataRatesControllerC*>(page)) {
        rates->SetRtmModel(model);
    } else if (auto* flag = dynamic_cast<ConfigRtmeInFlagControllerC*>(page)) {
        flag->SetRtmModel(model);
    } else if (auto* sbas = dynamic_cast<ConfigSBAS_TrackingCtrlC*>(page)) {
        sbas->GetSatSettingsModel()->SetConfigSetProxy(model->GetConfigSetProxy());
    }
    (void)Expect(page != nullptr && SetActiveController(index, true), __FILE__, __LINE__,
                 "SetActiveController( lIndex, true )");
}

void ConfigRealTimeModeControllerC::OnF2Pressed()
{
    // The lines go into the model first, because the sub-page works on that model. A format just
    // chosen, say RTCM v3, would otherwise be unknown to it.
    m_dialog->UpdateData();
    const RtmT::RealTimeModeT mode = m_dialog->GetRealTimeMode();
    if (mode == RtmT::RTM_Rover) {
        OpenSubPage(RTMC_AddRoverOptions);
    } else if (mode == RtmT::RTM_Reference) {
        OpenSubPage(RTMC_AddReferenceOptions);
    }
}

void ConfigRealTimeModeControllerC::OnF3Pressed()
{
    m_dialog->UpdateData();
    if (m_dialog->GetRealTimeMode() == RtmT::RTM_Reference) {
        OpenSubPage(RTMC_DataRates);
    }
}

void ConfigRealTimeModeControllerC::OnSHF3Pressed()
{
    m_dialog->UpdateData();
    if (m_dialog->GetRealTimeMode() == RtmT::RTM_Rover) {
        OpenSubPage(RTMC_RTKPrediction);
    }
}

void ConfigRealTimeModeControllerC::OnSHF4Pressed()
{
    m_dialog->UpdateData();
    if (m_dialog->GetRealTimeMode() == RtmT::RTM_Rover) {
        OpenSubPage(RTMC_HeightFilter);
    }
}

void ConfigRealTimeModeControllerC::OnSHF5Pressed()
{
    m_dialog->UpdateData();
    // Opens in every mode, none included, and SetFunctionKeys defines its key in every mode too.
    OpenSubPage(RTMC_SBASTrack);
}

void ConfigRealTimeModeControllerC::OnSHF2Pressed()
{
    RtmT* model = GetRtmModel();
    const bool toSecond = model->GetRefNo() == RtmT::RN_Reference1;
    m_dialog->UpdateData();
    // A rate check that returns false keeps this output on screen. Otherwise the current output is
    // saved first, and a failed save goes to Expect without holding up the switch.
    if (model->GetRealTimeMode() == RtmT::RTM_Reference && !CheckReferenceRates()) {
        return;
    }
    (void)Expect(SaveChanges(false), __FILE__, __LINE__, "SaveChanges()");
    // Comes after the save, because it changes the model's output number and fills the lines for
    // the other output.
    m_dialog->OnReferenceChanged(toSecond);
    m_dialog->RefreshControls();
    SetFunctionKeys();
}

} // namespace GBL
