// The real-time status screen.
//
// The screen opens on the configuration of the current set: a rover reads
// what its correction input received, a reference what its output (the
// first or, after F5, the second) sent. The model of the real-time
// configuration is made once, when the screen is first shown; the pages
// hold it by pointer and the screen deletes it last. Every page builds its
// lines when it is first shown and from then on reads the status controller
// once a second; a getter that fails empties the lines it feeds, and the
// next second tries again. A change of the correction input or output (or
// of the whole configuration) closes the screen, since its pages would show
// a link that no longer exists.
#include "Status/GBL_GpsStatusSurveyRealTime.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_Firmware.h"
#include "GBL_RealTimeModeCheckCmd.h"
#include "Status/GBL_GpsStatusDeviceGsm.h"
#include "Status/GBL_GpsStatusDeviceRS232.h"
#include "Status/GBL_GpsStatusDeviceRadio.h"
#include "Status/GBL_GpsStatusDeviceRelaygate.h"
#include "Status/GBL_StatusLines.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_StatusDeviceEth.h"
#include "uikit/GUI_Control.h"
#include "utilkit/UTL_Format.h"
#include "utilkit/UTL_LogManagement.h"

#include <array>
#include <memory>

namespace GBL {

namespace {

// Source name handed to Expect in this file in place of the full path of __FILE__.
constexpr const char* GPS_STATUS_SURVEY_REAL_TIME_SOURCE = "GBL_GpsStatusSurveyRealTime";

using ModelT = ConfigRealTimeModeModelC;
using LineKindT = GUI::ComboLineCtrlC::InputControlT;

constexpr unsigned short GPS_STATUS_SURVEY_REAL_TIME_TOK_CONT = 6225;
constexpr unsigned short TOK_DATA_KEY = 7625;
constexpr unsigned short TOK_REF1_KEY = 7581;
constexpr unsigned short TOK_REF2_KEY = 7582;
constexpr unsigned short GPS_STATUS_SURVEY_REAL_TIME_TOK_CAPTION = 6915;
constexpr unsigned short GPS_STATUS_SURVEY_REAL_TIME_TOK_TITLE = 6073;
constexpr unsigned short GPS_STATUS_SURVEY_REAL_TIME_TOK_HELP = 4292;
constexpr unsigned short TOK_TITLE_REF1 = 4289;
constexpr unsigned short TOK_TITLE_REF2 = 4287;
constexpr unsigned short TOK_TITLE_REFERENCE = 4291;
constexpr unsigned short GPS_STATUS_SURVEY_REAL_TIME_TT_GENERAL_TOK = 5254;
constexpr unsigned short TT_STAT_RT_DEVICE_TOK = 4285;
constexpr unsigned short TT_STAT_RT_REFERENCE_TOK = 4284;
constexpr unsigned short TT_STAT_RT_REFERENCE_VRS_TOK = 4261;
constexpr unsigned short TT_STAT_RT_REFERENCE_FKP_TOK = 4260;
constexpr unsigned short TOK_PREV = 4262;
constexpr unsigned short TOK_NEXT = 4263;

// The id of the data screen while F4 shows it.
constexpr long DATA_CONTROLLER_ID = 0;
// Dialog ids of the pages shown as screens of their own.
constexpr long DATA_DIALOG_ID = 0;
constexpr long GENERAL_DIALOG_ID = 1;
constexpr long REFERENCE_DIALOG_ID = 3;

// Configuration ids whose change closes the screen: the correction input
// and output items, and the whole configuration.
constexpr unsigned long CONFIG_RTME_IN = 0x843;
constexpr unsigned long CONFIG_RTME_OUT = 0x844;

constexpr long REFRESH_MS = 1000;

// Network kinds of the correction input.
constexpr uint8_t NETWORK_VRS = 1;
constexpr uint8_t NETWORK_FKP = 2;

// Names of the data formats 0 to 11 as the general page shows them; 12
// (satellite-based augmentation) is named by the satellite settings.
constexpr std::array<const char16_t*, 12> FORMAT_NAMES{
    u"",         u"Arvena",         u"CMR",            u"CMR+",           u"CMR/CMR+",       u"RTCM v3",
    u"RTCM 1,2(v2.x)", u"RTCM 9,2(v2.x)", u"RTCM 18,19 v2.x", u"RTCM 20,21 v2.x", u"RTCM 1,2,18,19", u"RTCM 1,2,20,21"};
// Indexed by the SBAS selection of the satellite settings, so the order must follow those values.
constexpr std::array<const char16_t*, 6> GPS_STATUS_SURVEY_REAL_TIME_SBAS_NAMES{u"WAAS/EGNOS/MSAS", u"WAAS", u"EGNOS",
                                                   u"MSAS",            u"EGNOS(Test)", u"WAAS(Test)"};

// Reference receiver models by type code 1 to 18.
constexpr std::array<const char16_t*, 18> RECEIVER_NAMES{
    u"Aspen",  u"Beech",  u"Cypress", u"Elm",     u"Fir",    u"Hazel",   u"Holly",   u"Juniper", u"Linden",
    u"Oak",    u"Pine",   u"Poplar",  u"Spruce",  u"Willow", u"Yew",     u"Hemlock", u"Sequoia", u"Walnut"};

// Layout of the data page by format: the four value lines' texts (0: no
// such line) and input kinds. Formats 6 and 7 carry RTCM 1/2 code
// corrections; 1 to 5 and 8 to 11 generic observations.
struct DataLayoutT {
    // tokens[i] and kinds[i] describe the same line, and i is also its index in the page's
    // m_values.
    std::array<unsigned short, 4> tokens;
    std::array<LineKindT, 4> kinds;
    // Picks the query UpdateControls makes and the epoch structure it reads.
    bool rtcm1_2;
};
// Two phases in cycles, then two code ranges as distances; UpdateControls lists its values in the
// same order.
constexpr std::array<LineKindT, 4> OBSERVATION_KINDS{GUI::ComboLineCtrlC::IC_Value, GUI::ComboLineCtrlC::IC_Value,
                                                     GUI::ComboLineCtrlC::IC_Distance,
                                                     GUI::ComboLineCtrlC::IC_Distance};
constexpr DataLayoutT OBSERVATIONS{{4274, 4273, 4272, 4271}, OBSERVATION_KINDS, false};
constexpr DataLayoutT RTCM18_19{{4270, 4269, 4268, 4267}, OBSERVATION_KINDS, false};
constexpr DataLayoutT RTCM20_21{{4210, 4209, 4208, 4207}, OBSERVATION_KINDS, false};
// The fourth token is 0, so no line is made for it and its kind isn't used.
constexpr DataLayoutT RTCM1_2{{4266, 4265, 4264, 0},
                              {GUI::ComboLineCtrlC::IC_Distance, GUI::ComboLineCtrlC::IC_Distance,
                               GUI::ComboLineCtrlC::IC_Integer, GUI::ComboLineCtrlC::IC_String},
                              true};

// The layout of a format; null for formats with satellite number and
// epoch only.
const DataLayoutT* DataLayout(long format)
{
    // The combined formats share the layout of their higher messages: RTCM 1,2,18,19 is shown like
    // 18,19, and RTCM 1,2,20,21 like 20,21. The result points to a constant, so the caller has
    // nothing to free.
    switch (format) {
    case ModelT::RTD_Arvena:
    case ModelT::RTD_Cmr:
    case ModelT::RTD_CmrPlus:
    case ModelT::RTD_CmrCmrPlus:
    case ModelT::RTD_Rtcm3: return &OBSERVATIONS;
    case ModelT::RTD_Rtcm1_2:
    case ModelT::RTD_Rtcm9_2: return &RTCM1_2;
    case ModelT::RTD_Rtcm18_19:
    case ModelT::RTD_Rtcm1_2_18_19: return &RTCM18_19;
    case ModelT::RTD_Rtcm20_21:
    case ModelT::RTD_Rtcm1_2_20_21: return &RTCM20_21;
    default: return nullptr;
    }
}

// A line of the page as StatusLines::Add makes it, with `decimals` (-1:
// the user's setting) and `unit` for a value line.
GUI::ComboLineCtrlC* AddLine(GUI::StandardDialogC& page, unsigned short token, LineKindT kind, long decimals = -1,
                             const char16_t* unit = nullptr)
{
    GUI::ComboLineCtrlC* line = StatusLines::Add(page, token, kind);
    // A line without a value input ignores `decimals`, which lets text lines pass the default.
    if (GUI::EditValueCtrlC* value = line->GetValueInputCtrl()) {
        value->SetDecimalPlaces(decimals);
    }
    if (unit != nullptr) {
        line->GetInputCtrl()->SetUnitStr(unit);
    }
    return line;
}

// The screen closes for RTM_None before it makes a page, so its pages treat a model that is not a
// reference as a rover.
bool IsReference(const ModelT* model) { return model->GetRealTimeMode() == ModelT::RTM_Reference; }

// The number of the output in the model is used directly as the index the status controller is
// asked for, so it follows F5 without the pages being told.
unsigned short RefIndex(const ModelT* model) { return static_cast<unsigned short>(model->GetRefNo()); }

// Formats 0 to 11 come from the table, the satellite-based one from the satellite settings, and a
// value outside both gives an empty text.
StringC FormatName(const ModelT* model)
{
    const long format = model->GetRealTimeData();
    // The lower bound is tested first and the size cast to long, so that a negative format fails
    // here and isn't turned into a large unsigned index.
    if (format >= 0 && format < static_cast<long>(FORMAT_NAMES.size())) {
        return FORMAT_NAMES[static_cast<std::size_t>(format)];
    }
    if (format != ModelT::RTD_WaasEgnosMsat) {
        return {};
    }
    QCF::SatSettingsConfigC settings;
    if (!Expect(settings.get(model->GetConfigSetProxy()) == CPI::RC_OK, GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
                "RC_OK == oSatSettings.get(m_poConfigRealTimeModeModel->GetConfigSetProxy())")) {
        return {};
    }
    const unsigned selection = settings.getSbasSelection();
    // Empty when SBAS is off, and also when the selection is past the end of the table, that is
    // above 5.
    return settings.isSbasOn() && selection < GPS_STATUS_SURVEY_REAL_TIME_SBAS_NAMES.size() ? StringC(GPS_STATUS_SURVEY_REAL_TIME_SBAS_NAMES[selection]) : StringC();
}

// The network kind of the first correction input entry.
uint8_t NetworkKind(const ModelT* model)
{
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model->GetConfigData(in, out);
    // No entry gives 0, the same answer as an entry without a network.
    return in.m_vecItems.empty() ? 0 : in.m_vecItems.front().m_ucService;
}

// The format must take exactly two integers: "%02d/%02d" with 7 and 5 gives "07/05".
StringC Numbered(const char16_t* format, int first, int second)
{
    StringC text;
    (void)text.Format(format, first, second); // fixed format
    return text;
}

// The status page of a serial port's device, by its device type: radios,
// the satellite radio, phones, the gateway, any other serial device; none
// for a device of another family. A proxy whose class does not go with its
// type is shown as a plain serial device.
GUI::BaseDialogC* CreateSerialDevicePage(CCF::ITF::DeviceProxyC* device)
{
    // The cast gives null for a null device as well, so a port without a device also ends with no
    // page.
    auto* serial = dynamic_cast<CCF::ITF::RS232ProxyC*>(device);
    if (serial == nullptr) {
        return nullptr;
    }
    // The type picks the branch and the cast confirms the class. When the cast fails no branch
    // returns, and control reaches the plain serial page at the end.
    const unsigned short type = serial->getDeviceType();
    if (type == 1005) {
        if (auto* radio = dynamic_cast<CCF::ITF::Sat3ASRadioProxyC*>(serial)) {
            return new StatusDeviceSat3ASRadioDlgC(radio);
        }
    } else if ((type >= 1000 && type <= 1004) || type == 1006) {
        if (auto* radio = dynamic_cast<CCF::ITF::RadioProxyC*>(serial)) {
            return new StatusDeviceRadioDlgC(radio);
        }
    } else if (type >= 1007 && type <= 1009) {
        if (auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(serial)) {
            return new StatusDeviceGsmDlgC(phone);
        }
    } else if (type == 1018) {
        if (auto* gateway = dynamic_cast<CCF::ITF::RelaygateProxyC*>(serial)) {
            return new StatusDeviceRelaygateDlgC(gateway);
        }
    }
    return new StatusDeviceRS232DlgC(serial);
}

// The device page of the real-time port: the network-port page for a
// network port, else the page of the device the model's set puts on the
// port; none without one.
GUI::BaseDialogC* CreateDevicePage(const ModelT* model)
{
    // Returns a new page that the caller must add or delete, or null when there is no interface
    // controller, the device settings can't be read, or the device has no page.
    const unsigned port = model->GetPort();
    QCF::ITF::CorvoInterfControllerC* interf = InterfaceController();
    if (interf == nullptr) {
        return nullptr;
    }
    CCF::ITF::PortListC ports;
    interf->getPortList(ports);
    for (const CCF::ITF::PortListElementC& entry : ports) {
        // Both tests are needed: a serial port with the same number must go on to the device
        // lookup below.
        if (entry.getPortNumber() == port && entry.isNetworkPort()) {
            // The model counts network ports from 0, so port 7 of the list becomes 1.
            auto* ethernet = new ABL::StatusDeviceEthModelC;
            (void)ethernet->SetNETPort(port - 6); // a network port of the list: 6 to 8
            return new ABL::StatusDeviceEthDlgC(ethernet);
        }
    }
    CCF::PortDeviceConfigC devices;
    if (!Expect(devices.get(model->GetConfigSetProxy()) == CPI::RC_OK, GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
                "RC_OK == oPortDeviceConfig.get( m_poConfigRealTimeModeModel->GetConfigSetProxy() )")) {
        return nullptr;
    }
    // Kept in a local variable while the page is made, because CreateSerialDevicePage gets just
    // the raw pointer.
    const CCF::PortDeviceConfigC::DeviceProxyPtrT device = devices.getDeviceOnPort(static_cast<short>(port));
    return CreateSerialDevicePage(device.get());
}

} // namespace

// The tabbed dialog of the screen: tab changes go to the screen.
class StatusRealTimeCtrlC::TabsC : public GUI::TabbedDialogC {
public:
    // Keeps a reference to the screen, so the tabs must not outlive it.
    explicit TabsC(StatusRealTimeCtrlC& screen) : m_screen(screen) {}

    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override
    {
        m_screen.OnTabChange(newIndex, oldIndex);
    }

private:
    StatusRealTimeCtrlC& m_screen;
};

StatusRealTimeCtrlC::StatusRealTimeCtrlC() : m_configObserver(&StatusRealTimeCtrlC::OnConfigChanged, this) {}

StatusRealTimeCtrlC::~StatusRealTimeCtrlC()
{
    // Detached first, so that a configuration change can't reach a screen that is being destroyed.
    m_configObserver.Detach();
}

// Has to be called before the screen is first shown: the choice is read while the screen is built,
// and from then on F5 changes the output.
void StatusRealTimeCtrlC::ShowRef2()
{
    m_showRef2 = 1;
}

// Builds the screen at the first activation, in an order that matters: the model, the titles and
// keys taken from it, the tabs with their pages, and last the observer.
void StatusRealTimeCtrlC::OnControllerActivated()
{
    TabbedControllerC::OnControllerActivated();
    if (m_model != nullptr) {
        return; // shown again after the data screen: built already
    }
    // A model that is set also marks the screen as built, as the test above uses it.
    m_model = std::make_unique<ConfigRealTimeModeModelC>();
    (void)m_model->LoadConfigData(); // always true: a failed read is logged and the defaults stand
    const ModelT::RealTimeModeT mode = m_model->GetRealTimeMode();
    // Without a real-time mode there is nothing to show, so the screen closes before it makes
    // keys, tabs or pages.
    if (mode == ModelT::RTM_None) {
        (void)Close(GUI::EC_KEY_BACK, false); // refused only by a screen closing already
        return;
    }
    SetFunctionKey(GUI::FK_F1, FKDef(0, GPS_STATUS_SURVEY_REAL_TIME_TOK_CONT, FKDef::FLAG_ENABLED, this));
    const long format = m_model->GetRealTimeData();
    if (format != ModelT::RTD_None && format != ModelT::RTD_WaasEgnosMsat) {
        SetFunctionKey(GUI::FK_F4, FKDef(0, TOK_DATA_KEY, FKDef::FLAG_ENABLED, this));
    }
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    m_model->GetConfigData(in, out);
    if (mode == ModelT::RTM_Rover) {
        // The title depends on the mode and, for a reference, on whether a second output is
        // active.
        SetTitleTok(0, GPS_STATUS_SURVEY_REAL_TIME_TOK_TITLE);
    } else if (out.m_vecItems.size() > 1 && out.m_vecItems[1].isActive()) {
        // Only with an active second output is there something to switch to. SetReferenceTitle
        // names the output shown and sets F5; with a single output neither happens.
        SetReferenceTitle(m_showRef2 != 0);
    } else {
        SetTitleTok(0, TOK_TITLE_REFERENCE);
    }

    m_tabs = new TabsC(*this);
    m_tabs->SetCaptionTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_CAPTION);
    // The general page has to be added first: UpdateGeneralPage and OnTabChange take it to be tab
    // 0, and F5 keeps that tab alone.
    Expect(m_tabs->AddPage(new StatusRTGeneralDlgC(m_model.get()), GPS_STATUS_SURVEY_REAL_TIME_TT_GENERAL_TOK), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
           "AddPage(new StatusRTGeneralDlgC(m_poConfigRealTimeModeModel), GPS_STATUS_SURVEY_REAL_TIME_TT_GENERAL_TOK)");
    unsigned short referenceTab = TT_STAT_RT_REFERENCE_TOK;
    if (mode == ModelT::RTM_Rover) {
        // A rover's reference tab is named after the network kind of its first correction input;
        // no input counts as kind 0 and gets the plain name.
        const uint8_t network = in.m_vecItems.empty() ? 0 : in.m_vecItems.front().m_ucService;
        referenceTab = network == NETWORK_VRS   ? TT_STAT_RT_REFERENCE_VRS_TOK
                       : network == NETWORK_FKP ? TT_STAT_RT_REFERENCE_FKP_TOK
                                                : TT_STAT_RT_REFERENCE_TOK;
    }
    AddDeviceAndReferencePages(referenceTab);
    // The tabs are made active only if they were added.
    Expect(AddDialog(0, m_tabs, true) && SetActiveDialog(0, true), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
           "AddDialog(0, poTabbedDialog) && SetActiveDialog(0)");
    // Attached once the pages are in place, so that a configuration change can't close the screen
    // halfway through building.
    m_configObserver.Attach(ABL::GetConfigSubject());
    ActivateFunctionKeys();
}

// Switches the shared model to the output shown. The pages hold that model by pointer, so their
// next query uses the new index. The F5 key is labelled with the other output, the one a press
// would lead to.
void StatusRealTimeCtrlC::SetReferenceTitle(bool second)
{
    m_model->SetRefNo(second ? ModelT::RN_Reference2 : ModelT::RN_Reference1);
    SetTitleTok(0, second ? TOK_TITLE_REF2 : TOK_TITLE_REF1);
    // The first call comes before the tabs are made; later ones, from F5, must change the title of
    // the tabs too.
    if (m_tabs != nullptr) {
        m_tabs->SetTitleTok(second ? TOK_TITLE_REF2 : TOK_TITLE_REF1);
    }
    SetFunctionKey(GUI::FK_F5, FKDef(0, second ? TOK_REF1_KEY : TOK_REF2_KEY, FKDef::FLAG_ENABLED, this));
}

// Appends the pages that depend on the output, behind the general page. There may be no device
// page, so the reference page is tab 1 or tab 2 and its index must not be taken as fixed.
void StatusRealTimeCtrlC::AddDeviceAndReferencePages(unsigned short referenceTab)
{
    if (GUI::BaseDialogC* device = CreateDevicePage(m_model.get())) {
        if (!Expect(m_tabs->AddPage(device, TT_STAT_RT_DEVICE_TOK), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
                    "AddPage(poDeviceDlg, TT_STAT_RT_DEVICE_TOK)")) {
            // A page that was refused still belongs to this function.
            delete device;
        }
    }
    auto* reference = new StatusRTReferenceDlgC(m_model.get());
    if (!Expect(m_tabs->AddPage(reference, referenceTab), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
                "AddPage(new StatusRTReferenceDlgC(m_poConfigRealTimeModeModel), usTabTok)")) {
        delete reference;
    }
}

void StatusRealTimeCtrlC::UpdateGeneralPage()
{
    // The cast covers both a missing page and a page of another class.
    if (auto* general = dynamic_cast<StatusRTGeneralDlgC*>(m_tabs->GetDialogAtTabIndex(0))) {
        general->UpdateControls();
    }
}

void StatusRealTimeCtrlC::OnActiveControllerClosed(long id, long)
{
    (void)DestroyController(id); // the data screen, closed by its F1
}

void StatusRealTimeCtrlC::OnTabChange(unsigned char newIndex, unsigned char)
{
    if (newIndex == 0) {
        SetFunctionKey(GUI::FK_F4, FKDef(0, TOK_DATA_KEY, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F4);
    }
    ActivateFunctionKeys();
}

void StatusRealTimeCtrlC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only by a screen closing already
}

void StatusRealTimeCtrlC::OnF4Pressed()
{
    // The model is missing until the first activation has built the screen.
    if (m_model == nullptr) {
        return;
    }
    // The data screen works on this screen's model, so this screen must outlive it.
    auto* data = new StatusRTDataCtrlC(m_model.get());
    if (!Expect(AddController(DATA_CONTROLLER_ID, data, false), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
                "AddController(0, poDataCtrl, false)")) {
        // Not taken by the screen, so it has to be freed here.
        delete data;
        return;
    }
    // The data screen's keys alone while it is shown.
    Expect(SetActiveController(DATA_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden), GPS_STATUS_SURVEY_REAL_TIME_SOURCE,
           __LINE__, "SetActiveController(0, true)");
}

// Works for a reference alone, since a rover has no second output to show.
void StatusRealTimeCtrlC::OnF5Pressed()
{
    if (m_model == nullptr || m_tabs == nullptr || !IsReference(m_model.get())) {
        return;
    }
    // The argument is true while the first output is shown, so each press moves to the other one.
    SetReferenceTitle(m_model->GetRefNo() == ModelT::RN_Reference1);
    // The general page stays: it looks up the output in the model at each query, so new values are
    // enough.
    UpdateGeneralPage();
    // The device and reference pages belong to the output shown: made anew.
    while (m_tabs->GetPageCount() > 1) {
        // Removed from the back, so that the remaining indices stay valid: with three pages, tab 2
        // goes first and then tab 1, and the general page is left.
        Expect(m_tabs->DestroyPage(m_tabs->GetPageCount() - 1), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__, "DestroyPage(iTab)");
    }
    // Has to follow SetReferenceTitle, because the new pages are made from the model and must find
    // the new output in it.
    AddDeviceAndReferencePages(TT_STAT_RT_REFERENCE_TOK);
    UpdateGeneralPage();
    ActivateFunctionKeys();
}

void StatusRealTimeCtrlC::OnConfigChanged(unsigned short, unsigned long configId)
{
    if (configId == CONFIG_RTME_IN || configId == CONFIG_RTME_OUT || configId == CCF::WHOLE_CONFIG_EVENT) {
        (void)Close(GUI::EC_KEY_CONT, false); // refused only by a screen closing already
    }
}

StatusRTPageC::StatusRTPageC(ConfigRealTimeModeModelC* model)
    : m_model(model), m_timerObserver(&StatusRTPageC::OnTimerChange, this)
{
}

StatusRTPageC::~StatusRTPageC()
{
    // The timer is stopped before the observer is detached, so that no tick is left to call a page
    // that is going.
    m_timer.KillTimer();
    m_timerObserver.Detach();
}

// Runs whenever the page comes to the front. The lines are built the first time, here and not in
// the constructor, because a virtual call made there would not reach the derived page.
void StatusRTPageC::OnDialogActivated()
{
    if (!m_built) {
        // Set before the build, so that an activation raised during it can't add the lines twice.
        m_built = true;
        BuildDialog();
    }
    // Fills the page at once; otherwise it would stay empty until the first tick.
    UpdateControls();
    // The timer counts in ticks: with 10 ms to a tick, 1000 ms would be 100 ticks.
    const long ticks = REFRESH_MS / GUI::TimerC::lMS_PER_TICK;
    m_timer.SetTimer(ticks, ticks);
    // A page can be activated many times but must be attached once, or a tick would be delivered
    // more than once.
    if (!m_timerObserver.IsAttached()) {
        m_timerObserver.Attach(m_timer.GetSubject());
    }
}

void StatusRTPageC::OnTimerChange(unsigned short, unsigned long)
{
    UpdateControls();
}

StatusRTGeneralDlgC::StatusRTGeneralDlgC(ConfigRealTimeModeModelC* model) : StatusRTPageC(model) {}

// A reference gets no quality and no network line, and the two update methods leave these out for
// it in the same way.
void StatusRTGeneralDlgC::BuildDialog()
{
    SetCaptionTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_CAPTION);
    SetTitleTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_TITLE);
    SetHelpTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_HELP);
    SetColonPosLong(144);
    const bool reference = IsReference(m_model);
    m_format = AddLine(*this, 4283, GUI::ComboLineCtrlC::IC_String);
    InsertEmptyLineHalf();
    m_satellites = AddLine(*this, 4282, GUI::ComboLineCtrlC::IC_String);
    InsertEmptyLineHalf();
    auto* heading = new GUI::TextCtrlC;
    heading->SetTextTok(4281);
    (void)heading->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    if (!Expect(AddCtrl(heading), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__, "AddCtrl(poText)")) {
        delete heading;
    }
    // One decimal for the age, which arrives in milliseconds and is shown in seconds and tenths.
    m_age = AddLine(*this, reference ? 4256 : 4280, GUI::ComboLineCtrlC::IC_Value, 1, u"sec");
    if (!reference) {
        m_quality = AddLine(*this, 4279, GUI::ComboLineCtrlC::IC_Fraction, 0);
        if (m_quality != nullptr) {
            m_quality->GetValueInputCtrl()->SetRangeStd(-100.0, 100.0);
        }
        InsertEmptyLine();
        m_network = AddLine(*this, 7567, GUI::ComboLineCtrlC::IC_String);
    }
}

// Sets what comes from the configuration, the format and the network, and leaves the statistics to
// RefreshControls. A plain redraw therefore also rereads the statistics.
void StatusRTGeneralDlgC::UpdateControls()
{
    StatusLines::ShowText(m_format, FormatName(m_model));
    RefreshControls();
    if (!IsReference(m_model)) {
        const uint8_t network = NetworkKind(m_model);
        // Kind 0 has a text of its own. A kind that is not known here gives token 0 and with it an
        // empty line.
        const unsigned short token = network == 0 ? 7556 : network == NETWORK_VRS ? 4253 : network == NETWORK_FKP ? 4252 : 0;
        StatusLines::ShowText(m_network, token != 0 ? StringC(0, token) : StringC());
    }
}

// Reads the statistics of the output shown for a reference and those of the correction input for a
// rover. A missing controller and a failed query both empty the lines.
void StatusRTGeneralDlgC::RefreshControls()
{
    CSC::CommonStatusControllerC* status = StatusController();
    if (IsReference(m_model)) {
        CDV::REL::RtmeOutObservationStatT stat{};
        // The controller is tested before the call, and the index picks the first or second
        // output.
        if (status != nullptr && status->getRtmeOutObservationStatistics(RefIndex(m_model), &stat) == CPI::RC_OK) {
            StatusLines::ShowText(m_satellites, Numbered(u"%02d/%02d", stat.ucNumSats, stat.ucNumSatsL2));
            // Seconds with their tenth, as for a rover.
            StatusLines::ShowNumber(m_age, stat.ulAge * 0.001);
        } else {
            StatusLines::Clear(m_satellites);
            StatusLines::Clear(m_age);
        }
    } else {
        CDV::REL::RtmeInObservationStatT stat{};
        if (status != nullptr && status->getRtmeInObservationStatistics(&stat) == CPI::RC_OK) {
            StatusLines::ShowText(m_satellites, Numbered(u"%02d/%02d", stat.ucNumSatsLow, stat.ucNumSatsHigh));
            // Milliseconds to seconds: 2300 shows as 2.3.
            StatusLines::ShowNumber(m_age, stat.ulAge * 0.001);
            // The quality arrives in hundredths: 95 becomes 0.95 for the fraction line.
            StatusLines::ShowNumber(m_quality, stat.dQuality * 0.01);
        } else {
            StatusLines::Clear(m_satellites);
            StatusLines::Clear(m_age);
            StatusLines::Clear(m_quality);
        }
    }
    StatusRTPageC::RefreshControls();
}

StatusRTReferenceDlgC::StatusRTReferenceDlgC(ConfigRealTimeModeModelC* model) : StatusRTPageC(model) {}

StringC StatusRTReferenceDlgC::ReceiverTypeName(unsigned code)
{
    // Codes start at 1 and the table at 0: code 1 gives the first name and 18 the last, while 0
    // and 19 give the fallback text.
    return code >= 1 && code <= RECEIVER_NAMES.size() ? StringC(RECEIVER_NAMES[code - 1]) : StringC(u"unkown");
}

void StatusRTReferenceDlgC::BuildDialog()
{
    SetCaptionTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_CAPTION);
    SetTitleTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_TITLE);
    SetHelpTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_HELP);
    SetColonPosLong(126);
    m_name = AddLine(*this, 6970, GUI::ComboLineCtrlC::IC_String);
    m_stationId = AddLine(*this, 7566, GUI::ComboLineCtrlC::IC_Integer);
    m_antennaHeight = AddLine(*this, 6991, GUI::ComboLineCtrlC::IC_Distance, 3);
    InsertEmptyLineHalf();
    m_centre = AddLine(*this, 4259, GUI::ComboLineCtrlC::IC_String);
    InsertEmptyLineHalf();
    // The coordinates are a member of the page and not a line made by AddLine, so they are placed,
    // and later emptied, by calls of their own.
    Expect(m_coordinates.Place(*this), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__, "AddCtrl(&m_oCoordinateCtrl)");
    m_coordinates.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    InsertEmptyLineHalf();
    m_text = AddLine(*this, 7552, GUI::ComboLineCtrlC::IC_String);
    m_receiver = AddLine(*this, 7553, GUI::ComboLineCtrlC::IC_String);
}

void StatusRTReferenceDlgC::EmptyAll()
{
    for (GUI::ComboLineCtrlC* line : {m_name, m_stationId, m_antennaHeight, m_centre, m_text, m_receiver}) {
        StatusLines::Clear(line);
    }
    m_coordinates.Clear();
}

// Reads the station once a second: a reference shows what its output sent, a rover what it
// received. Either all of the page is filled from one successful read or all of it is emptied.
void StatusRTReferenceDlgC::UpdateControls()
{
    CSC::CommonStatusControllerC* status = StatusController();
    const bool reference = IsReference(m_model);
    CDV::REL::RtmeInReferenceStationT station{};
    CDV::REL::eRefSensorType sensor = CDV::REL::eRefSensorUnknown;
    char text[32] = {};
    // A missing controller is given an error code of its own, so that it takes the same path as a
    // failed query.
    const long rc = status == nullptr ? CPI::RC_NA
                    : reference ? status->getCurrentRtmeOutStationInfo(RefIndex(m_model), &station, &sensor, text)
                                : status->getCurrentRtmeInStationInfo(&station, &sensor, text);
    if (rc != CPI::RC_OK) {
        EmptyAll();
        StatusRTPageC::RefreshControls();
        return;
    }
    // Name and text are arrays of fixed size that may be full; ending them here keeps the
    // conversions below inside the arrays.
    station.szName[sizeof station.szName - 1] = '\0';
    text[sizeof text - 1] = '\0';
    StatusLines::ShowText(m_name, StringC(UTL::WidenUtf8(station.szName)));
    // A rover hears the station id in the low 13 bits of the field.
    StatusLines::ShowNumber(m_stationId, reference ? station.unRefStationId : station.unRefStationId & 0x1FFF);
    // The validity flag is asked for a rover only; a reference shows its height without looking at
    // it.
    if (reference || station.ucAntHeightValid != 0) {
        StatusLines::ShowNumber(m_antennaHeight, station.fAntHeight);
    } else {
        StatusLines::Clear(m_antennaHeight);
    }
    StatusLines::ShowText(m_centre, StringC(0, station.bPhaseCentre ? 4257 : 4258));
    SDI::PositionC position;
    position.SetCRS(SDI::CoordinateReferenceSystemC(SDI::CoordinateReferenceSystemC::CoordSystemKindT{1},
                                                    SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                    SDI::CoordinateReferenceSystemC::HeightKindT{1}));
    position.SetCoords(SDI::CoordinatePointC(station.adCoords[0], station.adCoords[1], station.adCoords[2]));
    // The second argument is true for the first station shown and false from then on. Emptying the
    // page in between doesn't reset it.
    m_coordinates.SetPosition(position, m_firstShown == 0);
    m_firstShown = 1;
    StatusLines::ShowText(m_text, StringC(UTL::WidenUtf8(text)));
    StatusLines::ShowText(m_receiver, ReceiverTypeName(sensor));
    StatusRTPageC::RefreshControls();
}

StatusRTDataDlgC::StatusRTDataDlgC(ConfigRealTimeModeModelC* model) : StatusRTPageC(model) {}

void StatusRTDataDlgC::BuildDialog()
{
    const bool reference = IsReference(m_model);
    SetCaptionTok(GPS_STATUS_SURVEY_REAL_TIME_TOK_CAPTION);
    SetTitleTok(reference ? 4255 : 4278);
    SetHelpTok(reference ? 4254 : 4277);
    SetColonPosLong(126);
    // Both keys start enabled; UpdateControls, which runs right after the build, sets them to fit
    // the satellites there are.
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_PREV, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_NEXT, FKDef::FLAG_ENABLED, this));
    m_satellite = AddLine(*this, 4276, GUI::ComboLineCtrlC::IC_Integer);
    m_epoch = AddLine(*this, 4275, GUI::ComboLineCtrlC::IC_Time, 1);
    InsertEmptyLine();
    const DataLayoutT* layout = DataLayout(m_model->GetRealTimeData());
    if (layout == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < layout->tokens.size(); ++i) {
        // Parts the phases from the code ranges, or for RTCM 1/2 the two corrections from the
        // number below them.
        if (i == 2) {
            InsertEmptyLine();
        }
        if (layout->tokens[i] == 0) {
            continue;
        }
        // The kind decides unit and decimals: value lines are phases in cycles with three
        // decimals, distances have three decimals and no unit set here, and integers pass -1.
        const bool cycles = layout->kinds[i] == GUI::ComboLineCtrlC::IC_Value;
        const long decimals = layout->kinds[i] == GUI::ComboLineCtrlC::IC_Integer ? -1 : 3;
        m_values[i] = AddLine(*this, layout->tokens[i], layout->kinds[i], decimals, cycles ? u"cyc" : nullptr);
    }
}

void StatusRTDataDlgC::EmptyAll()
{
    for (GUI::ComboLineCtrlC* line : {m_satellite, m_epoch, m_values[0], m_values[1], m_values[2], m_values[3]}) {
        StatusLines::Clear(line);
    }
}

// Expects `count` of at least 1 and m_index within 1 to `count`. With three satellites the first
// allows just F3, the second both keys and the third just F2; with one satellite both are
// disabled.
void StatusRTDataDlgC::SetStepKeys(unsigned count)
{
    const unsigned char previous = m_index != 1 && count != 1 ? FKDef::FLAG_ENABLED : 0;
    const unsigned char next = m_index != count ? FKDef::FLAG_ENABLED : 0;
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_PREV, previous, this));
    SetFunctionKey(GUI::FK_F3, FKDef(0, TOK_NEXT, next, this));
    ActivateFunctionKeys();
}

// Shows one satellite of the latest epoch, picked by m_index, its place in the epoch counted from
// 1. The place is kept between ticks and not the satellite's number, so when the list changes
// another satellite may appear at the same place.
void StatusRTDataDlgC::UpdateControls()
{
    const DataLayoutT* layout = DataLayout(m_model->GetRealTimeData());
    // A format without a layout has no satellites to step through, so both keys go and nothing is
    // queried.
    if (layout == nullptr) {
        HideFunctionKey(GUI::FK_F2);
        HideFunctionKey(GUI::FK_F3);
        ActivateFunctionKeys();
        return;
    }
    CSC::CommonStatusControllerC* status = StatusController();
    const bool reference = IsReference(m_model);
    // Stays 0 for a missing controller, a failed query and an epoch without satellites, so that
    // the three share the one empty path below.
    unsigned count = 0;
    BSS::TIM::GpsC time;
    if (layout->rtcm1_2) {
        CDV::REL::RtmeInRtcm1_2ObservationDataT epoch{};
        const long rc = status == nullptr ? CPI::RC_NA
                        : reference ? status->getCurrentRtmeOutObservationRtcmMsg1_2(RefIndex(m_model), &epoch)
                                    : status->getCurrentRtmeInObservationRtcmMsg1_2(&epoch);
        if (rc == CPI::RC_OK) {
            // Limited to the size of the array, so that a larger reported number can't lead the
            // index past its end.
            count = std::min<unsigned>(epoch.uiNumSat, std::size(epoch.aSats));
        }
        if (count != 0) {
            // The epoch may have fewer satellites than the one before: at place 9 with 7 left, the
            // seventh is shown. This must come before the array is indexed.
            m_index = std::min<uint32_t>(m_index, count);
            const CDV::REL::RtmeInRtcm1_2SatT& sat = epoch.aSats[m_index - 1];
            time = epoch.time;
            StatusLines::ShowNumber(m_satellite, sat.uiSatId);
            StatusLines::ShowNumber(m_values[0], sat.dPrc);
            StatusLines::ShowNumber(m_values[1], sat.fRrc);
            StatusLines::ShowNumber(m_values[2], sat.uiIod);
        }
    } else {
        CDV::REL::RtmeInObservationDataT epoch{};
        const long rc = status == nullptr ? CPI::RC_NA
                        : reference ? status->getCurrentRtmeOutObservation(RefIndex(m_model), &epoch)
                                    : status->getCurrentRtmeInObservation(&epoch);
        if (rc == CPI::RC_OK) {
            count = std::min<unsigned>(epoch.ucNumSats, std::size(epoch.aSats));
        }
        if (count != 0) {
            // Same limit as for RTCM 1/2, needed before the index is used.
            m_index = std::min<uint32_t>(m_index, count);
            const CDV::REL::RtmeInSatObsT& sat = epoch.aSats[m_index - 1];
            // This epoch carries week and milliseconds apart, while the RTCM 1/2 one has a ready
            // time; both end in `time` for the common code below.
            time = BSS::TIM::GpsC(epoch.unWeek, epoch.ulMs);
            StatusLines::ShowNumber(m_satellite, sat.uiPrn);
            // The order has to match both the bits of ucValid and the lines of the layout.
            const double values[] = {sat.dL1Phase, sat.dL2Phase, sat.dL1Code, sat.dL2Code};
            for (unsigned i = 0; i < 4; ++i) {
                // Bit i stands for values[i]: a mask of 5 shows the L1 phase and the L1 code and
                // empties the two L2 lines.
                if ((sat.ucValid & (1u << i)) != 0) {
                    StatusLines::ShowNumber(m_values[i], values[i]);
                } else {
                    StatusLines::Clear(m_values[i]);
                }
            }
        }
    }
    if (count == 0) {
        EmptyAll();
        // Back to the first place, so that the page starts there when satellites come in again.
        m_index = 1;
        HideFunctionKey(GUI::FK_F2);
        HideFunctionKey(GUI::FK_F3);
        ActivateFunctionKeys();
        StatusRTPageC::RefreshControls();
        return;
    }
    StatusLines::ShowTime(m_epoch, BSS::TIM::ModJulC(time).getDate());
    // Needs m_index after it was limited to this epoch, since the keys are enabled by comparing
    // the two.
    SetStepKeys(count);
    StatusRTPageC::RefreshControls();
}

void StatusRTDataDlgC::OnF2Pressed()
{
    // Holds the place at 1 or above, which the indexing in UpdateControls relies on.
    if (m_index > 1) {
        --m_index;
    }
    UpdateControls();
}

void StatusRTDataDlgC::OnF3Pressed()
{
    // No upper test is needed here: UpdateControls limits the place to the number of satellites in
    // the epoch it reads, so with 7 satellites a step from 7 to 8 ends at 7 again.
    ++m_index;
    UpdateControls();
}

StatusRTPageCtrlC::StatusRTPageCtrlC(ConfigRealTimeModeModelC* model, long dialogId)
    : m_model(model), m_dialogId(dialogId)
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, GPS_STATUS_SURVEY_REAL_TIME_TOK_CONT, FKDef::FLAG_ENABLED, this));
}

// Makes the page here and not in the constructor, since CreatePage is pure to the derived class
// and a call from the base constructor would not reach it.
void StatusRTPageCtrlC::OnInitController()
{
    Expect(AddDialog(m_dialogId, CreatePage(m_model), true) && SetActiveDialog(m_dialogId, true), GPS_STATUS_SURVEY_REAL_TIME_SOURCE, __LINE__,
           "AddDialog(iDlgId, poDlg) && SetActiveDialog(iDlgId)");
}

void StatusRTPageCtrlC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only by a screen closing already
}

StatusRTDataCtrlC::StatusRTDataCtrlC(ConfigRealTimeModeModelC* model) : StatusRTPageCtrlC(model, DATA_DIALOG_ID) {}

StatusRTPageC* StatusRTDataCtrlC::CreatePage(ConfigRealTimeModeModelC* model) const
{
    // A new page at each call; OnInitController hands it to AddDialog.
    return new StatusRTDataDlgC(model);
}

StatusRTGeneralCtrlC::StatusRTGeneralCtrlC(ConfigRealTimeModeModelC* model)
    : StatusRTPageCtrlC(model, GENERAL_DIALOG_ID)
{
}

// The same page class as the first tab of the real-time screen, here shown as a screen of its own.
StatusRTPageC* StatusRTGeneralCtrlC::CreatePage(ConfigRealTimeModeModelC* model) const
{
    return new StatusRTGeneralDlgC(model);
}

StatusRTReferenceCtrlC::StatusRTReferenceCtrlC(ConfigRealTimeModeModelC* model)
    : StatusRTPageCtrlC(model, REFERENCE_DIALOG_ID)
{
}

// As for the general page: the class of the reference tab, in a screen that holds nothing else.
StatusRTPageC* StatusRTReferenceCtrlC::CreatePage(ConfigRealTimeModeModelC* model) const
{
    return new StatusRTReferenceDlgC(model);
}

// Lets the command run if the default test allows it and a real-time mode is set. The default test
// goes first, so its refusal comes before the check command is even made.
bool StatusRealExecuteTesterC::CanExecute()
{
    if (!DefaultExecuteTesterC::CanExecute()) {
        return false;
    }
    const std::unique_ptr<UTL::CommandI> check(
        ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(RealTimeModeCheckCmdC::ID));
    // If the factory has no such command the mode can't be checked, and the screen is allowed to
    // open.
    if (check == nullptr) {
        return true;
    }
    // The result of the check command is compared as a real-time mode; RTM_None refuses with a
    // message, and any other value lets the screen open.
    if (check->Execute() == ModelT::RTM_None) {
        return RefuseWithMessage(TOK_NO_REAL_TIME_MODE);
    }
    return true;
}

} // namespace GBL
